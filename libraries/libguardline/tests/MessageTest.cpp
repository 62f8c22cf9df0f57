// The request and response frames on the wire: requests written by a real
// connection (one end of a socket pair) compared with frames spelt out
// byte by byte, the members each request leaves out, and responses read
// back from memory, malformed and oversized ones included.
#include "libguardline/GuardlineClient.h"
#include "libguardline/Request.h"
#include "libguardline/Response.h"

#include "libbase/Timeout.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libnet/Socket.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace guardline {
namespace {

// Hex digits to bytes; blanks are ignored.
std::string bytes(const std::string& hex)
{
    // Blanks are dropped first so the tables below can group bytes; the loop bound ignores an odd
    // last digit.
    std::string digits;
    for (char c : hex)
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits.push_back(c);
    std::string result;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        result.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return result;
}

std::string be32(std::uint32_t value)
{
    // Big-endian order: 0x3C gives the four bytes 00 00 00 3C.
    std::string result;
    for (int shift = 24; shift >= 0; shift -= 8)
        result.push_back(static_cast<char>((value >> shift) & 0xff));
    return result;
}

std::uint32_t be32At(const std::string& data, std::size_t offset)
{
    // Reads four bytes at the offset as a big-endian number; at() throws on a short string instead
    // of reading past its end.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(data.at(offset + i));
    return value;
}

// A connection whose far end the test reads and writes.
class Wire {
public:
    // The client owns the first end of a socket pair, and the test reads frames from and writes
    // answers to the second end.
    Wire() : m_ends(net::DefaultSocketFactory::instance().socketpair()), m_client(GuardlineClient::create(m_ends.first))
    {
    }

    // What send() put on the wire: the 12-byte head and the body.
    std::string sent(RequestCode code, const Request& request)
    {
        m_client->send(code, request);
        // A request head is three 32-bit words, the third being the body length, so the body is
        // read only after the head says how long it is.
        std::string frame = take(12);
        return frame + take(be32At(frame, 8));
    }

    GuardlineClient& client() { return *m_client; }
    net::Socket& far() { return *m_ends.second; }

private:
    std::string take(std::size_t n)
    {
        std::string data(n, '\0');
        std::size_t done = 0;
        while (done < n) {
            // Each wait is bounded by 5 seconds; a partial read only moves the offset forward.
            const std::size_t got = m_ends.second->recv(&data[done], n - done, base::Timeout(5.0));
            // A zero-byte read means the far end closed before n bytes arrived, so the frame
            // cannot be complete.
            if (got == 0)
                throw std::runtime_error("the frame ended early");
            done += got;
        }
        return data;
    }

