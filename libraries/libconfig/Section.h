// A section tag "<name>": "<", one or more of "-A-Za-z0-9", ">"; the name is
// stored in lower case into the cleared target. No "<" is MatchFailed
// "section", no name character MatchFailed "Sequence"; a name not closed by
// ">" is the hard ParseFailed "illegal section name".
#pragma once

#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class section : public io::input_shim {
public:
    explicit section(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
