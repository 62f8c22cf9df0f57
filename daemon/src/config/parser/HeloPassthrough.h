// The HELO name of an outbound relay: a domain name (stored as written),
// the word "localhost" (stored as "localhost"), or the word "passthrough"
// (the name stays empty and the pass-through flag is set). Words in any
// case. The name is cleared and the flag reset first. Committed: another
// word is ParseFailed "domain name, 'localhost' or 'PASSTHROUGH'", no word
// at all "keyword expected".
#pragma once

#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class helo_passthrough : public io::input_shim {
public:
    helo_passthrough(std::string& name, bool& passthrough) : m_name(name), m_passthrough(passthrough) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_name;
    bool& m_passthrough;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