    std::pair<base::SharedPtr<net::Socket>, base::SharedPtr<net::Socket>> m_ends;
    base::SharedPtr<GuardlineClient> m_client;
};

// The tags of a request frame's body, in wire order.
std::vector<std::uint32_t> tagsOf(const std::string& frame)
{
    std::vector<std::uint32_t> tags;
    // Each member is a 4-byte tag, a 4-byte length and that many bytes, so the next tag starts 8
    // plus the length further on.
    for (std::size_t offset = 12; offset < frame.size(); offset += 8 + be32At(frame, offset + 4))
        tags.push_back(be32At(frame, offset));
    return tags;
}

// Reads a response from the bytes; the message of the failure, or "".
std::string parse(Response& response, const std::string& data, std::int64_t* consumed = nullptr)
{
    io::MemoryDevice device(data);
    io::InputStream stream(device);
    std::string failure;
    try {
        // A read failure is turned into its message so that a case compares strings; an empty
        // string means the response parsed.
        GuardlineClient::readResponse(stream, response);
    } catch (const io::IoException& e) {
        failure = e.message();
    }
    if (consumed)
        *consumed = stream.tell();
    return failure;
}

TEST(MessageTest, GoldenRequestFrames)
{
    Wire wire;
    DisconnectRequest disconnect;
    disconnect.sessionId = 5;
    disconnect.sequence = 3;
    const std::string frame = wire.sent(REQUEST_DISCONNECT, disconnect);
    // 12 head bytes, a 16-byte session id member and a 12-byte sequence member: the body length
    // 0x1C is 28 and the frame is 40 bytes.
    EXPECT_EQ(frame.size(), 40u);
    EXPECT_EQ(frame, bytes("00000004 0000003C 0000001C"
                           "00000258 00000008 0000000000000005"
                           "00000259 00000004 00000003"));

    // A ping with default values has an empty body, so its body length is 0.
    EXPECT_EQ(wire.sent(REQUEST_PING, PingRequest()), bytes("00000004 0000000A 00000000"));

    VersionRequest version;
    version.protocolId = 0x676C0300;
    EXPECT_EQ(wire.sent(REQUEST_VERSION, version),
              bytes("00000004 00000050 0000000C 00000064 00000004 676C0300"));

    CustomRequest custom;
    custom.message = "hi";
    // The custom text follows its length as raw bytes: two bytes, so the body is 8 + 2 = 10.
    EXPECT_EQ(wire.sent(REQUEST_CUSTOM, custom), bytes("00000004 00000064 0000000A 000002EE 00000002 6869"));

    // Every member of the history, the list of recipients included.
    ResendRequest resend;
    resend.sequence = 2;
    resend.clientAddress = net::IpAddress("192.0.2.1");
    resend.remainingTime = base::Timediff(-1.0);
    resend.sender = net::EmailAddress("a", "b.c");
    resend.recipients.push_back(net::EmailAddress("r", "x.y"));
    resend.clientPort = 25000;
    resend.load = 42;
    // The sender is sent as its local part and its domain, each as a length and bytes. The
    // recipients member holds a count, then each address with a length of its own.
    EXPECT_EQ(wire.sent(REQUEST_RESEND, resend),
              bytes("00000004 00000046 00000070"
                    "0000012C 00000004 00000002"
                    "000002BC 00000004 C0000201"
                    "000002BD 00000008 80000000FFFFFFFF"
                    "000002BE 0000000C 00000001 61 00000003 622E63"
                    "000002BF 00000014 00000001 0000000C 00000001 72 00000003 782E79"
                    "000002C2 00000004 000061A8"
                    "000002C3 00000004 0000002A"));
}

// Members holding a default value are left out of the frame, so the tags depend on what is set.
// Each case lists the tags it expects, in wire order.
TEST(MessageTest, MembersEachRequestLeavesOut)
{
    struct Case {
        const char* name;
        RequestCode code;
        std::function<void(Wire&, std::string&)> send;
        std::vector<std::uint32_t> tags;
    };
    const std::vector<Case> cases = {
        {"null sender", REQUEST_MAIL_FROM,
         [](Wire& w, std::string& f) {
             // No sender is set, so tag 301 is missing while the session and sequence tags remain.
             MailFromRequest r;
             r.sessionId = 9;
             r.sequence = 1;
             f = w.sent(REQUEST_MAIL_FROM, r);
         },
         {300, 302}},
        {"sender", REQUEST_MAIL_FROM,
         [](Wire& w, std::string& f) {
             MailFromRequest r;
             r.sessionId = 9;
             r.sequence = 1;
             r.sender = net::EmailAddress("a@b.c");
             f = w.sent(REQUEST_MAIL_FROM, r);
         },
         {300, 301, 302}},
        {"recipient", REQUEST_RCPT_TO,
         [](Wire& w, std::string& f) {
             RcptToRequest r;
             r.sessionId = 9;
             r.sequence = 2;
             r.recipient = net::EmailAddress("r@x.y");
             f = w.sent(REQUEST_RCPT_TO, r);
         },
         {400, 401, 402}},
        {"unclassified mail", REQUEST_END_OF_DATA,
         [](Wire& w, std::string& f) {
             EndOfDataRequest r;
             r.sessionId = 9;
             r.sequence = 3;
             // A mail of unknown major type sends no mail type member (501); the spam case below
             // does send it.
             r.mailType = svproto::toSvproto(
                 base::MailType(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL));
             f = w.sent(REQUEST_END_OF_DATA, r);
         },
         {500, 502}},
        {"spam", REQUEST_END_OF_DATA,
         [](Wire& w, std::string& f) {
             EndOfDataRequest r;
             r.sessionId = 9;
             r.sequence = 3;
             r.mailType = svproto::MAILTYPE_SPAM;
             f = w.sent(REQUEST_END_OF_DATA, r);
         },
         {500, 501, 502}},
        {"connect from 0.0.0.0", REQUEST_CONNECT,
         [](Wire& w, std::string& f) {
             // With the client address unset, member 200 is missing. The session id and sequence
             // set here appear among none of the connect tags.
             ConnectRequest r;
             r.sessionId = 9;
             r.sequence = 4;
             r.sessionTimeout = base::Timediff(300.0);
             r.load = 10;
             r.clientPort = 25;
             f = w.sent(REQUEST_CONNECT, r);
         },
         {201, 202, 203}},
        {"connect from ::", REQUEST_CONNECT,
         [](Wire& w, std::string& f) {
             ConnectRequest r;
             // The IPv6 any-address also sends no address member, and with load and port left at
             // zero only the time-out member 201 remains.
             r.clientAddress = net::IpAddress::ANY_V6;
             r.sessionTimeout = base::Timediff(300.0);
             f = w.sent(REQUEST_CONNECT, r);
         },
         {201}},
        {"connect", REQUEST_CONNECT,
         [](Wire& w, std::string& f) {
             ConnectRequest r;
             r.clientAddress = net::IpAddress("2001:db8::1");
             r.sessionTimeout = base::Timediff(300.0);
             r.load = 10;
             r.clientPort = 25;
             f = w.sent(REQUEST_CONNECT, r);
         },
         {200, 201, 202, 203}},
        {"resend without a transaction", REQUEST_RESEND,
         [](Wire& w, std::string& f) {
             // Without a sender or recipients, the resend carries only the sequence, address,
             // remaining time, port and load.
             ResendRequest r;
             r.sequence = 1;
             r.clientAddress = net::IpAddress("192.0.2.1");
             r.remainingTime = base::Timediff(12.0);
             r.clientPort = 25;
             r.load = 10;
             f = w.sent(REQUEST_RESEND, r);
         },
         {300, 700, 701, 706, 707}},
        {"version without peer id", REQUEST_VERSION,
         [](Wire& w, std::string& f) {
             VersionRequest r;
             r.protocolId = 0x676C0300;
             r.sessionId = 9;
             // The session id set here is not sent; a version request carries the protocol id
             // alone.
             f = w.sent(REQUEST_VERSION, r);
         },
         {100}},
        {"custom without text", REQUEST_CUSTOM,
         [](Wire& w, std::string& f) {
             CustomRequest r;
             r.sessionId = 9;
             // Neither a custom request without text nor a ping sends its session id or sequence,
             // so both bodies are empty.
             f = w.sent(REQUEST_CUSTOM, r);
         },
         {}},
        {"ping with a session", REQUEST_PING,
         [](Wire& w, std::string& f) {
             PingRequest r;
             r.sessionId = 9;
             r.sequence = 1;
             f = w.sent(REQUEST_PING, r);
         },
         {}},
    };
    // One connection serves every case: sent() drains each frame whole, so the next read starts on
    // a frame head.
    Wire wire;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string frame;
        c.send(wire, frame);
        // The first word is 4 in every request, and the second is the request code.
        EXPECT_EQ(frame.substr(0, 8), be32(4) + be32(c.code));
        EXPECT_EQ(tagsOf(frame), c.tags);
    }

