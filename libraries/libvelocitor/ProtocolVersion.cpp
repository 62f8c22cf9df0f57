/*
 * Prints, orders and compares protocol versions and maps them to a two-member record for the
 * serializer; equality is built on the ordering, so both always agree.
 */
#include "libvelocitor/ProtocolVersion.h"

#include "libserialize/proto/Serializer.h"

namespace tamrix {
namespace velocitor {

std::string ProtocolVersion::toString() const
{
    // Major 1, minor 0 gives "1.0".
    return std::to_string(major) + "." + std::to_string(minor);
}

bool operator<(const ProtocolVersion& a, const ProtocolVersion& b)
{
    // Major decides first: 1.9 is below 2.0.
    if (a.major != b.major)
        return a.major < b.major;
    return a.minor < b.minor;
}

bool operator==(const ProtocolVersion& a, const ProtocolVersion& b)
{
    return !(a < b) && !(b < a);
}

bool operator!=(const ProtocolVersion& a, const ProtocolVersion& b)
{
    return !(a == b);
}

} // namespace velocitor

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<velocitor::ProtocolVersion>(const velocitor::ProtocolVersion& value,
                                                          io::OutputStream& out)
{
    // Major as member 1, minor as member 2, matching deserializeMember.
    return serializeMember(1, value.major, out) + serializeMember(2, value.minor, out);
}

template <>
std::uint64_t deserializeMember<velocitor::ProtocolVersion>(velocitor::ProtocolVersion& value,
                                                            std::uint8_t number, io::InputStream& in,
                                                            std::uint64_t limit)
{
    switch (number) {
    case 1:
        return deserializeValue(value.major, in, limit);
    case 2:
        return deserializeValue(value.minor, in, limit);
    default:
        // Unknown members are skipped, leaving major and minor as they were.
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
