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
    const data::ObjectId suffix(id.begin() + static_cast<long>(length), id.end());
    m_owners[id] = std::make_pair(object, suffix);
    auto& entry = m_variables[object];
    entry.first.assign(id.begin(), id.begin() + static_cast<long>(length));
    entry.second.emplace_back(suffix, variable.second);
}

bool OperationContext::get(data::Variable& variable) const
{
    const auto owner = m_owners.find(variable.first);
    if (owner == m_owners.end())
        return false;
    const auto entry = m_variables.find(owner->second.first);
    if (entry == m_variables.end())
        return false;
    for (const data::Variable& candidate : entry->second.second) {
        if (candidate.first == owner->second.second) {
            variable.second = candidate.second;
            return true;
        }
    }
    return false;
}

data::VariableList& OperationContext::variables(ObjectPtr object)
{
    const auto entry = m_variables.find(object);
    TAMRIX_ASSERT(entry != m_variables.end());
    return entry->second.second;
}

const data::ObjectId& OperationContext::id(ObjectPtr object) const
{
    const auto entry = m_variables.find(object);
    TAMRIX_ASSERT(entry != m_variables.end());
    return entry->second.first;
}

} // namespace store
} // namespace snmp
} // namespace tamrix
