// The record each side sends in the setup handshake: member 1 the protocol
// version (a nested record, always written), member 2 a name (left out when
// empty), member 3 a map of text parameters (left out when empty). Only the
// version is compared; name and parameters inform the server. Built with
// version 1.0; cleared, and so read from the wire, it starts at version 0.0,
// so an answer without member 1 is version 0.0. Ordered by version, name,
// then parameters.
#pragma once

#include "libserialize/proto/Serializer.h"
#include "libvelocitor/ProtocolVersion.h"

#include <cstdint>
#include <map>
#include <string>

namespace tamrix {
namespace velocitor {

struct ProtocolSetup {
    typedef std::map<std::string, std::string> Parameters;

    ProtocolSetup() : version(BINARY_PROTOCOL_VERSION) {}
    ProtocolSetup(const ProtocolVersion& version, const std::string& name, const Parameters& parameters)
        : version(version), name(name), parameters(parameters)
    {
    }

    // Every member as an absent one stands for.
    void clear();

    ProtocolVersion version;
    std::string name;
    Parameters parameters;
};

bool operator<(const ProtocolSetup& a, const ProtocolSetup& b);

} // namespace velocitor

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<velocitor::ProtocolSetup>(const velocitor::ProtocolSetup& value,
                                                        io::OutputStream& out);
template <>
std::uint64_t deserializeMember<velocitor::ProtocolSetup>(velocitor::ProtocolSetup& value, std::uint8_t number,
                                                          io::InputStream& in, std::uint64_t limit);
template <>
void clearStruct<velocitor::ProtocolSetup>(velocitor::ProtocolSetup& value);

} // namespace proto
} // namespace serialize
} // namespace tamrix
