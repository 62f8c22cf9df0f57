// The question for a named set of trusted certificates. Members by number: 0
// name. A member at its default is left out when written, and members of other
// numbers are skipped when read; reading fails as the tagged serialisation's
// readers do.
#pragma once

#include "libserialize/proto/Serializer.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct CertificateRequest {
    // 0: the name of the certificate set.
    std::string name;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::CertificateRequest>(
    const sorvane::velocitor::CertificateRequest& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::CertificateRequest>(
    sorvane::velocitor::CertificateRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
