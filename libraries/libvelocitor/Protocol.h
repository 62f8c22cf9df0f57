// The fixed numbers of the velocitor protocol: the frame ids (single bytes,
// also ids of the tagged serialisation), the packet id of the setup
// exchange, and the byte limits of reading an answer.
#pragma once

#include <cstdint>

namespace tamrix {
namespace velocitor {

// Client to server: frame id, packet id, sequence number, one record.
constexpr std::uint8_t PROTO_ID_REQUEST = 0xFC;
// Server to client: the same, the sequence number one above the request's.
constexpr std::uint8_t PROTO_ID_RESPONSE = 0xFD;
// The request failed at the server; the connection stays usable.
constexpr std::uint8_t PROTO_ID_ERROR = 0xFB;
// The request failed and the client gives the connection up.
constexpr std::uint8_t PROTO_ID_FATAL = 0xFA;

// The first exchange on every connection.
constexpr std::uint32_t SETUP_PACKET_ID = 1;

// The frame id of an answer, or the whole error or fatal frame in its place.
constexpr std::uint64_t FRAME_ID_LIMIT = 8192;
// Packet id and sequence number: two 32-bit integers of at most 5 bytes.
constexpr std::uint64_t HEADER_LIMIT = 10;

} // namespace velocitor
} // namespace tamrix
