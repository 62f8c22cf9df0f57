/*
 * Writes a feature question as its one member, the recipient under number 0. Each number found in
 * the input is handed to the reader, which fills the recipient for number 0 and skips any other
 * number.
 */
#include "velocitor/FeatureRequest.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::FeatureRequest>(
    const sorvane::velocitor::FeatureRequest& value, io::OutputStream& out)
{
    return serializeMember(0, value.recipient, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::FeatureRequest>(
    sorvane::velocitor::FeatureRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.recipient, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
