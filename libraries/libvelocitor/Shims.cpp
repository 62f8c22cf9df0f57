/*
 * Writes and reads the framing of velocitor messages: request and response headers, error and
 * fatal frames, and the checks on a received frame id and header. Each print writes a frame id
 * byte first; headers follow it with the packet id and sequence number.
 */
#include "libvelocitor/Shims.h"

#include "libserialize/ErrorInfo.h"
#include "libserialize/proto/Coders.h"
#include "libserialize/proto/Ids.h"
#include "libvelocitor/Protocol.h"

namespace tamrix {
namespace velocitor {
namespace shims {

namespace {

void printHeader(io::OutputStream& stream, std::uint8_t frame, std::uint32_t packetId, std::uint32_t sequence)
{
    serialize::proto::impl::encodeId(frame, stream);
    serialize::proto::impl::encode(packetId, stream);
    serialize::proto::impl::encode(sequence, stream);
}

// Error and fatal frames carry no packet id: the frame id, then the sequence and text as one error
// record.
void printError(io::OutputStream& stream, std::uint8_t frame, std::uint32_t sequence, const std::string& text)
{
    serialize::proto::impl::encodeId(frame, stream);
    serialize::proto::impl::encode(serialize::ErrorInfo(sequence, text), stream);
}

} // namespace

const io::output_shims::flush_shim flush;

void request_header::print(io::OutputStream& stream) const
{
    printHeader(stream, PROTO_ID_REQUEST, m_packetId, m_sequence);
}

void response_header::print(io::OutputStream& stream) const
{
    printHeader(stream, PROTO_ID_RESPONSE, m_packetId, m_sequence);
}

void ok_response::print(io::OutputStream& stream) const
{
    // Packet id 0 and a true value in place of a record.
    printHeader(stream, PROTO_ID_RESPONSE, 0, m_sequence);
    serialize::proto::impl::encodeId(serialize::proto::ID_TRUE, stream);
}

void error_response::print(io::OutputStream& stream) const
{
    printError(stream, PROTO_ID_ERROR, m_sequence, m_text);
}

void fatal_response::print(io::OutputStream& stream) const
{
    printError(stream, PROTO_ID_FATAL, m_sequence, m_text);
}

void expect_id::parse(io::InputStream& stream) const
{
    serialize::proto::impl::verifyId(m_expected, stream, m_limit);
}

void header::parse(io::InputStream& stream) const
{
    // The two decodes share one limit: with 10 bytes and a 3-byte packet id, the sequence may use
    // at most 7.
    const std::uint64_t n = serialize::proto::impl::decode(m_packetId, stream, m_limit);
    serialize::proto::impl::decode(m_sequence, stream, m_limit - n);
}

void protocol_id::parse(io::InputStream& stream) const
{
    serialize::proto::impl::decodeId(m_id, stream, m_limit);
    m_id = serialize::proto::defaultId(m_id);
}

} // namespace shims
} // namespace velocitor
} // namespace tamrix
