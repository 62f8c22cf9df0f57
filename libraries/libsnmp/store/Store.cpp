/*
 * Registers objects under ids in a sorted map and routes requests to them. lookup finds the
 * longest registered prefix, Get and Set each build a fresh operation per call, and next walks
 * objects in id order until one yields a name after the given id.
 */
#include "libsnmp/store/Store.h"

#include "libdebug/Assert.h"
#include "libsnmp/data/Error.h"
#include "libsnmp/object/Assignment.h"
#include "libsnmp/store/GetOperation.h"
#include "libsnmp/store/SetOperation.h"

#include <map>

namespace tamrix {
namespace snmp {
namespace store {

struct Store::Implementation {
    using Objects = std::map<data::ObjectId, base::SharedPtr<object::Object>>;

    // The entry of the longest registered prefix of id, or the end.
    Objects::const_iterator lookup(const data::ObjectId& id) const
    {
        // Shortens the id one arc at a time. Example: with {1,3} and {1,3,6} registered,
        // {1,3,6,1,0} tries itself, then {1,3,6,1}, and stops at {1,3,6}. An object registered
        // under the empty id is the last one tried.
        data::ObjectId prefix(id);
        for (;;) {
            const auto found = m_objects.find(prefix);
            if (found != m_objects.end())
                return found;
            if (prefix.empty())
                return m_objects.end();
            prefix.pop_back();
        }
    }

    Objects m_objects;
};

Store::Store() : m_impl(new Implementation)
{
}

Store::~Store() = default;

void Store::add(const data::ObjectId& id, base::SharedPtr<object::Object> object)
{
    // emplace reports false for an id already present and keeps the existing object.
    TAMRIX_EXPECT(m_impl->m_objects.emplace(id, object).second);
}

base::SharedPtr<object::Object> Store::get(const data::ObjectId& id) const
{
    const auto found = m_impl->m_objects.find(id);
    return found == m_impl->m_objects.end() ? base::SharedPtr<object::Object>() : found->second;
}

base::SharedPtr<object::Object> Store::lookup(const data::ObjectId& id, unsigned long& length) const
{
    const auto found = m_impl->lookup(id);
    if (found == m_impl->m_objects.end()) {
        length = 0;
        return base::SharedPtr<object::Object>();
    }
    length = found->first.size();
    return found->second;
}

void Store::get(data::VariableList& variables) const
{
    GetOperation operation(*this);
    // The operation lives only for this call, so no context is shared between requests.
    operation.execute(variables);
}

base::SharedPtr<object::Assignment> Store::set(const data::VariableList& variables)
{
    SetOperation operation(*this);
    operation.execute(variables);
    // Returned unapplied; nothing has changed yet.
    return operation.assignment();
}

data::ObjectId Store::next(const data::ObjectId& id) const
{
    const Implementation::Objects& objects = m_impl->m_objects;
    auto responsible = m_impl->lookup(id);
    data::ObjectId suffix;
    // With no responsible object the walk starts at the first registration, with an empty suffix.
    auto entry = objects.begin();
    if (responsible != objects.end()) {
        suffix.assign(id.begin() + static_cast<long>(responsible->first.size()), id.end());
        entry = responsible;
    }
    for (; entry != objects.end(); ++entry) {
        // Entries at or before id are skipped, except the responsible one, whose names may
        // continue past id. Example: with {1,3} and {1,5} registered, id {1,4} has no responsible
        // object, so {1,3} is skipped and {1,5} answers next({}).
        if (entry != responsible && entry->first <= id)
            continue;
        try {
            data::ObjectId result = entry->first;
            const data::ObjectId tail = entry->second->next(suffix);
            result.insert(result.end(), tail.begin(), tail.end());
            return result;
        } catch (const data::EndOfMibView&) {
            // A later object starts from its first name.
            suffix.clear();
        }
    }
    // No registered object had a name after id.
    throw data::EndOfMibView(id, __FILE__, __LINE__);
}

} // namespace store
} // namespace snmp
} // namespace tamrix
