// The value source of a MIB variable with one instance, implemented by the
// application: get() reads the current value, set() prepares a write as an
// unapplied assignment (or throws a data::Error to refuse it). get() may be
// called on several server threads at once.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace snmp {
namespace object {
class Assignment;
}

namespace scalar {

class Scalar : public base::Virtual {
public:
    ~Scalar() override;

    virtual data::Value get() const = 0;
    virtual base::SharedPtr<object::Assignment> set(const data::Value& value) = 0;
};

} // namespace scalar
} // namespace snmp
} // namespace tamrix
