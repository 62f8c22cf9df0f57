/*
 * Builds the check phase of a Set: each variable is routed to its responsible object, then each
 * object's set receives all its suffixed variables at once. The changes are gathered into one
 * composite assignment that is returned unapplied.
 */
#include "libsnmp/store/SetOperation.h"

#include "libsnmp/data/Error.h"
#include "libsnmp/object/CompositeAssignment.h"
#include "libsnmp/store/Store.h"

namespace tamrix {
namespace snmp {
namespace store {

SetOperation::SetOperation(Store& store)
    : m_store(store), m_assignment(base::make_shared<object::CompositeAssignment>())
{
}

SetOperation::~SetOperation() = default;

base::SharedPtr<object::Assignment> SetOperation::assignment() const
{
    return m_assignment;
}

void SetOperation::prepare(const data::Variable& variable)
{
    unsigned long length = 0;
    const base::SharedPtr<object::Object> object = m_store.lookup(variable.first, length);
    if (object.empty())
        throw data::NotWritable(variable.first, __FILE__, __LINE__);
    context().add(variable, object, length);
}

void SetOperation::process(base::SharedPtr<object::Object> object)
{
    // One call per object; the returned change is only collected here.
    m_assignment->add(object->set(context().variables(object)));
}

void SetOperation::collect(data::Variable&)
{
}

} // namespace store
} // namespace snmp
} // namespace tamrix
