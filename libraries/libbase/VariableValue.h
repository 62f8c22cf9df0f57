// The type-erased value of one catalogue entry, as a container stores it.
// clone() gives a new holder with a copy of the value, so that copied
// containers never share values. Only memory can fail.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

namespace tamrix {
namespace base {

class VariableValue : public Virtual {
public:
    ~VariableValue() override;
    virtual SharedPtr<VariableValue> clone() const = 0;
};

template <class T>
class VariableValueImpl : public VariableValue {
public:
    explicit VariableValueImpl(const T& value) : value(value) {}

    SharedPtr<VariableValue> clone() const override
    {
        return base::make_shared<VariableValueImpl<T>>(value);
    }

    T value;
};

} // namespace base
} // namespace tamrix
