/*
 * Tests single SvdbClient sessions on sockets opened directly to a FakeSvdbServer, without a pool.
 * connect() opens the socket, and SvdbClient::create runs the handshake; handshake failures
 * surface there as exceptions. Each test then sends requests and reads responses, checking them
 * against the server's CONNECT and REQUEST log lines. The tests cover plain and Blowfish sessions,
 * replacement key lengths, refused handshakes, a bad RSA key, idle-close detection, the response
 * size limit, and peak memory while a very large response is read.
 */
#include "libsvproto/tests/FakeSvdbServer.h"

#include "libbase/Timeout.h"
#include "libio/IoException.h"
#include "libnet/IpAddress.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsvproto/PingRequest.h"
#include "libsvproto/PingResponse.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/SvdbClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through __SANITIZE_ADDRESS__ and Clang through __has_feature;
// either one defines the flag.
#define SVPROTO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SVPROTO_TEST_ASAN 1
#endif
#endif

namespace tamrix {
namespace svproto {
namespace {

using test::FakeSvdbServer;
using test::TestKeys;

// Seconds allowed for the connect and for each later socket operation.
const double PEER_TIMEOUT = 20.0;

#define START(server)                                  \
    if (!(server).started())                           \
    GTEST_SKIP() << (server).failure()

base::SharedPtr<SvdbClient> connect(const FakeSvdbServer& server, const SvdbClientConfig& config)
{
    // The socket is bound to any local address and connects to the fake server's port on
    // localhost.
    base::SharedPtr<net::Socket> socket = net::DefaultSocketFactory::instance().open(
        net::SocketAddress(net::IpAddress::LOCALHOST, server.port()), net::SocketAddress::ANY,
        base::Timeout(PEER_TIMEOUT));
    socket->setConnectionTimeout(base::Timeout(PEER_TIMEOUT));
    // The handshake runs inside create(), so a refused or malformed handshake throws from here.
    return SvdbClient::create(socket, config);
}

base::SharedPtr<SvdbClient> connect(const FakeSvdbServer& server)
{
    return connect(server, TestKeys::instance().clientConfig());
}

// The message of the handshake's failure, or "".
std::string handshakeFailure(const std::vector<std::string>& options)
{
    // A fresh server for each call, so each option set gets a handshake of its own.
    FakeSvdbServer server(options);
    if (!server.started())
        return "skipped: " + server.failure();
    try {
        connect(server);
    } catch (const io::IoException& e) {
        return e.message();
    }
    return "";
}

Status ping(SvdbClient& client)
{
    // Sends one ping and reads its reply; the reply's status is the result.
    client.send(PingRequest());
    PingResponse response;
    client.recv(response);
    return response.status;
}

// The highest resident memory of the process since the last
// resetPeakMemory() (or since it started, where the kernel refuses the
// reset), in bytes. AddressSanitizer's shadow memory makes the figure
// meaningless, so that build neither measures nor compiles it.
#ifndef SVPROTO_TEST_ASAN
std::uint64_t peakMemory()
{
    // The kernel reports VmHWM in kB, hence the factor of 1024; without that line the result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}
#endif

void resetPeakMemory()
{
    // Writing 5 to clear_refs asks Linux to reset the process's peak resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The fields of a REQUEST log line: conn, type, raw=..., plain=...
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = line.find(' ', start);
        parts.push_back(line.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

TEST(SessionTest, PlainSessionSendsPlainText)
{
    FakeSvdbServer server({"--encryption", "0"});
    START(server);
    base::SharedPtr<SvdbClient> client = connect(server);
    EXPECT_EQ(client->encryption(), ENCRYPTION_NONE);
    EXPECT_EQ(ping(*client), STATUS_OK);

    const std::vector<std::string> handshakes = server.lines("CONNECT ");
    ASSERT_EQ(handshakes.size(), 1u);
    // An 8-byte session key, deciphered by the server with its own key.
    EXPECT_EQ(handshakes[0], "CONNECT 1 keylen=8 identity=" + std::string("746573742d696e7374616c6c6174696f6e") +
                                 " product=536f7276616e6520534d54504053444b3a342e302e30");
    const std::vector<std::string> requests = server.lines("REQUEST ");
    ASSERT_EQ(requests.size(), 1u);
    // Without encryption the bytes on the wire equal the plain request.
    EXPECT_EQ(fields(requests[0])[3], "raw=0000000300000000");
    EXPECT_EQ(fields(requests[0])[4], "plain=0000000300000000");
}

TEST(SessionTest, BlowfishStreamsRunOnAcrossMessages)
{
    FakeSvdbServer server({"--encryption", "1", "--ping-message", "pong"});
    START(server);
    base::SharedPtr<SvdbClient> client = connect(server);
    EXPECT_EQ(client->encryption(), ENCRYPTION_BLOWFISH);
    for (int i = 0; i < 3; ++i) {
        // The same request three times; the reply only deciphers if each side's cipher state
        // carries over from the previous message.
        client->send(PingRequest());
        PingResponse response;
        client->recv(response);
        // Deciphered correctly only if neither side restarted its stream.
        EXPECT_EQ(response.message, "pong") << i;
    }
    const std::vector<std::string> requests = server.lines("REQUEST ");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(fields(requests[0])[4], "plain=0000000300000000");
    EXPECT_EQ(fields(requests[1])[4], fields(requests[0])[4]);
    EXPECT_NE(fields(requests[0])[3], "raw=0000000300000000");
    // Identical plain requests give different ciphertexts, because the cipher runs on across
    // messages.
    EXPECT_NE(fields(requests[1])[3], fields(requests[0])[3]) << "equal requests differ on the wire";
    EXPECT_TRUE(client->isAlive());
}

TEST(SessionTest, ReplacementSessionKey)
{
    // The server replaces the session key with a 16-byte one during the handshake.
    FakeSvdbServer server({"--encryption", "1", "--replace-key-length", "16", "--ping-message", "16"});
    START(server);
    base::SharedPtr<SvdbClient> client = connect(server);
    PingResponse response;
    client->send(PingRequest());
    client->recv(response);
    EXPECT_EQ(response.message, "16");

    // An empty key is no Blowfish key, and a longer one would be cut.
    for (const char* length : {"0", "73"})
        EXPECT_EQ(handshakeFailure({"--replace-key-length", length}), "Invalid svdb session key length") << length;
    // Key lengths 1 and 72, the ends of the accepted range, both complete the handshake.
    EXPECT_EQ(handshakeFailure({"--replace-key-length", "72"}), "");
    EXPECT_EQ(handshakeFailure({"--replace-key-length", "1"}), "");
}

TEST(SessionTest, RefusedHandshakes)
{
    // The refusal text names the status and then the server's message, which may be empty.
    EXPECT_EQ(handshakeFailure({"--connect-result", "1"}), "SvDB server refused the connection: busy: ");
    EXPECT_EQ(handshakeFailure({"--connect-result", "2", "--connect-status", "2", "--connect-message", "go away"}),
              "SvDB server refused the connection: access denied: go away");
    EXPECT_EQ(handshakeFailure({"--connect-status", "4", "--connect-message", "m"}),
              "SvDB server refused the connection: internal error: m");
    EXPECT_EQ(handshakeFailure({"--encryption", "2"}), "Unknown svdb encryption type");
}

TEST(SessionTest, BadKeySettings)
{
    FakeSvdbServer server;
    START(server);
    SvdbClientConfig config = TestKeys::instance().clientConfig();
    // An unparsable server key fails before the session can be used.
    config.serverKey = "not a key";
    std::string message;
    try {
        connect(server, config);
    } catch (const debug::Exception& e) {
        message = e.message();
    }
    EXPECT_EQ(message, "Invalid RSA key data");
}

TEST(SessionTest, AnIdleSessionThatTheServerClosedIsNotAlive)
{
    FakeSvdbServer server({"--close-after-response"});
    START(server);
    base::SharedPtr<SvdbClient> client = connect(server);
    // A session fresh from the handshake is alive.
    EXPECT_TRUE(client->isAlive());
    EXPECT_EQ(ping(*client), STATUS_OK);
    ASSERT_TRUE(server.waitFor("CLOSED ", 1));
    // After the server's close, the idle session reports that it is not alive without any request
    // being sent.
    EXPECT_FALSE(client->isAlive());
}

TEST(SessionTest, ResponsesAreReadWithinTheSizeLimit)
{
    FakeSvdbServer server({"--ping-message", std::string(100, 'p')});
    START(server);
    SvdbClientConfig config = TestKeys::instance().clientConfig();
    config.maxResponseSize = 50;
    base::SharedPtr<SvdbClient> client = connect(server, config);
    client->send(PingRequest());
    PingResponse response;
    std::string message;
    try {
        client->recv(response);
    } catch (const io::IoException& e) {
        message = e.message();
    }
    // The 100-byte ping message exceeds the 50-byte limit set for this client.
    EXPECT_EQ(message, "Size limit exceeded");
}

TEST(SessionTest, AMillionEmptyElementsWithinTheSizeLimitTakeBoundedMemory)
{
    // Two lists of 100000 nested answers with 4 empty sender rules each:
    // 1,000,000 elements in 6.4 MB, each a record in memory.
    FakeSvdbServer server({"--encryption", "0", "--nested-answers", "100000", "--rules-per-answer", "4"});
    START(server);
    // The default limit, and 8 MiB, which holds the 6.4 MB response on the wire.
    const std::uint64_t limits[] = {SvdbClientConfig::DEFAULT_MAX_RESPONSE_SIZE, 8ull << 20};
    for (const std::uint64_t limit : limits) {
        SCOPED_TRACE(limit);
        SvdbClientConfig config = TestKeys::instance().clientConfig();
        config.maxResponseSize = limit;
        base::SharedPtr<SvdbClient> client = connect(server, config);
        // The reset comes right before the request, so the peak reflects this read rather than
        // earlier setup.
        resetPeakMemory();
        std::string message;
        {
            client->send(ReportRequest());
            ReportResponse response;
            try {
                client->recv(response);
                EXPECT_EQ(response.nestedData.size(), 100000u);
                EXPECT_EQ(response.carried549.back().senderRules.size(), 4u);
            } catch (const io::IoException& e) {
                message = e.message();
            }
        }
#ifndef SVPROTO_TEST_ASAN
        // Whether the read succeeds or is refused, the peak stays under 256 MiB.
        EXPECT_LT(peakMemory(), 256ull << 20);
#endif
        if (limit == SvdbClientConfig::DEFAULT_MAX_RESPONSE_SIZE)
            EXPECT_TRUE(message.empty() || message == "Size limit exceeded") << message;
        else
            EXPECT_EQ(message, "Size limit exceeded") << "more elements than 4 times the limit in memory";
    }
}

} // namespace
} // namespace svproto
} // namespace tamrix
