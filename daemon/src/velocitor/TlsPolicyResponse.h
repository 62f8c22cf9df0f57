// The answer to a TLS policy question. Members by number: 0 mode, 1
// certificateName, 2 commonName. A member at its default is left out when
// written, and members of other numbers are skipped when read; reading fails as
// the tagged serialisation's readers do.
#pragma once

#include "libserialize/proto/Serializer.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct TlsPolicyResponse {
    // 0: 0 no TLS demand, 1 TLS required, 2 TLS and a verified client certificate.
    std::int32_t mode = 0;
    // 1: the name of the certificates trusted for the client certificate.
    std::string certificateName;
    // 2: the common name the client certificate must carry (empty: the
    // client's reverse DNS name).
    std::string commonName;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::TlsPolicyResponse>(
    const sorvane::velocitor::TlsPolicyResponse& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::TlsPolicyResponse>(
    sorvane::velocitor::TlsPolicyResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
