/*
 * Packs a base::DateTime into the 11 DateAndTime octets, each field cut to its low byte and the
 * year to two.
 */
#include "libsnmp/tc/DateAndTimeEncoder.h"

#include <cstdlib>

namespace tamrix {
namespace snmp {
namespace tc {

data::Value DateAndTimeEncoder::operator()(const base::DateTime& value) const
{
    // The offset is in seconds: an offset of -19800 gives 330 minutes, so the direction octet is
    // '-' and the last two octets are 5 and 30.
    const long minutes = std::labs(static_cast<long>(value.offset)) / 60;
    const unsigned char octets[11] = {
        static_cast<unsigned char>((value.year >> 8) & 0xFF),
        static_cast<unsigned char>(value.year & 0xFF),
        static_cast<unsigned char>(value.month & 0xFF),
        static_cast<unsigned char>(value.day & 0xFF),
        static_cast<unsigned char>(value.hour & 0xFF),
        static_cast<unsigned char>(value.minute & 0xFF),
        static_cast<unsigned char>(static_cast<int>(value.second) & 0xFF),
        0,
        static_cast<unsigned char>(value.offset < 0 ? 0x2D : 0x2B),
        static_cast<unsigned char>((minutes / 60) & 0xFF),
        static_cast<unsigned char>((minutes % 60) & 0xFF),
    };
    return data::toOctetString(octets, sizeof(octets));
}

} // namespace tc
} // namespace snmp
} // namespace tamrix
