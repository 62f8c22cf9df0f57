/*
 * Reads each keyword line of the nofilter section into the referenced NofilterConfig, which must
 * outlive the shim. The value is parsed into its setting first and the matching check bit is added
 * afterwards; this shim only ever adds bits and never clears one.
 */
#include "libsdkpp/NofilterSectionShim.h"

#include "libconfig/Boolean.h"
#include "libconfig/IpMask.h"
#include "libconfig/Regex.h"
#include "libconfig/ValueLine.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libsdkpp/NofilterConfig.h"

namespace tamrix {
namespace sdkpp {

namespace cfg = config::input_shims;

nofilter_section_shim::nofilter_section_shim(NofilterConfig& config) : section_shim("nofilter"), m_config(config) {}

nofilter_section_shim::~nofilter_section_shim() = default;

void nofilter_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    if (keyword == "enable") {
        stream >> cfg::value_line(cfg::boolean(m_config.enabled), "Enable");
    } else if (keyword == "network") {
        // Each "network" line adds one more entry marked local; earlier networks stay.
        net::Netmask network;
        stream >> cfg::value_line(cfg::ip_mask(network, cfg::BOTH_IP_VERSIONS), "Network");
        m_config.localNetworks.set(network, true);
        m_config.checks |= NofilterConfig::CHECK_CLIENT_ADDRESS;
    } else if (keyword == "maxreceivedheaders") {
        // A later line overwrites the limit; this keyword and the pattern keyword each switch on
        // the Received check, whichever comes first.
        stream >> cfg::value_line(io::input_shims::integer<unsigned int>(m_config.maxReceivedHeaders),
                                  "MaxReceivedHeaders");
        m_config.checks |= NofilterConfig::CHECK_RECEIVED_HEADERS;
    } else if (keyword == "receivedheaderregex") {
        // Unlike "enable", which sets no check bit, this line also turns on the Received check.
        stream >> cfg::value_line(cfg::regex(m_config.receivedHeaderRegex), "ReceivedHeaderRegex");
        m_config.checks |= NofilterConfig::CHECK_RECEIVED_HEADERS;
    } else {
        // Unknown keywords go to the base section reader, which decides how they fail.
        section_shim::parseCommand(keyword, stream);
    }
}

} // namespace sdkpp
} // namespace tamrix
