/*
 * Runs a Get in three steps over a shared context: prepare registers each variable with the object
 * the store finds for it, process lets each object fill in its variables, and collect reads the
 * answers back.
 */
#include "libsnmp/store/GetOperation.h"

#include "libsnmp/store/Store.h"

namespace tamrix {
namespace snmp {
namespace store {

GetOperation::GetOperation(const Store& store) : m_store(store)
{
}

GetOperation::~GetOperation() = default;

void GetOperation::prepare(const data::Variable& variable)
{
    unsigned long length = 0;
    const base::SharedPtr<object::Object> object = m_store.lookup(variable.first, length);
    if (!object.empty())
        context().add(variable, object, length);
}

void GetOperation::process(base::SharedPtr<object::Object> object)
{
    object->get(context().variables(object));
}

void GetOperation::collect(data::Variable& variable)
{
    if (!context().get(variable))
        variable.second = data::Value::make<data::VALUE_NO_SUCH_OBJECT>();
}

} // namespace store
} // namespace snmp
} // namespace tamrix
