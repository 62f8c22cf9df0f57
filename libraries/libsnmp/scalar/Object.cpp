/*
 * Serves a single-instance scalar through the object interface. Reads and writes of the instance
 * go to the held Scalar; every other suffix is reported missing or refused.
 */
#include "libsnmp/scalar/Object.h"

#include "libsnmp/data/Error.h"
#include "libsnmp/object/CompositeAssignment.h"
#include "libsnmp/scalar/Scalar.h"

namespace tamrix {
namespace snmp {
namespace scalar {

Object::Object(base::SharedPtr<Scalar> scalar) : m_scalar(scalar)
{
}

Object::~Object() = default;

data::ObjectId Object::next(const data::ObjectId& suffix) const
{
    // Only the empty suffix precedes the instance. Any non-empty suffix, the instance included,
    // ends the view, so a walk moves past this scalar.
    if (suffix.empty())
        return data::OID_SCALAR_INSTANCE;
    throw data::EndOfMibView(suffix, __FILE__, __LINE__);
}

void Object::get(data::VariableList& variables) const
{
    for (data::Variable& variable : variables) {
        if (variable.first == data::OID_SCALAR_INSTANCE)
            variable.second = m_scalar->get();
        else
            variable.second = data::Value::make<data::VALUE_NO_SUCH_INSTANCE>();
    }
}

base::SharedPtr<object::Assignment> Object::set(const data::VariableList& variables)
{
    const base::SharedPtr<object::CompositeAssignment> composite = base::make_shared<object::CompositeAssignment>();
    for (const data::Variable& variable : variables) {
        // Checked variable by variable in request order, so a bad suffix after a good one throws
        // after earlier assignments were prepared. None of them is applied, because the composite
        // is dropped without being committed.
        if (variable.first != data::OID_SCALAR_INSTANCE)
            throw data::NoCreation(variable.first, __FILE__, __LINE__);
        composite->add(m_scalar->set(variable.second));
    }
    return composite;
}

} // namespace scalar
} // namespace snmp
} // namespace tamrix
