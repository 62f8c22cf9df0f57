// The rest of a keyword line: blanks, the value shim, the end of the line.
// Every failure is hard (a mismatch becomes ParseFailed) and carries the
// description in front: "<Description>: <text>", the description being the
// keyword in its capitalised form ("Pidfile").
#pragma once

#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class value_line : public io::input_shim {
public:
    value_line(const io::input_shim& value, const std::string& description)
        : m_value(value), m_description(description) {}
    void parse(io::InputStream& stream) const override;

private:
    const io::input_shim& m_value;
    std::string m_description;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
