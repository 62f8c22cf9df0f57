/*
 * Records, for one operation, which object answers each variable and under which registered id.
 * Each variable's full id is split into the registered prefix and a suffix. The suffix and value
 * are appended to that object's list for processing, and the full id is mapped back to both parts
 * so results can be found again in request order.
 */
#include "libsnmp/store/OperationContext.h"

#include "libdebug/Assert.h"
#include "libsnmp/object/Object.h"

namespace tamrix {
namespace snmp {
namespace store {

OperationContext::OperationContext() = default;

OperationContext::~OperationContext() = default;

void OperationContext::add(const data::Variable& variable, ObjectPtr object, unsigned long length)
{
    const data::ObjectId& id = variable.first;
    // length comes from the store lookup, so it never exceeds the id. Example: id {1,3,6,1,0} with
    // length 3 gives registered {1,3,6} and suffix {1,0}.
    const data::ObjectId registered(id.begin(), id.begin() + static_cast<long>(length));
    const data::ObjectId suffix(id.begin() + static_cast<long>(length), id.end());
    m_owners[id] = std::make_pair(registered, suffix);
    auto& entry = m_variables[registered];
    entry.first = object;
    // A full id added twice appends a second entry with the same suffix.
    entry.second.emplace_back(suffix, variable.second);
    m_ids[object] = registered;
}

bool OperationContext::get(data::Variable& variable) const
{
    const auto owner = m_owners.find(variable.first);
    if (owner == m_owners.end())
        return false;
    const auto entry = m_variables.find(owner->second.first);
    if (entry == m_variables.end())
        return false;
    // Linear search over the object's list; with duplicate suffixes the first entry wins.
    for (const data::Variable& candidate : entry->second.second) {
        if (candidate.first == owner->second.second) {
            // Replaces the request's value with whatever the object stored.
            variable.second = candidate.second;
            return true;
        }
    }
    return false;
}

const data::ObjectId& OperationContext::id(ObjectPtr object) const
{
    const auto found = m_ids.find(object);
    TAMRIX_ASSERT(found != m_ids.end());
    return found->second;
}

data::VariableList& OperationContext::variables(ObjectPtr object)
{
    const auto found = m_variables.find(id(object));
    TAMRIX_ASSERT(found != m_variables.end());
    return found->second.second;
}

} // namespace store
} // namespace snmp
} // namespace tamrix
