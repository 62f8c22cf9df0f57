// The velocitor frames, the setup record, the protocol version and the
// protocol errors, byte for byte and text for text.
#include "libnet/SocketAddress.h"
#include "libserialize/Shims.h"
#include "libserialize/tests/Wire.h"
#include "libvelocitor/OutOfSync.h"
#include "libvelocitor/Packet.h"
#include "libvelocitor/Protocol.h"
#include "libvelocitor/ProtocolError.h"
#include "libvelocitor/ProtocolSetup.h"
#include "libvelocitor/SetupFailed.h"
#include "libvelocitor/Shims.h"
#include "libvelocitor/UnexpectedId.h"
#include "libvelocitor/VersionMismatch.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace velocitor {
namespace test {
namespace {

using serialize::test::bytes;
using serialize::test::failureOf;
using serialize::test::hex;
using serialize::test::Input;
using serialize::test::written;

// The setup record framed as a packet, as the client sends it.
typedef Packet<ProtocolSetup, SETUP_PACKET_ID> SetupPacket;

std::string setupBytes(const ProtocolSetup& setup)
{
    // Only the record, without frame id or header.
    return hex(written([&](io::OutputStream& out) { out << serialize::shims::serialize<ProtocolSetup>(setup); }));
}

ProtocolSetup readSetup(const std::string& wire, std::uint64_t limit = 8192)
{
    Input in(bytes(wire));
    ProtocolSetup setup;
    in.stream() >> serialize::shims::deserialize<ProtocolSetup>(setup, limit);
    // Checks that all the input was read, so a decoder that stops early fails here.
    EXPECT_EQ(in.consumed(), bytes(wire).size());
    return setup;
}

TEST(ProtocolTest, Frames)
{
    const SetupPacket setup;
    // The setup request carries sequence 0 (byte 00) and its answer sequence 1 (byte 02) before
    // the same record; flush adds no bytes.
    EXPECT_EQ(hex(written([&](io::OutputStream& out) {
                  out << shims::request_header(SETUP_PACKET_ID, 0) << serialize::shims::serialize<SetupPacket>(setup)
                      << shims::flush;
              })),
              "FC 02 00 CC 0A 01 CC 04 01 81");
    EXPECT_EQ(hex(written([&](io::OutputStream& out) {
                  out << shims::response_header(SETUP_PACKET_ID, 1) << serialize::shims::serialize<SetupPacket>(setup);
              })),
              "FD 02 02 CC 0A 01 CC 04 01 81");
    // An acknowledgement of sequence 5: frame id, packet id 0, 0A for the sequence, then the
    // boolean.
    EXPECT_EQ(hex(written([](io::OutputStream& out) { out << shims::ok_response(5); })), "FD 00 0A FF");
    EXPECT_EQ(hex(written([](io::OutputStream& out) { out << shims::error_response(3, "no"); })),
              "FB 06 0A 01 C1 04 6E 6F");
    EXPECT_EQ(hex(written([](io::OutputStream& out) { out << shims::fatal_response(3, ""); })), "FA 06 06 01 C1 00");
    // The largest 32-bit sequence takes five bytes after the packet id.
    EXPECT_EQ(hex(written([](io::OutputStream& out) { out << shims::request_header(102, 4294967295u); })),
              "FC 4D 02 7F FF FF FF 3E");
}

TEST(ProtocolTest, ReadingShims)
{
    Input in(bytes("FD 4D 02 06 FB"));
    std::uint32_t packetId = 0;
    std::uint32_t sequence = 0;
    std::uint8_t id = 0;
    // After the frame id and header, protocol_id reads the error frame id FB under a one-byte
    // limit without raising it, so exactly 5 bytes are consumed.
    in.stream() >> shims::expect_id(PROTO_ID_RESPONSE, FRAME_ID_LIMIT) >> shims::header(packetId, sequence, 10) >>
        shims::protocol_id(id, 1);
    EXPECT_EQ(packetId, 102u);
    EXPECT_EQ(sequence, 3u);
    EXPECT_EQ(id, PROTO_ID_ERROR);
    EXPECT_EQ(in.consumed(), 5u);

    // Each row reads a response frame id and a header: a wrong frame id, error and fatal frames
    // raised with their text, an overlong packet id, the largest packet id and sequence with no
    // failure, and input that ends after the packet id.
    const std::pair<const char*, const char*> failures[] = {
        {"FC 02 02", "UnexpectedId: Expected id 0xfd, seen 0xfc."},
        {"FB 06 0A 01 C1 04 6E 6F", "ErrorResponse: no"},
        {"FA 06 0A 01 C1 04 6E 6F", "FatalResponse: no"},
        {"FD FF FF FF FF FF 02 00", "SerializeError: More data announced than would fit in the provided integer type."},
        {"FD 7F FF FF FF 3E 7F FF FF FF 3E", "none"},
        {"FD 02", "PrematureEndOfFile: Premature EOF deserializing: integer (first byte)"},
    };
    for (const auto& row : failures) {
        SCOPED_TRACE(row.first);
        Input frame(bytes(row.first));
        EXPECT_EQ(failureOf([&] {
                      frame.stream() >> shims::expect_id(PROTO_ID_RESPONSE, FRAME_ID_LIMIT) >>
                          shims::header(packetId, sequence, HEADER_LIMIT);
                  }),
                  row.second);
    }
    // An error record of 8192 bytes after its frame id does not fit.
    const std::string text(8185, 'x');
    const std::string frame = written([&](io::OutputStream& out) { out << shims::error_response(3, text); });
    ASSERT_EQ(frame.size(), 8193u);
    Input large(frame);
    EXPECT_EQ(failureOf([&] { large.stream() >> shims::expect_id(PROTO_ID_RESPONSE, FRAME_ID_LIMIT); }),
              "SizeLimitExceeded: Size limit exceeded: error response");
    // One character fewer and the record fits, so the frame is raised as an error response
    // carrying the text.
    const std::string fits =
        written([&](io::OutputStream& out) { out << shims::error_response(3, std::string(8184, 'x')); });
    Input small(fits);
    EXPECT_EQ(failureOf([&] { small.stream() >> shims::expect_id(PROTO_ID_RESPONSE, FRAME_ID_LIMIT); }),
              "ErrorResponse: " + std::string(8184, 'x'));
}

TEST(ProtocolTest, SetupRecord)
{
    EXPECT_EQ(setupBytes(ProtocolSetup()), "CC 0A 01 CC 04 01 81");
    // Version 0.0 is an empty nested record, and reads back as 0.0.
    EXPECT_EQ(setupBytes(ProtocolSetup(ProtocolVersion(), "", {})), "CC 06 01 CC 00");
    // An empty record also reads as 0.0.
    EXPECT_EQ(readSetup("CC 06 01 CC 00").version.toString(), "0.0");
    EXPECT_EQ(readSetup("CC 00").version.toString(), "0.0");

    ProtocolSetup setup(ProtocolVersion(1, 2), "sorvane", {{"version", "4.0.0"}, {"name", "Sorvane"}});
    EXPECT_EQ(setupBytes(setup),
              "CC 62 01 CC 08 01 81 02 82 02 C1 0E 73 6F 72 76 61 6E 65 03 CB 36 C1 C1 08 6E 61 6D 65 0E 53 6F 72 76 "
              "61 6E 65 0E 76 65 72 73 69 6F 6E 0A 34 2E 30 2E 30");
    // The record reads back intact; neither copy compares below the other.
    const ProtocolSetup back = readSetup(setupBytes(setup));
    EXPECT_EQ(back.version.toString(), "1.2");
    EXPECT_EQ(back.name, "sorvane");
    EXPECT_EQ(back.parameters, setup.parameters);
    EXPECT_FALSE(back < setup || setup < back);

    // Unknown members, including in the nested version, are skipped.
    const ProtocolSetup other = readSetup("CC 20 07 C1 02 78 01 CC 0A 01 81 05 C3 02 02 C1 02 61");
    EXPECT_EQ(other.version.toString(), "1.0");
    EXPECT_EQ(other.name, "a");

    // A 10-byte limit is too small for the whole record; the next two records fail in their map,
    // one over its size limit and one whose size does not match its entries.
    EXPECT_EQ(failureOf([] { readSetup("CC 12 03 CB 08 C1 C1 02 61 02 62", 10); }),
              "SizeLimitExceeded: Size limit exceeded: user-defined type");
    EXPECT_EQ(failureOf([] { readSetup("CC 12 03 CB 10 C1 C1 02 61 02 62"); }),
              "SizeLimitExceeded: Size limit exceeded: map");
    EXPECT_EQ(failureOf([] { readSetup("CC 14 03 CB 06 C1 C1 02 61 04 62 63 00 00"); }),
              "SerializeError: Map size mismatch.");
}

TEST(ProtocolTest, VersionsAndSetupOrder)
{
    EXPECT_EQ(ProtocolVersion(10, 20).toString(), "10.20");
    EXPECT_EQ(BINARY_PROTOCOL_VERSION.toString(), "1.0");
    EXPECT_TRUE(ProtocolVersion(1, 9) < ProtocolVersion(2, 0));
    EXPECT_TRUE(ProtocolVersion(1, 0) < ProtocolVersion(1, 1));
    EXPECT_FALSE(ProtocolVersion(1, 0) < ProtocolVersion(1, 0));
    EXPECT_TRUE(ProtocolVersion(1, 0) == ProtocolVersion(1, 0));

    const ProtocolSetup a(ProtocolVersion(1, 0), "a", {});
    const ProtocolSetup ab(ProtocolVersion(1, 0), "ab", {});
    const ProtocolSetup withParameter(ProtocolVersion(1, 0), "a", {{"k", "v"}});
    const ProtocolSetup newer(ProtocolVersion(1, 1), "", {});
    // Version outweighs name: "ab" at 1.0 is below "" at 1.1, while at the same version a longer
    // name or extra parameters compare greater.
    EXPECT_TRUE(a < ab);
    EXPECT_TRUE(a < withParameter);
    EXPECT_TRUE(ab < newer);
    EXPECT_FALSE(withParameter < a);
    ProtocolSetup cleared = withParameter;
    // clear() resets the version to 0.0, not to the 1.0 of a default record.
    cleared.clear();
    EXPECT_EQ(cleared.version.toString(), "0.0");
    EXPECT_TRUE(cleared.name.empty() && cleared.parameters.empty());
}

TEST(ProtocolTest, ErrorTexts)
{
    const net::SocketAddress peer(net::IpAddress::LOCALHOST, 11223);
    EXPECT_EQ(ProtocolError(__FILE__, __LINE__).message(), "Velocitor protocol error.");
    // Ids are lower-case hex without padding, sequences are decimal, and an IPv6 peer appears in
    // brackets.
    EXPECT_EQ(UnexpectedId(255, 16, peer, __FILE__, __LINE__).message(),
              "Unexpected id from 127.0.0.1:11223: expected 0xff, seen 0x10.");
    EXPECT_EQ(UnexpectedId(102, 1, peer, __FILE__, __LINE__).message(),
              "Unexpected id from 127.0.0.1:11223: expected 0x66, seen 0x1.");
    EXPECT_EQ(OutOfSync(3, 7, peer, __FILE__, __LINE__).message(),
              "Communication to 127.0.0.1:11223 out-of-sync: expected sequence 3, seen 7.");
    EXPECT_EQ(SetupFailed("no", peer, __FILE__, __LINE__).message(),
              "Protocol setup negotiation with 127.0.0.1:11223 failed: no");
    EXPECT_EQ(VersionMismatch(ProtocolVersion(1, 0), ProtocolVersion(2, 0),
                              net::SocketAddress(net::IpAddress("::1"), 11223), __FILE__, __LINE__)
                  .message(),
              "Protocol setup negotiation with [::1]:11223 failed: Version here 1.0, there 2.0.");
}

} // namespace
} // namespace test
} // namespace velocitor
} // namespace tamrix