    // A session past its time-out: the remaining time is negative.
    ResendRequest late;
    late.sequence = 1;
    late.remainingTime = base::Timediff(-30.5);
    // Only the sequence and the remaining time are set, so the body holds just those two members.
    const std::string frame = wire.sent(REQUEST_RESEND, late);
    ASSERT_EQ(tagsOf(frame), (std::vector<std::uint32_t>{300, 701}));
    // Offset 24 skips the 12-byte head and the 12-byte sequence member, leaving the remaining-time
    // member.
    EXPECT_EQ(frame.substr(24), bytes("000002BD 00000008 8000001E7FFFFFE1"));
}

TEST(MessageTest, RequestsReadBack)
{
    RcptToRequest request;
    request.sessionId = 0x0102030405060708ull;
    request.sequence = 7;
    request.recipient = net::EmailAddress("user@example.org");
    Wire wire;
    const std::string frame = wire.sent(REQUEST_RCPT_TO, request);

    RcptToRequest copy;
    // The first 8 bytes (the word 4 and the code) are skipped, so deserialize starts at the body
    // length.
    io::MemoryDevice device(frame.data() + 8, frame.size() - 8);
    io::InputStream stream(device);
    copy.deserialize(stream, 0);
    EXPECT_EQ(copy.sessionId, request.sessionId);
    EXPECT_EQ(copy.sequence, 7u);
    EXPECT_EQ(copy.recipient, request.recipient);
}

