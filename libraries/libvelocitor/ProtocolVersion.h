// The version of the velocitor protocol, major and minor, ordered by major
// then minor and printed as "1.0". As a record: member 1 the major, member
// 2 the minor, each left out when zero; other members are skipped. The
// client's own version is BINARY_PROTOCOL_VERSION, 1.0; a server must
// answer the setup with exactly the version offered.
#pragma once

#include "libserialize/proto/Serializer.h"
#include <cstdint>
#include <string>

namespace tamrix {
namespace velocitor {

struct ProtocolVersion {
    constexpr ProtocolVersion() : major(0), minor(0) {}
    constexpr ProtocolVersion(std::uint16_t major, std::uint16_t minor) : major(major), minor(minor) {}

    // "1.0".
    std::string toString() const;

    std::uint16_t major;
    std::uint16_t minor;
};

bool operator<(const ProtocolVersion& a, const ProtocolVersion& b);
// Neither is less than the other.
bool operator==(const ProtocolVersion& a, const ProtocolVersion& b);
bool operator!=(const ProtocolVersion& a, const ProtocolVersion& b);

constexpr ProtocolVersion BINARY_PROTOCOL_VERSION(1, 0);

} // namespace velocitor

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<velocitor::ProtocolVersion>(const velocitor::ProtocolVersion& value,
                                                          io::OutputStream& out);
template <>
std::uint64_t deserializeMember<velocitor::ProtocolVersion>(velocitor::ProtocolVersion& value,
                                                            std::uint8_t number, io::InputStream& in,
                                                            std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
