// The answer to a local-domain question. Members by number: 0 local. A member
// at its default is left out when written, and members of other numbers are
// skipped when read; reading fails as the tagged serialisation's readers do.
#pragma once

#include "libserialize/proto/Serializer.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct LocalDomainResponse {
    // 0: the domain is one of the local domains.
    bool local = false;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::LocalDomainResponse>(
    const sorvane::velocitor::LocalDomainResponse& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::LocalDomainResponse>(
    sorvane::velocitor::LocalDomainResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
