// A host_port of either IP version, then optionally blanks, the word "prio"
// in any case, blanks and a 32-bit decimal priority; the three targets are
// reset first. An incomplete priority part is left unread; a priority above
// 4294967295 is ParseFailed "Number overflow".
#pragma once

#include "libio/InputShim.h"
#include <cstdint>
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class priority_server : public io::input_shim {
public:
    priority_server(std::string& host, unsigned short& port, std::uint32_t& priority)
        : m_host(host), m_port(port), m_priority(priority) {}
    void parse(io::InputStream& stream) const override;

    // Optionally blanks, "prio" in any case, blanks and the number into
    // priority; an incomplete part is left unread and priority untouched.
    static void readPriority(io::InputStream& stream, std::uint32_t& priority);

private:
    std::string& m_host;
    unsigned short& m_port;
    std::uint32_t& m_priority;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
