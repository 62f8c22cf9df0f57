// The shared values of the guardline client: the reply-code table and the
// verdict, protocol ids and version texts, peer ids and the session-id
// base, tickets, the exception texts and the settings' defaults.
#include "libguardline/GuardlineClientPool.h"
#include "libguardline/GuardlineClientPoolConfig.h"
#include "libguardline/GuardlineCommon.h"
#include "libguardline/GuardlineExceptions.h"
#include "libguardline/Response.h"
#include "libguardline/SessionTicket.h"

#include "libbase/Timestamp.h"
#include "libnet/SocketAddress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace guardline {
namespace {

// Walks every reply code from 0 to 60 against a table built here, then a few codes past the table,
// up to the largest 32-bit value, all of which must fall back to VERDICT_ERROR.
TEST(CommonTest, ReplyCodeTable)
{
    // Sixty-one entries, one per code from 0 to 60. Every code not set below, such as 1, 22 or 59,
    // is expected to map to VERDICT_ERROR, so a gap in the table counts as an error rather than a
    // pass.
    std::vector<VerdictType> expected(61, VERDICT_ERROR);
    expected[0] = VERDICT_OK;
    for (int code : {10, 11, 12, 13, 14, 60})
        expected[code] = VERDICT_THROTTLED;
    expected[20] = expected[21] = VERDICT_INVALID;
    expected[30] = VERDICT_HIGHLOAD;
    expected[31] = expected[32] = VERDICT_GREYLISTED;
    expected[40] = expected[41] = VERDICT_BLACKLISTED;
    expected[50] = VERDICT_OTHER;
    for (std::uint32_t code = 0; code <= 60; ++code)
        EXPECT_EQ(toVerdictType(code), expected[code]) << "reply code " << code;
    for (std::uint32_t code : {61u, 100u, 200u, 1000u, 0xFFFFFFFFu})
        EXPECT_EQ(toVerdictType(code), VERDICT_ERROR) << "reply code " << code;
}

// A default result is an OK verdict with no text and no delay. set() then copies code, text and
// delay from a response, while setVerdict() further down copies only the first two.
TEST(CommonTest, VerdictFromAResponse)
{
    GuardlineResult result;
    EXPECT_EQ(result.type, VERDICT_OK);
    EXPECT_EQ(result.text, "");
    EXPECT_EQ(result.delay.seconds(), 0.0);

    // Code 31 falls in the greylisted pair of the table above, so this verdict follows from the
    // table rather than from a named constant.
    Response response(static_cast<ResponseCode>(31));
    response.text = "try again later";
    response.delay = base::Timediff(2.5);
    result.set(response);
    EXPECT_EQ(result.type, VERDICT_GREYLISTED);
    EXPECT_EQ(result.text, "try again later");
    EXPECT_EQ(result.delay.seconds(), 2.5);

    // A negative delay gives 0; control bytes become blanks.
    response.code = static_cast<ResponseCode>(1000);
    // Each control byte becomes one blank: "\r\n" turns into two blanks, and the tab and the
    // trailing 0x7f byte into one each. The text keeps its length and cannot start a reply line of
    // its own.
    response.text = "bad\r\n250 OK\ttoo\x7f";
    response.delay = base::Timediff(-4.0);
    result.set(response);
    // 1000 lies past the table, so set() gives VERDICT_ERROR here.
    EXPECT_EQ(result.type, VERDICT_ERROR);
    EXPECT_EQ(result.text, "bad  250 OK too ");
    EXPECT_EQ(result.delay.seconds(), 0.0);

    // Type and text only; longer texts are cut to 256 octets.
    result.delay = base::Timeout(7.0);
    response.code = RESPONSE_OK;
    response.text = std::string(300, 'a');
    response.delay = base::Timediff(1.0);
    result.setVerdict(response);
    EXPECT_EQ(result.type, VERDICT_OK);
    // 300 octets go in and 256 come out; the cut keeps the first 256.
    EXPECT_EQ(result.text, std::string(256, 'a'));
    EXPECT_EQ(result.delay.seconds(), 7.0);

    // A resend response is not a verdict of its own and yields VERDICT_ERROR.
    response.code = RESPONSE_RESEND;
    result.setVerdict(response);
    EXPECT_EQ(result.type, VERDICT_ERROR);
}

// An id packs a fixed marker in its upper 16 bits, the major version in the next byte and the
// minor version in the low byte. So 3.0 gives 0x676C0300 and 10.2 gives 0x676C0A02.
TEST(CommonTest, ProtocolIdsAndVersionTexts)
{
    EXPECT_EQ(toProtocolId(ProtocolVersion(3, 0)), 0x676C0300u);
    EXPECT_EQ(toProtocolId(ProtocolVersion(10, 2)), 0x676C0A02u);
    EXPECT_EQ(toProtocolVersion(0x676C0300), ProtocolVersion(3, 0));
    // The major version takes the whole byte, so 0xFF reads back as 255.
    EXPECT_EQ(toProtocolVersion(0x676CFF07), ProtocolVersion(255, 7));
    // An id whose upper 16 bits are not the marker reads as version 0.0, even when the marker's
    // two bytes are merely swapped, and its text is then "0.0".
    EXPECT_EQ(toProtocolVersion(0x12340300), ProtocolVersion(0, 0));
    EXPECT_EQ(toProtocolVersion(0x6C670300), ProtocolVersion(0, 0));
    EXPECT_EQ(toProtocolVersionString(0x676C0300), "3.0");
    EXPECT_EQ(toProtocolVersionString(0x676C0A02), "10.2");
    EXPECT_EQ(toProtocolVersionString(0x12340300), "0.0");
}

// A peer id holds a type byte at the top (0x63 for clients, 0x73 for servers), 32 bits drawn from
// the address at bits 24 to 55, and random low bits.
TEST(CommonTest, PeerIds)
{
    const std::uint64_t client = generateGuardlineClientId(net::SocketAddress("10.0.0.1:25"));
    EXPECT_EQ(client >> 56, 0x63u);
    // The middle 32 bits are the IPv4 address XORed with the port: 0x0A000001 ^ 25 is 0x0A000018.
    EXPECT_EQ((client >> 24) & 0xFFFFFFFFu, 0x0A000018u);
    EXPECT_FALSE(isServerTypeId(client));

    const std::uint64_t server = generateGuardlineServerId(net::SocketAddress("10.0.0.1:25"));
    EXPECT_EQ(server >> 56, 0x73u);
    EXPECT_EQ((server >> 24) & 0xFFFFFFFFu, 0x0A000018u);
    EXPECT_TRUE(isServerTypeId(server));

    // IPv6: the address's first four bytes.
    const std::uint64_t v6 = generateGuardlineServerId(net::SocketAddress("[2001:db8::1]:22222"));
    // For IPv6 the same XOR with the port is applied to the address's first four bytes,
    // 0x20010DB8.
    EXPECT_EQ((v6 >> 24) & 0xFFFFFFFFu, 0x20010DB8u ^ 22222u);

    // The low 24 bits are random: a few ids for one address are not all
    // equal.
    bool differ = false;
    // Up to eight fresh ids are drawn, and the loop stops at the first that differs, so one equal
    // draw by chance does not fail the test.
    for (int i = 0; i < 8 && !differ; ++i)
        differ = generateGuardlineClientId(net::SocketAddress("10.0.0.1:25")) != client;
    EXPECT_TRUE(differ);
}

// The base keeps hundredths of a second, cut to 32 bits, in its upper half. Its lower half is
// zero.
TEST(CommonTest, SessionIdBase)
{
    const double before = base::Timestamp::now().seconds();
    const std::uint64_t id = generateSessionIdBase();
    const double after = base::Timestamp::now().seconds();
    EXPECT_EQ(id & 0xFFFFFFFFu, 0u);
    const std::uint64_t hundredths = id >> 32;
    // The timestamps taken before and after the call bound the stored value; both are reduced the
    // same way as the id's upper half.
    EXPECT_GE(hundredths, (static_cast<std::uint64_t>(before * 100) & 0xFFFFFFFFu));
    EXPECT_LE(hundredths, (static_cast<std::uint64_t>(after * 100) & 0xFFFFFFFFu));
}

TEST(CommonTest, Tickets)
{
    // A default ticket is not valid and holds zeros, empty collections and default addresses and
    // times. Setting the session id alone is what makes it valid below.
    GuardlineSessionTicket ticket;
    EXPECT_FALSE(ticket.valid());
    EXPECT_EQ(ticket.sequence, 0u);
    EXPECT_EQ(ticket.load, 0u);
    EXPECT_TRUE(ticket.sender.empty());
    EXPECT_TRUE(ticket.recipients.empty());
    EXPECT_EQ(ticket.client, net::SocketAddress());
    EXPECT_EQ(ticket.server, net::SocketAddress());
    EXPECT_EQ(ticket.sessionTimeout.seconds(), 0.0);
    EXPECT_EQ(ticket.opened, base::Timestamp());

    ticket.sessionId = 12;
    ticket.recipients.insert(net::EmailAddress("b@x.y"));
    ticket.recipients.insert(net::EmailAddress("a@x.y"));
    ticket.recipients.insert(net::EmailAddress("b@x.y"));
    EXPECT_TRUE(ticket.valid());
    EXPECT_EQ(ticket.recipients.size(), 2u);
    EXPECT_EQ(ticket.recipients.begin()->localpart(), "a");

    // The copy owns its own recipients, so clearing them leaves the original's two. The copy stays
    // valid because validity does not rest on the recipients.
    GuardlineSessionTicket copy = ticket;
    copy.recipients.clear();
    EXPECT_EQ(ticket.recipients.size(), 2u);
    EXPECT_TRUE(copy.valid());
}

// Each case compares what() with the full text. The optional server address follows "at", and an
// optional detail follows a colon.
TEST(CommonTest, ExceptionMessages)
{
    const net::SocketAddress server("127.0.0.1:22222");
    struct Case {
        std::string message;
        std::string expected;
        bool ioException;
    };
    const std::vector<Case> cases = {
        {GuardlineUnavailable("get", __FILE__, __LINE__).what(), "get: No guardline server available.", true},
        {GuardlineUnavailable("query", server, __FILE__, __LINE__).what(),
         "query: No guardline server available at 127.0.0.1:22222.", true},
        {GuardlineUnavailable("query", server, "connect: Connection refused", __FILE__, __LINE__).what(),
         "query: No guardline server available at 127.0.0.1:22222: connect: Connection refused.", true},
        {GuardlineUnavailable("query", server, "Server uses an incompatible protocol.", __FILE__, __LINE__).what(),
         "query: No guardline server available at 127.0.0.1:22222: Server uses an incompatible protocol.", true},
        {RetriesExceeded("mailfrom", __FILE__, __LINE__).what(), "mailfrom: Retries exceeded.", true},
        {RetriesExceeded("eod", server, __FILE__, __LINE__).what(),
         "eod: Retries exceeded. No guardline server available at 127.0.0.1:22222.", true},
        {RetriesExceeded("eod", server, "timed out", __FILE__, __LINE__).what(),
         "eod: Retries exceeded. No guardline server available at 127.0.0.1:22222: timed out.", true},
        {ProtocolOutOfSync(server, "0a0b", __FILE__, __LINE__).what(),
         "Protocol out-of-sync for 127.0.0.1:22222: 0a0b.", false},
        {ProtocolIncompatible(server, __FILE__, __LINE__).what(),
         "Server at 127.0.0.1:22222 uses an incompatible protocol.", true},
        {InvalidGuardlineSession(0, "MailFrom", __FILE__, __LINE__).what(), "Invalid session 0 at command 'MailFrom'",
         false},
        {GuardlineSessionAborted(18446744073709551615ull, "gone", __FILE__, __LINE__).what(),
         "Aborted session 18446744073709551615 with reason 'gone'", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, c.expected);

    // The classes callers catch them by.
    EXPECT_THROW(throw RetriesExceeded("rcptto", __FILE__, __LINE__), GuardlineUnavailable);
    EXPECT_THROW(throw GuardlineUnavailable("get", __FILE__, __LINE__), io::IoException);
    EXPECT_THROW(throw ProtocolIncompatible(server, __FILE__, __LINE__), io::IoException);
    // ProtocolOutOfSync must miss the io::IoException handler and land in debug::Exception; the
    // failure text here ties the I/O class to retrying.
    try {
        throw ProtocolOutOfSync(server, "00", __FILE__, __LINE__);
    } catch (const io::IoException&) {
        ADD_FAILURE() << "ProtocolOutOfSync is retried";
    } catch (const debug::Exception&) {
    }

    // A server's reason cannot add lines of its own.
    const GuardlineSessionAborted aborted(7, "spam\r\n250 OK " + std::string(300, 'x'), __FILE__, __LINE__);
    // The reason is cleaned like a verdict text and cut to 256 octets. "spam  250 OK " is 13
    // octets, which leaves room for 243 of the 300 'x's.
    EXPECT_EQ(aborted.reason(), "spam  250 OK " + std::string(256 - 13, 'x'));
    // what() quotes the cleaned and shortened reason, not the text that was passed in.
    EXPECT_EQ(std::string(aborted.what()), "Aborted session 7 with reason '" + aborted.reason() + "'");
    EXPECT_EQ(aborted.sessionId(), 7u);
}

TEST(CommonTest, SettingsDefaults)
{
    GuardlineClientPoolConfig config;
    EXPECT_EQ(config.connectTimeout.seconds(), 15.0);
    EXPECT_EQ(config.failTimeout.seconds(), 1.0);
    EXPECT_EQ(config.dataTimeout.seconds(), 5.0);
    EXPECT_TRUE(config.servers.empty());
    EXPECT_EQ(config.averageTime.seconds(), 1.0);
    EXPECT_EQ(config.initialPoolSize, 20u);
    EXPECT_EQ(config.resendRetries, 3u);
    EXPECT_EQ(config.resolvInterval.seconds(), 300.0);
    EXPECT_EQ(config.protocolVersion, ProtocolVersion(3, 0));
    EXPECT_TRUE(config.broadcast.broadcastAddresses.empty());
    EXPECT_EQ(config.broadcast.broadcastTimeout.seconds(), 120.0);
    EXPECT_EQ(config.broadcast.dgramRecvTimeout.seconds(), 0.1);
    EXPECT_EQ(config.broadcast.broadcastInterval.seconds(), 30.0);

    // A generation's copy does not follow later changes.
    config.servers[1].push_back(net::HostPort("guard.example", 22222));
    config.broadcast.broadcastAddresses[2].insert(net::SocketAddress("192.0.2.255:22222"));
    // The copy is taken while each entry holds one element. The changes that follow must not reach
    // it, so the copy owns its containers and values.
    const GuardlineClientPoolConfig copy = config;
    config.servers[1].push_back(net::HostPort("other.example", 22222));
    config.broadcast.broadcastAddresses.clear();
    config.dataTimeout = base::Timeout(1.0);
    // at() also shows the keys survived in the copy; it would throw if they were missing.
    EXPECT_EQ(copy.servers.at(1).size(), 1u);
    EXPECT_EQ(copy.broadcast.broadcastAddresses.at(2).size(), 1u);
    EXPECT_EQ(copy.dataTimeout.seconds(), 5.0);
}

} // namespace
} // namespace guardline
} // namespace tamrix
