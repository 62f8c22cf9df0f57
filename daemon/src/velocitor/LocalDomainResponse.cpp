/*
 * Writes and reads the local-domain answer, with local as member 0. A false flag is left out when
 * written, so a reply with no member 0 is read as not local: local keeps its false default.
 */
#include "velocitor/LocalDomainResponse.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::LocalDomainResponse>(
    const sorvane::velocitor::LocalDomainResponse& value, io::OutputStream& out)
{
    return serializeMember(0, value.local, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::LocalDomainResponse>(
    sorvane::velocitor::LocalDomainResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.local, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
