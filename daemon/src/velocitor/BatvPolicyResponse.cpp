/*
 * Writes and reads a BatvPolicyResponse in the tagged serialisation, with the policy as member 0.
 */
#include "velocitor/BatvPolicyResponse.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::BatvPolicyResponse>(
    const sorvane::velocitor::BatvPolicyResponse& value, io::OutputStream& out)
{
    // The byte count serializeMember returns is the struct's total.
    return serializeMember(0, value.policy, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::BatvPolicyResponse>(
    sorvane::velocitor::BatvPolicyResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.policy, in, limit);
    default:
        // Any other member number is skipped, not refused, so an answer that carries added members
        // still reads.
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
