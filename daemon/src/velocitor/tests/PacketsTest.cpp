// The nine velocitor questions on the wire: every request record written
// and read, every response record read and written, byte for byte, with the
// frames around them, the members the readers pass over or replace, and
// every failure text.
#include "libserialize/Shims.h"
#include "libserialize/tests/Wire.h"
#include "libvelocitor/Shims.h"
#include "velocitor/Packets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace velocitor {
namespace {

using serialize::test::bytes;
using serialize::test::failureOf;
using serialize::test::hex;
using serialize::test::Input;
using serialize::test::written;

// Hex text of the bytes the serialize shim writes, so records compare as readable strings.
template <class T>
std::string record(const T& value)
{
    return hex(written([&](io::OutputStream& out) { out << serialize::shims::serialize<T>(value); }));
}

// Reads the record from the bytes, which it must use up.
template <class T>
T read(const std::string& wire, std::uint64_t limit = 10485760)
{
    // The limit, 10 MiB unless given, is the size limit the reader enforces; ReadFailures lowers
    // it to provoke SizeLimitExceeded.
    Input in(bytes(wire));
    T value;
    in.stream() >> serialize::shims::deserialize<T>(value, limit);
    // Catches a reader that stops early and leaves bytes unread.
    EXPECT_EQ(in.consumed(), bytes(wire).size()) << wire;
    return value;
}

// Writes the record, reads it back and compares the second writing.
template <class T>
void checkRecord(const T& value, const char* wire)
{
    // Labels any mismatch below with the expected wire text.
    SCOPED_TRACE(wire);
    // Both directions must reproduce the same bytes: the record written from value, and the record
    // written again after reading the wire.
    EXPECT_EQ(record(value), hex(bytes(wire)));
    EXPECT_EQ(record(read<T>(wire)), hex(bytes(wire)));
}

// Every request with all its members at their defaults writes the same minimal record, whatever
// its kind, because defaults are left out.
TEST(PacketsTest, RequestRecords)
{
    const net::IpAddress client("10.1.2.3");
    const net::EmailAddress sender("s@a.example");
    const net::EmailAddress recipient("r@b.example");

    checkRecord(LocalDomainRequest{}, "CC 00");
    checkRecord(LocalDomainRequest{net::DomainName("Example.ORG")}, "CC 1C 00 C9 16 65 78 61 6D 70 6C 65 2E 6F 72 67");
    checkRecord(RecipientRequest{}, "CC 00");
    checkRecord(RecipientRequest{recipient}, "CC 1C 00 C8 16 72 40 62 2E 65 78 61 6D 70 6C 65");
    checkRecord(FeatureRequest{}, "CC 00");
    // RecipientRequest and FeatureRequest with the same address write identical records, so the
    // kind has to travel in the frame's packet id, as FramesOnTheWire shows.
    checkRecord(FeatureRequest{recipient}, "CC 1C 00 C8 16 72 40 62 2E 65 78 61 6D 70 6C 65");
    checkRecord(IpBlockRequest{}, "CC 00");
    checkRecord(IpBlockRequest{client}, "CC 0E 00 C4 00 0A 01 02 03");
    checkRecord(IpBlockRequest{net::IpAddress("::1")}, "CC 06 00 C4 A0");
    checkRecord(CertificateRequest{"default"}, "CC 14 00 C1 0E 64 65 66 61 75 6C 74");
    const char* envelope = "CC 46 00 C4 00 0A 01 02 03 01 C8 16 73 40 61 2E 65 78 61 6D 70 6C 65 02 C8 16 72 40 62 2E "
                           "65 78 61 6D 70 6C 65";
    // Blacklist, BATV and TLS questions share one member layout (client 0, sender 1, recipient 2),
    // so one expected record serves all three.
    checkRecord(BlacklistRequest{client, sender, recipient}, envelope);
    checkRecord(BatvPolicyRequest{client, sender, recipient}, envelope);
    checkRecord(TlsPolicyRequest{client, sender, recipient}, envelope);
    // With client and sender at their defaults only member 2 is written; member numbers need not
    // start at 0.
    checkRecord(BlacklistRequest{net::IpAddress(), net::EmailAddress(), recipient},
                "CC 1C 02 C8 16 72 40 62 2E 65 78 61 6D 70 6C 65");

    // The mail type is always written, the after-freezing flag only when set.
    checkRecord(MailActionRequest{}, "CC 06 03 CC 00");
    checkRecord(MailActionRequest{net::IpAddress(), net::EmailAddress(), net::EmailAddress(), MailType{1, 0}, 0},
                "CC 0C 03 CC 06 00 C3 02");
    checkRecord(MailActionRequest{net::IpAddress(), net::EmailAddress(), net::EmailAddress(), MailType{3, 7}, 1},
                "CC 18 03 CC 0C 00 C3 06 01 C3 0E 04 C3 02");
}

// The library's header shims write each frame from the packet id and a second argument (2 for the
// request, 3 for the response), followed by the record.
TEST(PacketsTest, FramesOnTheWire)
{
    IpBlockRequestPacket request;
    request.address = net::IpAddress("10.1.2.3");
    EXPECT_EQ(hex(written([&](io::OutputStream& out) {
                  out << tamrix::velocitor::shims::request_header(IpBlockRequestPacket::ID, 2)
                      << serialize::shims::serialize<IpBlockRequestPacket>(request);
              })),
              "FC 4D 02 04 CC 0E 00 C4 00 0A 01 02 03");

    MailActionResponsePacket response;
    response.actions.push_back(MailAction{3, ""});
    EXPECT_EQ(hex(written([&](io::OutputStream& out) {
                  out << tamrix::velocitor::shims::response_header(MailActionResponsePacket::ID, 3)
                      << serialize::shims::serialize<MailActionResponsePacket>(response);
              })),
              "FD 10 06 CC 10 00 CA 08 CC 06 00 C3 06");
    // The record read without its frame gives back the single action {3, ""}, with its parameter
    // empty.
    const MailActionResponsePacket back = read<MailActionResponsePacket>("CC 10 00 CA 08 CC 06 00 C3 06");
    ASSERT_EQ(back.actions.size(), 1u);
    EXPECT_EQ(back.actions[0].type, 3);
    EXPECT_EQ(back.actions[0].parameter, "");
}

// LocalDomainResponse{false} and CertificateResponse{} are at their defaults, so they write the
// same minimal record as an empty request.
TEST(PacketsTest, ResponseRecords)
{
    checkRecord(LocalDomainResponse{true}, "CC 04 00 FF");
    checkRecord(LocalDomainResponse{false}, "CC 00");
    checkRecord(RecipientResponse{true}, "CC 04 00 FF");
    checkRecord(BlacklistResponse{2}, "CC 06 00 C3 04");
    checkRecord(BatvPolicyResponse{1}, "CC 06 00 C3 02");
    // The members go out in number order (mode, certificateName, commonName), as serializeStruct
    // writes them.
    checkRecord(TlsPolicyResponse{2, "ca", "mx.example"},
                "CC 2A 00 C3 04 01 C1 04 63 61 02 C1 14 6D 78 2E 65 78 61 6D 70 6C 65");
    checkRecord(CertificateResponse{{"A", "BC"}}, "CC 12 00 CA 0A C1 02 41 04 42 43");
    checkRecord(CertificateResponse{}, "CC 00");
    checkRecord(FeatureResponse{{0, 1, 6}}, "CC 0E 00 CA 06 C3 00 02 0C");
    checkRecord(IpBlockResponse{true, "spam"}, "CC 12 00 FF 01 C1 08 73 70 61 6D");
    checkRecord(MailActionResponse{{MailAction{0, "X-A: b"}, MailAction{5, ""}}},
                "CC 24 00 CA 1C CC 12 01 C1 0C 58 2D 41 3A 20 62 06 00 C3 0A");
}

TEST(PacketsTest, ReadersSkipReplaceAndIgnore)
{
    // Member 5 comes first and is skipped.
    EXPECT_TRUE(read<LocalDomainResponse>("CC 0E 05 C1 04 61 62 00 FF").local);
    // Here the skipped member 5 comes before both members that are read, and reason still comes
    // out as "x".
    EXPECT_EQ(read<IpBlockResponse>("CC 18 05 CA 04 C3 02 82 01 C1 02 78 00 FF").reason, "x");
    // A repeated member: the later value; a later list replaces the earlier.
    EXPECT_EQ(read<BlacklistResponse>("CC 0C 00 C3 02 00 C3 04").listing, 2);
    EXPECT_EQ(read<FeatureResponse>("CC 16 00 CA 04 C3 02 04 00 CA 02 C3 06").features, std::vector<std::int32_t>{3});
    // An empty list has no element id; a wrong element id is not looked at.
    EXPECT_TRUE(read<CertificateResponse>("CC 06 00 CA 00").certificates.empty());
    EXPECT_EQ(read<CertificateResponse>("CC 10 00 CA 08 C3 02 61 02 62").certificates,
              (std::vector<std::string>{"a", "b"}));
    // A mail action without member 1 has an empty parameter; members of
    // other numbers inside an action are skipped.
    const MailActionResponse actions = read<MailActionResponse>("CC 24 00 CA 1C CC 06 00 C3 0C 12 0E FF 01 C1 02 61 00 C3 06");
    ASSERT_EQ(actions.actions.size(), 2u);
    // The first action carried member 0 only, so its parameter stays at the default.
    EXPECT_EQ(actions.actions[0].type, 6);
    EXPECT_EQ(actions.actions[0].parameter, "");
    EXPECT_EQ(actions.actions[1].type, 3);
    EXPECT_EQ(actions.actions[1].parameter, "a");
    // Values that mean nothing are read as they are.
    EXPECT_EQ(read<TlsPolicyResponse>("CC 06 00 C3 0E").mode, 7);
}

// Each row names the response reader, the bytes, the size limit and the exact "Name: message"
// failure that failureOf must report.
TEST(PacketsTest, ReadFailures)
{
    struct Row {
        const char* record;
        const char* wire;
        std::uint64_t limit;
        const char* failure;
    };
    // The rows cover wrong member and record ids, error and fatal responses that become exceptions
    // carrying their text, and limits too small at each level (record, list, string, nested
    // action). They also cover a list whose declared size disagrees with its elements, and bytes
    // that end early.
    const Row rows[] = {
        {"local", "CC 04 00 C3 02", 100, "UnexpectedId: Expected id 0xfe, seen 0xc3."},
        {"blacklist", "CC 06 00 C1 02 61", 100, "UnexpectedId: Unexpected id deserializing integer, seen 0xc1."},
        {"local", "C1 00", 100, "UnexpectedId: Expected id 0xcc, seen 0xc1."},
        {"local", "FB 06 0A 01 C1 04 6E 6F", 100, "ErrorResponse: no"},
        {"local", "CC 10 FA 06 0A 01 C1 04 6E 6F", 100, "FatalResponse: no"},
        {"local", "CC 04 00 FF", 3, "SizeLimitExceeded: Size limit exceeded: user-defined type"},
        {"local", "CC 04 00", 100, "PrematureEndOfFile: Premature EOF deserializing: id type"},
        {"certificates", "CC 08 00 CA 08 C1 02 61 02 62", 100, "SizeLimitExceeded: Size limit exceeded: list"},
        {"certificates", "CC 0E 00 CA 04 C1 04 61 62", 100, "SerializeError: List size mismatch."},
        {"certificates", "CC 10 00 CA 08 C1 02 61", 100, "PrematureEndOfFile: Premature EOF deserializing: integer (first byte)"},
        {"actions", "CC 10 00 CA 08 CC 10 00 C3 06", 100, "SizeLimitExceeded: Size limit exceeded: user-defined type"},
        {"actions", "CC 16 00 CA 0E CC 0C 00 C3 06 01 C3 02", 100, "UnexpectedId: Expected id 0xc1, seen 0xc3."},
        {"tls", "CC 08 01 C1 0A 61", 100, "SizeLimitExceeded: Size limit exceeded: string"},
    };
    for (const Row& row : rows) {
        // One EXPECT serves every row, so the trace names the row.
        SCOPED_TRACE(std::string(row.record) + " " + row.wire);
        // Copied into a std::string so the dispatch below compares text, not pointers.
        const std::string record = row.record;
        EXPECT_EQ(failureOf([&] {
                      // Any name other than the four listed reads a TlsPolicyResponsePacket, as
                      // the "tls" row does.
                      if (record == "local")
                          read<LocalDomainResponsePacket>(row.wire, row.limit);
                      else if (record == "blacklist")
                          read<BlacklistResponsePacket>(row.wire, row.limit);
                      else if (record == "certificates")
                          read<CertificateResponsePacket>(row.wire, row.limit);
                      else if (record == "actions")
                          read<MailActionResponsePacket>(row.wire, row.limit);
                      else
                          read<TlsPolicyResponsePacket>(row.wire, row.limit);
                  }),
                  row.failure);
    }
}

} // namespace
} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
