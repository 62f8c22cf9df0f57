/*
 * Gives the setup record its reset, ordering and member-numbered wire form, so the serializer can
 * write the client's offer and read the server's answer into it.
 */
#include "libvelocitor/ProtocolSetup.h"

#include "libserialize/proto/Serializer.h"

#include <tuple>

namespace tamrix {
namespace velocitor {

void ProtocolSetup::clear()
{
    // Version 0.0, not the constructor's 1.0, so an answer lacking member 1 compares unequal to
    // the offer.
    version = ProtocolVersion();
    name.clear();
    parameters.clear();
}

bool operator<(const ProtocolSetup& a, const ProtocolSetup& b)
{
    if (a.version < b.version)
        return true;
    if (b.version < a.version)
        return false;
    // Versions equal: name, then parameters, decide.
    return std::tie(a.name, a.parameters) < std::tie(b.name, b.parameters);
}

} // namespace velocitor

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<velocitor::ProtocolSetup>(const velocitor::ProtocolSetup& value,
                                                        io::OutputStream& out)
{
    // The numbers 1 to 3 must match the cases read below.
    return serializeMember(1, value.version, out) + serializeMember(2, value.name, out) +
           serializeMember(3, value.parameters, out);
}

template <>
std::uint64_t deserializeMember<velocitor::ProtocolSetup>(velocitor::ProtocolSetup& value, std::uint8_t number,
                                                          io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 1:
        return deserializeValue(value.version, in, limit);
    case 2:
        return deserializeValue(value.name, in, limit);
    case 3:
        return deserializeValue(value.parameters, in, limit);
    default:
        // Members with other numbers are skipped, so an answer carrying extra members still reads.
        return skipMember(in, limit);
    }
}

template <>
void clearStruct<velocitor::ProtocolSetup>(velocitor::ProtocolSetup& value)
{
    value.clear();
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
