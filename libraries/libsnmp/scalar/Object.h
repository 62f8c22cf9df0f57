// The store object of a scalar: its only instance is the suffix 0. Get of
// any other suffix reads noSuchInstance; GetNext of the empty suffix gives
// the instance and of anything else ends with data::EndOfMibView; Set of
// the instance collects the scalar's assignments (one per variable, in
// request order) into a composite, and Set of any other suffix is
// data::NoCreation naming it. Nothing is written before the SET
// transaction commits. No lock: the scalar is fixed at construction.
#pragma once

#include "libbase/SharedPtr.h"
#include "libsnmp/object/Object.h"

namespace tamrix {
namespace snmp {
namespace scalar {

class Scalar;

class Object : public object::Object {
public:
    explicit Object(base::SharedPtr<Scalar> scalar);
    ~Object() override;

    void get(data::VariableList& variables) const override;
    base::SharedPtr<object::Assignment> set(const data::VariableList& variables) override;
    data::ObjectId next(const data::ObjectId& suffix) const override;

private:
    base::SharedPtr<Scalar> m_scalar;
};

} // namespace scalar
} // namespace snmp
} // namespace tamrix
