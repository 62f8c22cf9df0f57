// One name and its value, both held by reference, for adding a single
// variable to a log message (log::operator%). The value is a string, a
// character string or a character array; both referents must outlive the
// Binding, which is meant to live within one expression. Nothing fails.
#pragma once

#include <string>

namespace tamrix {
namespace base {

template <class T>
class Binding {
public:
    Binding(const std::string& name, const T& value) : name(name), value(value) {}

    const std::string& name;
    const T& value;
};

} // namespace base
} // namespace tamrix
