/*
 * Writes and reads the TLS policy answer as numbered members. serializeStruct returns the sum of
 * what each of its three members writes, and deserializeMember fills the one member whose number
 * was read.
 */
#include "velocitor/TlsPolicyResponse.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::TlsPolicyResponse>(
    const sorvane::velocitor::TlsPolicyResponse& value, io::OutputStream& out)
{
    // Members are written in number order 0, 1, 2.
    return serializeMember(0, value.mode, out) +
           serializeMember(1, value.certificateName, out) +
           serializeMember(2, value.commonName, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::TlsPolicyResponse>(
    sorvane::velocitor::TlsPolicyResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        // A repeated number overwrites the value read earlier.
        return deserializeValue(value.mode, in, limit);
    case 1:
        return deserializeValue(value.certificateName, in, limit);
    case 2:
        return deserializeValue(value.commonName, in, limit);
    default:
        // An unknown number is passed over, so an answer that carries extra members still reads.
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
