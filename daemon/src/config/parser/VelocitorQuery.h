// A velocitor query kind, white space and a boolean ("recipients on"): the
// kind's word (letters and digits, any case) gives its packet id. Under a
// commit point, so every failure is hard: no word is ParseFailed "Velocitor
// query expected", an unknown word "Velocitor query type" (the flag has then
// been stored already).
#pragma once

#include "libio/InputShim.h"
#include "velocitor/PacketId.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class velocitor_query : public io::input_shim {
public:
    velocitor_query(sorvane::velocitor::queries::PacketId& target, bool& enabled)
        : m_target(target), m_enabled(enabled)
    {
    }
    void parse(io::InputStream& stream) const override;

private:
    sorvane::velocitor::queries::PacketId& m_target;
    bool& m_enabled;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
