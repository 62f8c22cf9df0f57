/*
 * Handles each keyword of a senderips block, adding networks to the set the caller shares with the
 * section. It returns true only at the closing tag, which is the signal for the enclosing
 * keyword_block loop to stop.
 */
#include "config/parser/SenderIpsSectionShim.h"

#include "libconfig/IpMask.h"
#include "libconfig/ValueLine.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;

bool senderips_section::parseKeyword(const std::string& keyword, io::InputStream& stream) const
{
    if (keyword == "source") {
        net::Netmask network;
        stream >> cfg::value_line(cfg::ip_mask(network, cfg::BOTH_IP_VERSIONS), "Source");
        m_sources.insert(network);
    } else if (keyword == "<sources>") {
        // The nested block fills the same set and takes the stream's current line as its opening
        // line for errors.
        parseNested(stream, source_section(m_sources, stream.line()), "<Sources>");
    } else if (keyword == "</senderips>") {
        parseLineEnd(stream, "</SenderIps>");
        return true;
    } else {
        invalidKeyword(keyword);
    }
    // Any keyword handled above, other than the closing tag, leaves the block open for the next
    // line.
    return false;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
