// A query kind for the library's own tests, shaped like the blocked-address
// question (packet id 102): the request holds an address as member 0, the
// answer a flag as member 0 and a text as member 1.
#pragma once

#include "libnet/IpAddress.h"
#include "libserialize/proto/Serializer.h"
#include "libvelocitor/Packet.h"

#include <string>

namespace tamrix {
namespace velocitor {
namespace test {

struct BlockQuestion {
    net::IpAddress address;
};

struct BlockAnswer {
    bool blocked = false;
    std::string reason;
};

typedef Packet<BlockQuestion, 102> BlockRequest;
typedef Packet<BlockAnswer, 102> BlockResponse;
// The same answer under another packet id.
typedef Packet<BlockAnswer, 1> OtherResponse;

} // namespace test
} // namespace velocitor

namespace serialize {
namespace proto {

template <>
inline std::uint64_t serializeStruct<velocitor::test::BlockQuestion>(const velocitor::test::BlockQuestion& value,
                                                                     io::OutputStream& out)
{
    return serializeMember(0, value.address, out);
}

template <>
inline std::uint64_t deserializeMember<velocitor::test::BlockQuestion>(velocitor::test::BlockQuestion& value,
                                                                       std::uint8_t number, io::InputStream& in,
                                                                       std::uint64_t limit)
{
    return number == 0 ? deserializeValue(value.address, in, limit) : skipMember(in, limit);
}

template <>
inline std::uint64_t serializeStruct<velocitor::test::BlockAnswer>(const velocitor::test::BlockAnswer& value,
                                                                   io::OutputStream& out)
{
    return serializeMember(0, value.blocked, out) + serializeMember(1, value.reason, out);
}

template <>
inline std::uint64_t deserializeMember<velocitor::test::BlockAnswer>(velocitor::test::BlockAnswer& value,
                                                                     std::uint8_t number, io::InputStream& in,
                                                                     std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.blocked, in, limit);
    case 1:
        return deserializeValue(value.reason, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
