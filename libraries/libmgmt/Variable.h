// A management variable: a static, typed, named catalogue entry with a
// description and a default value, whose current value a Monitor keeps.
// Given the name, the description and the default; the Monitor keys values
// and locks by the object's address, so variables are long-lived objects
// (globals) that are never copied. Nothing fails.
#pragma once

#include "libbase/VariableName.h"
#include "libmgmt/VariableInfo.h"

#include <string>

namespace tamrix {
namespace mgmt {

template <class T>
class Variable : public base::VariableName<T, VariableInfo> {
public:
    Variable(const std::string& name, const std::string& description, const T& value)
        : base::VariableName<T, VariableInfo>(value, VariableInfo{name, description})
    {
    }

    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;
};

} // namespace mgmt
} // namespace tamrix
