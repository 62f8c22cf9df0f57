/*
 * Copies text into an octet string of at most 255 octets, adding a CR before every LF that is not
 * already preceded by one.
 */
#include "libsnmp/tc/SnmpAdminStringEncoder.h"

namespace tamrix {
namespace snmp {
namespace tc {

namespace {

constexpr std::size_t MAX_OCTETS = 255;

} // namespace

data::Value SnmpAdminStringEncoder::operator()(const std::string& value) const
{
    data::OctetString octets;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (octets.size() >= MAX_OCTETS)
            break;
        const bool bareLineFeed = value[i] == '\n' && (i == 0 || value[i - 1] != '\r');
        if (bareLineFeed) {
            // With 254 octets written, a bare LF would need two more, so the text ends there
            // rather than with a lone CR.
            if (octets.size() == MAX_OCTETS - 1)
                break;
            octets.push_back('\r');
        }
        octets.push_back(static_cast<unsigned char>(value[i]));
    }
    return data::Value::make<data::VALUE_OCTET_STRING>(octets);
}

} // namespace tc
} // namespace snmp
} // namespace tamrix
