/*
 * Handles one body line of a <sources> block. block_body runs the loop and handles the closing
 * tag. Each readLine parses one network of either IP version, then the line end, and inserts it
 * into the target set.
 */
#include "config/parser/SourceSection.h"

#include "libconfig/EndOfLine.h"
#include "libconfig/IpMask.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;

source_section::source_section(Networks& target, unsigned int openedAt)
    : block_body("sources", "</Sources>", "parsing of sources", openedAt), m_target(target)
{
}

void source_section::readLine(io::InputStream& stream) const
{
    net::Netmask network;
    stream >> cfg::ip_mask(network, cfg::BOTH_IP_VERSIONS) >> cfg::eol;
    m_target.insert(network);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
