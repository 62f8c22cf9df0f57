// A velocitor request or response record together with its packet id, the
// kind of question it belongs to, as a compile-time constant: the client
// writes the id into the request header and checks it in the response
// header. The record's members are the Packet's own; on the wire a Packet is
// exactly its record.
#pragma once

#include "libserialize/proto/Serializer.h"

#include <cstdint>

namespace tamrix {
namespace velocitor {

template <class Record, std::uint32_t Id>
class Packet : public Record {
public:
    typedef Record RecordType;
    static constexpr std::uint32_t ID = Id;

    Packet() = default;
    Packet(const Record& record) : Record(record) {}
};

} // namespace velocitor

namespace serialize {
namespace proto {

template <class Record, std::uint32_t Id>
struct ValueTraits<velocitor::Packet<Record, Id>> : ValueTraits<Record> {};

} // namespace proto
} // namespace serialize
} // namespace tamrix
