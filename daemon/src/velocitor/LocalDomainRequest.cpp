/*
 * Writes and reads the local-domain question in the tagged serialisation. The writer emits the
 * domain as member 0 and returns that member writer's result. The reader fills the domain for
 * number 0 and passes any other number, with the same limit, to skipMember.
 */
#include "velocitor/LocalDomainRequest.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::LocalDomainRequest>(
    const sorvane::velocitor::LocalDomainRequest& value, io::OutputStream& out)
{
    return serializeMember(0, value.domain, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::LocalDomainRequest>(
    sorvane::velocitor::LocalDomainRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.domain, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
