// The question whether a domain is one of the local domains. Members by number:
// 0 domain. A member at its default is left out when written, and members of
// other numbers are skipped when read; reading fails as the tagged
// serialisation's readers do.
#pragma once

#include "libnet/DomainName.h"
#include "libserialize/proto/Serializer.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct LocalDomainRequest {
    // 0: the domain asked about.
    net::DomainName domain;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::LocalDomainRequest>(
    const sorvane::velocitor::LocalDomainRequest& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::LocalDomainRequest>(
    sorvane::velocitor::LocalDomainRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
