// The base of read-only scalars: every write is refused with
// data::NotWritable ("not writable", empty id); subclasses implement get().
#pragma once

#include "libsnmp/scalar/Scalar.h"

namespace tamrix {
namespace snmp {
namespace scalar {

class RoScalar : public Scalar {
public:
    ~RoScalar() override;

    base::SharedPtr<object::Assignment> set(const data::Value& value) override;
};

} // namespace scalar
} // namespace snmp
} // namespace tamrix
