/*
 * Writes and reads the certificate answer in the tagged serialisation: the writer emits the list
 * under number 0, and the reader, called once per member number found, fills the list or skips any
 * other number.
 */
#include "velocitor/CertificateResponse.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::CertificateResponse>(
    const sorvane::velocitor::CertificateResponse& value, io::OutputStream& out)
{
    return serializeMember(0, value.certificates, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::CertificateResponse>(
    sorvane::velocitor::CertificateResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.certificates, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
