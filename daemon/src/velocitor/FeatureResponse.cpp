/*
 * Writes a feature answer as its one member, the list of feature numbers under number 0. When
 * reading, number 0 fills that list, and any other number, such as a member added by a server, is
 * skipped.
 */
#include "velocitor/FeatureResponse.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::FeatureResponse>(
    const sorvane::velocitor::FeatureResponse& value, io::OutputStream& out)
{
    return serializeMember(0, value.features, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::FeatureResponse>(
    sorvane::velocitor::FeatureResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.features, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
