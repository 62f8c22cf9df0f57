/*
 * Writes and reads a CertificateRequest in the tagged serialisation, with the name as member 0.
 */
#include "velocitor/CertificateRequest.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::CertificateRequest>(
    const sorvane::velocitor::CertificateRequest& value, io::OutputStream& out)
{
    // The byte count serializeMember returns is the struct's total.
    return serializeMember(0, value.name, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::CertificateRequest>(
    sorvane::velocitor::CertificateRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.name, in, limit);
    default:
        // Any other member number is skipped, so a request with added members still reads.
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