TEST(MessageTest, ResponsesAreRead)
{
    Response empty(RESPONSE_RESEND);
    empty.text = "stale";
    empty.sessionId = 4;
    // A response of code 0 with an empty body resets every field, clearing the stale text, session
    // id and resend code set above.
    EXPECT_EQ(parse(empty, be32(0) + be32(0)), "");
    EXPECT_EQ(empty.code, RESPONSE_OK);
    EXPECT_EQ(empty.sessionId, 0u);
    EXPECT_EQ(empty.delay.seconds(), 0.0);
    EXPECT_EQ(empty.text, "");

    Response full;
    // The body length 0x59 is 89, the sum of members of 12, 16, 16, 12, 16 and 17 bytes.
    const std::string data = bytes("0000000B 00000059"
                                   "00000064 00000004 676C0302"
                                   "00000065 00000008 7300000100000042"
                                   "000000C8 00000008 000000000000004D"
                                   "0000012C 00000004 C0000207"
                                   "00000190 00000008 00000001 7FFFFFFF"
                                   "000001F4 00000009 736C6F7720646F776E");
    ASSERT_EQ(parse(full, data), "");
    EXPECT_EQ(full.code, 11u);
    EXPECT_EQ(full.protocolId, 0x676C0302u);
    EXPECT_EQ(full.peerId, 0x7300000100000042ull);
    EXPECT_EQ(full.sessionId, 77u);
    EXPECT_EQ(full.address, net::IpAddress("192.0.2.7"));
    EXPECT_NEAR(full.delay.seconds(), 1.5, 1e-9);
    EXPECT_EQ(full.text, "slow down");

    // Unknown members are skipped by their length.
    Response unknown;
    // Tag 999 with its three bytes is skipped, and the session id after it still counts; the body
    // length of 27 covers both members.
    EXPECT_EQ(parse(unknown, bytes("00000000 0000001B 000003E7 00000003 010203"
                                   "000000C8 00000008 0000000000000005")),
              "");
    EXPECT_EQ(unknown.sessionId, 5u);
}

