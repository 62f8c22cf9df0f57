// The variables of one store operation, grouped by responsible object: for
// each variable's full id its object and suffix, and for each object its
// registered id and its (suffix, value) list in the order of addition.
// Objects are kept in the order of their registered ids, so a Set applies
// and takes back its objects in one order that depends on the MIB alone,
// never on where the objects happen to live in memory. Asking for an
// object that was never added is an assertion failure.
#pragma once

#include "libbase/SharedPtr.h"
#include "libsnmp/data/Value.h"

#include <map>
#include <utility>

namespace tamrix {
namespace snmp {
namespace object {
class Object;
}

namespace store {

class OperationContext {
public:
    using ObjectPtr = base::SharedPtr<object::Object>;
    // By registered id: the object and its variables.
    using Entries = std::map<data::ObjectId, std::pair<ObjectPtr, data::VariableList>>;

    OperationContext();
    ~OperationContext();

    // object, registered under the first length arcs of the variable's id,
    // answers the variable.
    void add(const data::Variable& variable, ObjectPtr object, unsigned long length);
    // Copies the value the responsible object left for the variable; false
    // for a variable never added.
    bool get(data::Variable& variable) const;
    data::VariableList& variables(ObjectPtr object);
    const data::ObjectId& id(ObjectPtr object) const;

    Entries::const_iterator begin() const { return m_variables.begin(); }
    Entries::const_iterator end() const { return m_variables.end(); }

private:
    // Full id to (registered id, suffix).
    std::map<data::ObjectId, std::pair<data::ObjectId, data::ObjectId>> m_owners;
    Entries m_variables;
    // Only to find an object's entry, never walked.
    std::map<ObjectPtr, data::ObjectId> m_ids;
};

} // namespace store
} // namespace snmp
} // namespace tamrix
