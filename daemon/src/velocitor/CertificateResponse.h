// The answer to a certificate question. Members by number: 0 certificates. A
// member at its default is left out when written, and members of other numbers
// are skipped when read; reading fails as the tagged serialisation's readers
// do.
#pragma once

#include "libserialize/proto/Serializer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct CertificateResponse {
    // 0: PEM texts, one certificate each.
    std::vector<std::string> certificates;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::CertificateResponse>(
    const sorvane::velocitor::CertificateResponse& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::CertificateResponse>(
    sorvane::velocitor::CertificateResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