TEST(MessageTest, MalformedAndOversizedResponses)
{
    struct Case {
        const char* name;
        std::string data;
        std::string failure;
        // Bytes consumed when it failed: never past the body.
        std::int64_t consumed;
    };
    // The four leading zero bytes are dropped by substr(4) below, where a tag is put in front.
    // What remains is a length word of 65528 and that many bytes.
    const std::string longBody = std::string(4, '\0') + be32(65536 - 8) + std::string(65536 - 8, 'x');
    // Consumed counts include the 8-byte head. A 4-byte session id fails after its bytes are read,
    // at 20, while a body length of 65537 fails at once, at 8. In "member past the body", the
    // 12-byte body bounds the reader, so it stops at 20 even though more data follows.
    const std::vector<Case> cases = {
        {"session id of 4 bytes", bytes("00000000 0000000C 000000C8 00000004 00000005"),
         "Wrong size header for this type", 20},
        {"address of 5 bytes", bytes("00000000 0000000D 0000012C 00000005 0102030405"),
         "Wrong size header for this type", 21},
        {"body above 65536 bytes", bytes("00000000 00010001") + std::string(100, 'x'), "Size limit exceeded", 8},
        {"4 GiB body", bytes("00000000 FFFFFFFF"), "Size limit exceeded", 8},
        {"member past the body", bytes("00000000 0000000C 000001F4 0000000A 61626364") + "efghijkl",
         "Premature EOF", 20},
        {"unknown member past the body", bytes("00000000 00000008 000003E7 FFFFFFF0") + "abcdefgh",
         "Premature EOF", 16},
        {"tag cut by the body's end", bytes("00000000 00000002 0000") + "abcdefgh", "Premature EOF", 10},
        {"text above 4096 bytes", be32(0) + be32(4105) + be32(500) + be32(4097) + std::string(4097, 't'),
         "Size limit exceeded", 8 + 4105},
        {"cut short", bytes("00000000 00000010 000000C8 00000008 0000"), "Premature EOF", 18},
        {"no body length", bytes("00000000 0000"), "Premature EOF", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Response response;
        std::int64_t consumed = -1;
        EXPECT_EQ(parse(response, c.data, &consumed), c.failure);
        EXPECT_EQ(consumed, c.consumed);
    }

    // The largest body accepted.
    Response response;
    std::int64_t consumed = 0;
    // Tag 999, the length word and 65528 bytes make 8 + 65528 = 65536, exactly the limit, and the
    // whole body is skipped as unknown.
    EXPECT_EQ(parse(response, be32(0) + be32(65536) + be32(999) + longBody.substr(4), &consumed), "");
    EXPECT_EQ(consumed, 8 + 65536);
}

// The liveness test of an idle connection.
TEST(MessageTest, IdleConnectionLiveness)
{
    {
        Wire wire;
        // A fresh connection with nothing pending is alive.
        EXPECT_TRUE(wire.client().isAlive());
        // Unasked bytes not yet read: the connection is not used again.
        wire.far().send("x", 1);
        // A single byte the client never asked for makes the connection not alive.
        EXPECT_FALSE(wire.client().isAlive());
    }
    {
        Wire wire;
        wire.far().shutdown(net::IoFlags(net::IO_WRITE));
        // The far end's write shutdown gives end-of-file, which also makes it not alive.
        EXPECT_FALSE(wire.client().isAlive());
    }
    {
        // Bytes that came with the answer stay in the buffer.
        Wire wire;
        // The answer is an empty OK response (two zero words) followed by five stray bytes.
        const std::string answer = be32(0) + be32(0) + bytes("DEADBEEF01");
        wire.far().send(answer.data(), answer.size());
        Response response;
        // query() consumes only the 8 answer bytes, and the five others stay buffered.
        wire.client().query(REQUEST_PING, PingRequest(), response);
        try {
            wire.client().isAlive();
            ADD_FAILURE() << "no exception";
        } catch (const debug::Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Protocol out-of-sync for 0.0.0.0:0: deadbeef01.");
        }
        // They are gone now.
        EXPECT_TRUE(wire.client().isAlive());
    }
}

} // namespace
} // namespace guardline
} // namespace tamrix
