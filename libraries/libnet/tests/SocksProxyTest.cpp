/*
 * Tests SocksProxy, a SocketFactory that connects through a SOCKS5 proxy, first against FakeProxy
 * and then against a real microsocks process. FakeProxy is a scripted one-connection server on the
 * loopback that records every client byte. It runs its script on its own thread, and received()
 * joins that thread. A test therefore drops its sockets first, so the fake sees end of stream, and
 * then compares all sent bytes as hex so mismatches are readable. Failure cases compare the
 * IoException message from failureOf and the bytes sent before the client stopped.
 */
#include "libnet/SocksProxy.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libio/IoException.h"
#include "libnet/HostPort.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawnp so the server inherits this process's environment.
extern char** environ;

namespace tamrix {
namespace net {
namespace {

typedef base::SharedPtr<Socket> SocketPtr;
typedef base::SharedPtr<Listener> ListenerPtr;

// Seconds allowed for each helper send, receive and accept, so a stuck peer fails the test rather
// than hanging it.
const double PEER_TIMEOUT = 5.0;

// Space-separated lower-case hex per byte, e.g. {5, 1, 0} gives "05 01 00"; c >> 4 and c & 15 pick
// the two digits.
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Each int becomes one char, so 0xc0 enters as a single byte.
std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int value : values)
        text.push_back(static_cast<char>(value));
    return text;
}

// send may take fewer bytes than offered, so the loop resends from the first unsent byte.
void sendAll(Socket& socket, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size())
        sent += socket.send(data.data() + sent, data.size() - sent, base::Timeout(PEER_TIMEOUT));
}

// Up to size bytes, fewer only when the peer closes.
std::string receive(Socket& socket, std::size_t size)
{
    std::string data;
    char buffer[512];
    while (data.size() < size) {
        // Asks for no more than the bytes still missing, so nothing meant for a later step is
        // consumed; 0 means the peer closed.
        const std::size_t n = socket.recv(buffer, std::min(sizeof buffer, size - data.size()),
                                          base::Timeout(PEER_TIMEOUT));
        if (n == 0)
            break;
        data.append(buffer, n);
    }
    return data;
}

ListenerPtr listenOnLoopback(const IpAddress& ip)
{
    // Port 0 lets the system pick a free port, which localAddress then reports.
    return DefaultListenerFactory::instance().listen(SocketAddress(ip, 0), 8);
}

// A port on which nothing listens (any more).
unsigned short closedPort()
{
    // The listener is destroyed on return, freeing the port, which another process may take
    // meanwhile; Microsocks::start retries for that case.
    return listenOnLoopback(IpAddress::LOCALHOST)->localAddress().port();
}

// A scripted proxy for one connection: for each step it reads the given
// number of bytes, then sends the reply; afterwards it hangs up, or records
// whatever the client sends until it closes. received() holds every byte
// from the client.
class FakeProxy {
public:
    struct Step {
        std::size_t expect;
        std::string reply;
    };

    // The listener exists before the thread starts, so address() is valid at once and a client may
    // connect before accept runs; the lambda keeps its own copy of the steps.
    explicit FakeProxy(const std::vector<Step>& steps, bool hangUp = false)
        : m_listener(listenOnLoopback(IpAddress::LOCALHOST)),
          m_thread([this, steps, hangUp] { serve(steps, hangUp); })
    {
    }
    // Joining here makes a test wait for the script even when it never calls received.
    ~FakeProxy() { join(); }

    SocketAddress address() const { return m_listener->localAddress(); }
    // After the join, m_received is complete and read without a lock.
    std::string received()
    {
        join();
        return m_received;
    }

private:
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    void serve(const std::vector<Step>& steps, bool hangUp)
    {
        try {
            // Accept waits at most PEER_TIMEOUT. Its failure, like a failed read, lands in the
            // catch below.
            SocketPtr client = m_listener->accept(base::Timeout(PEER_TIMEOUT));
            for (const Step& step : steps) {
                const std::string part = receive(*client, step.expect);
                m_received += part;
                // A short read means the client closed mid-step: the partial bytes are kept and no
                // reply is sent.
                if (part.size() < step.expect)
                    return;
                sendAll(*client, step.reply);
            }
            // hangUp closes right after the last reply, which the truncated-reply cases use.
            if (hangUp)
                return;
            // Otherwise it keeps up to 4096 more bytes until the client closes. Other I/O errors
            // are appended as text so they surface in the byte comparison.
            m_received += receive(*client, 4096);
        } catch (const io::IoException& e) {
            // A client that closes with bytes unread resets the connection.
            if (e.errorcode() != io::IO_ERROR_CONNECTION_RESET)
                m_received += "<fake proxy: " + e.message() + ">";
        }
    }

    ListenerPtr m_listener;
    std::string m_received;
    // Declared after the listener and the record, so both exist before serve runs on this thread.
    std::thread m_thread;
};

typedef std::vector<FakeProxy::Step> Script;

// GREETING offers one method, 0, and GREETING_AUTH offers methods 0 and 2; NO_AUTH is the proxy
// choosing method 0.
const std::string GREETING = bytes({5, 1, 0});
const std::string GREETING_AUTH = bytes({5, 2, 0, 2});
const std::string NO_AUTH = bytes({5, 0});
const std::string CONNECT_192_0_2_1_25 = bytes({5, 1, 0, 1, 0xc0, 0, 2, 1, 0, 25});
const std::string BOUND_V4 = bytes({5, 0, 0, 1, 10, 1, 2, 3, 0x1f, 0x90});

// The message of the io::IoException that run throws; "" when it succeeds.
std::string failureOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const io::IoException& e) {
        return e.message();
    }
    return "";
}

// ---------------------------------------------------------------------------
// The wire format, checked byte by byte against the scripted proxy.

struct RequestCase {
    const char* name;
    // Opens through the proxy by address or by host name, as the case needs.
    std::function<SocketPtr(SocksProxy&)> open;
    std::string request;
    std::string reply;
    SocketAddress peer;
    SocketAddress local;
};

TEST(SocksProxyTest, ConnectRequestsCarryTheDestinationAsRfc1928Says)
{
    // IPv6 uses address type 4 with 16 address bytes; port 587 is 0x02 0x4b (2*256+75), and the
    // reply binds ::1 port 12345 as 0x30 0x39 (48*256+57).
    const IpAddress v6("2001:db8::1");
    std::string v6Request = bytes({5, 1, 0, 4});
    v6Request.append(reinterpret_cast<const char*>(v6.data()), 16);
    v6Request += bytes({0x02, 0x4b});
    std::string v6Reply = bytes({5, 0, 0, 4});
    v6Reply.append(reinterpret_cast<const char*>(IpAddress::LOCALHOST_V6.data()), 16);
    v6Reply += bytes({0x30, 0x39});

    const RequestCase cases[] = {
        {"IPv4", [](SocksProxy& p) { return p.open(SocketAddress("192.0.2.1:25"), SocketAddress::ANY, 2.0); },
         CONNECT_192_0_2_1_25, BOUND_V4, SocketAddress("192.0.2.1:25"), SocketAddress("10.1.2.3:8080")},
        {"IPv6", [](SocksProxy& p) { return p.open(SocketAddress("[2001:db8::1]:587"), SocketAddress::ANY, 2.0); },
         v6Request, v6Reply, SocketAddress("[2001:db8::1]:587"), SocketAddress("[::1]:12345")},
        {"name", [](SocksProxy& p) { return p.open(HostPort("mail.example.org", 25), SocketAddress::ANY, 2.0); },
         bytes({5, 1, 0, 3, 16}) + "mail.example.org" + bytes({0, 25}), BOUND_V4, SocketAddress("0.0.0.0:25"),
         SocketAddress("10.1.2.3:8080")},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake reads the 3-byte greeting, answers method 0, reads exactly the request's
        // length, then replies with the destination's first line right behind it.
        FakeProxy fake({{3, NO_AUTH}, {c.request.size(), c.reply + "220 ready\r\n"}});
        SocksProxy proxy(DefaultSocketFactory::instance(), fake.address());
        SocketPtr socket = c.open(proxy);
        EXPECT_EQ(c.peer, socket->peerAddress());
        EXPECT_EQ(c.local, socket->localAddress());
        // The bytes right behind the reply belong to the destination.
        EXPECT_EQ("220 ready\r\n", receive(*socket, 11));
        sendAll(*socket, "QUIT");
        // Dropping the socket closes the connection and ends the fake's last receive before
        // received() joins.
        socket.reset();
        EXPECT_EQ(hex(GREETING + c.request + "QUIT"), hex(fake.received()));
    }
}

TEST(SocksProxyTest, UserNameAndPasswordAreOfferedAndSent)
{
    // The 14 credential bytes are 1 version + 1 length + 5 name + 1 length + 6 password, then the
    // 10-byte connect.
    FakeProxy fake({{4, bytes({5, 2})}, {14, bytes({1, 0})}, {10, BOUND_V4}});
    SocksProxy proxy(DefaultSocketFactory::instance(), fake.address());
    proxy.setAuthCredentials("alice", "secret");
    SocketPtr socket = proxy.open(SocketAddress("192.0.2.1:25"), SocketAddress::ANY, 2.0);
    socket.reset();
    EXPECT_EQ(hex(GREETING_AUTH + bytes({1, 5}) + "alice" + bytes({6}) + "secret" + CONNECT_192_0_2_1_25),
              hex(fake.received()));
}

TEST(SocksProxyTest, CredentialsOf256BytesAreRefusedAndTheOldOnesKept)
{
    SocksProxy proxy(DefaultSocketFactory::instance(), SocketAddress("127.0.0.1:1"));
    // 255 bytes is the longest accepted name or password, matching their one-byte length fields.
    EXPECT_NO_THROW(proxy.setAuthCredentials(std::string(255, 'u'), std::string(255, 'p')));
    proxy.setAuthCredentials("alice", "secret");
    EXPECT_EQ("Invalid SOCKS5 credentials",
              failureOf([&] { proxy.setAuthCredentials(std::string(256, 'u'), "x"); }));
    EXPECT_EQ("Invalid SOCKS5 credentials",
              failureOf([&] { proxy.setAuthCredentials("bob", std::string(256, 'p')); }));

    FakeProxy fake({{4, bytes({5, 2})}, {14, bytes({1, 1})}});
    SocksProxy second(DefaultSocketFactory::instance(), fake.address());
    second.setAuthCredentials("alice", "secret");
    // After the refused 256-byte name, the earlier credentials are still the ones sent, as the
    // recorded bytes show; the fake answers them with a failure status.
    EXPECT_THROW(second.setAuthCredentials(std::string(256, 'u'), "x"), io::IoException);
    EXPECT_EQ("SOCKS5 authorization failed",
              failureOf([&] { second.open(SocketAddress("192.0.2.1:25"), SocketAddress::ANY, 2.0); }));
    EXPECT_EQ(hex(GREETING_AUTH + bytes({1, 5}) + "alice" + bytes({6}) + "secret"), hex(fake.received()));
}

// ---------------------------------------------------------------------------
// Refusals and malformed answers: the text, and exactly what was sent before
// the client gave up.

struct FailureCase {
    const char* name;
    const char* user;
    const char* password;
    Script script;
    std::string text;
    std::string sent;
    bool hangUp;
};

TEST(SocksProxyTest, RefusalsAndMalformedRepliesGiveTheirTexts)
{
    // The credential exchange every password case expects to see sent.
    const std::string auth = bytes({1, 5}) + "alice" + bytes({6}) + "secret";
    // An empty user name offers no password method even with a password set. In connect replies
    // the second byte picks the text: 2 gives ruleset, 5 refused, 9 unknown. A bound address of
    // type 3, version 4 or a non-zero reserved byte is an invalid response, and an unexpected
    // method or failed login stops the client before the next message.
    const FailureCase cases[] = {
        {"auth version", "", "", {{3, bytes({4, 0})}}, "Invalid SOCKS5 auth response", GREETING, false},
        {"no method", "", "", {{3, bytes({5, 0xff})}}, "No acceptable SOCKS5 authentication method", GREETING, false},
        // The password must not go to a proxy that picks a method not offered.
        {"password not offered", "", "secret", {{3, bytes({5, 2})}},
         "No acceptable SOCKS5 authentication method", GREETING, false},
        {"method not offered", "alice", "secret", {{4, bytes({5, 1})}},
         "No acceptable SOCKS5 authentication method", GREETING_AUTH, false},
        {"bad password", "alice", "secret", {{4, bytes({5, 2})}, {14, bytes({1, 1})}},
         "SOCKS5 authorization failed", GREETING_AUTH + auth, false},
        {"auth reply version", "alice", "secret", {{4, bytes({5, 2})}, {14, bytes({5, 0})}},
         "SOCKS5 authorization failed", GREETING_AUTH + auth, false},
        {"rule refusal", "", "", {{3, NO_AUTH}, {10, bytes({5, 2, 0, 1})}},
         "SOCKS5 connect failed: Connection not allowed by ruleset", GREETING + CONNECT_192_0_2_1_25, false},
        {"connection refused", "", "", {{3, NO_AUTH}, {10, bytes({5, 5, 0, 1})}},
         "SOCKS5 connect failed: Connection refused", GREETING + CONNECT_192_0_2_1_25, false},
        {"unknown reply", "", "", {{3, NO_AUTH}, {10, bytes({5, 9, 0, 1})}},
         "SOCKS5 connect failed: Unknown error", GREETING + CONNECT_192_0_2_1_25, false},
        {"bound name", "", "", {{3, NO_AUTH}, {10, bytes({5, 0, 0, 3})}},
         "Invalid SOCKS5 connect response", GREETING + CONNECT_192_0_2_1_25, false},
        {"connect version", "", "", {{3, NO_AUTH}, {10, bytes({4, 0, 0, 1})}},
         "Invalid SOCKS5 connect response", GREETING + CONNECT_192_0_2_1_25, false},
        {"reserved byte", "", "", {{3, NO_AUTH}, {10, bytes({5, 0, 1, 1})}},
         "Invalid SOCKS5 connect response", GREETING + CONNECT_192_0_2_1_25, false},
        // The proxy hangs up in the middle of a reply.
        {"short method reply", "", "", {{3, bytes({5})}}, "Premature EOF", GREETING, true},
        {"short bound address", "", "", {{3, NO_AUTH}, {10, bytes({5, 0, 0, 1, 10, 1})}}, "Premature EOF",
         GREETING + CONNECT_192_0_2_1_25, true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProxy fake(c.script, c.hangUp);
        SocksProxy proxy(DefaultSocketFactory::instance(), fake.address());
        // Set on every case, even empty, so each case runs with its own credentials.
        proxy.setAuthCredentials(c.user, c.password);
        EXPECT_EQ(c.text, failureOf([&] { proxy.open(SocketAddress("192.0.2.1:25"), SocketAddress::ANY, 2.0); }));
        EXPECT_EQ(hex(c.sent), hex(fake.received()));
    }
}

TEST(SocksProxyTest, UnreachableProxyAndBadNamesFailBeforeTheExchange)
{
    // Nothing listens on the proxy's port, so the connect to the proxy itself fails. Its message
    // starts without the 5 and carries the system's text, matched only for "refused".
    SocksProxy proxy(DefaultSocketFactory::instance(), SocketAddress(IpAddress::LOCALHOST, closedPort()));
    const std::string text =
        failureOf([&] { proxy.open(SocketAddress("192.0.2.1:25"), SocketAddress::ANY, 2.0); });
    EXPECT_EQ(0u, text.find("SOCKS connect failed: ")) << text;
    EXPECT_NE(std::string::npos, text.find("refused")) << text;

    // An empty name, or one over 255 bytes, cannot fit the one-byte length and is refused before
    // any connection attempt.
    EXPECT_EQ("Invalid SOCKS5 destination",
              failureOf([&] { proxy.open(HostPort("", 25), SocketAddress::ANY, 2.0); }));
    EXPECT_EQ("Invalid SOCKS5 destination",
              failureOf([&] { proxy.open(HostPort(std::string(256, 'a'), 25), SocketAddress::ANY, 2.0); }));
}

TEST(SocksProxyTest, SilentProxyRunsIntoTheOpenTimeout)
{
    // Reads the greeting, then never answers until the client closes.
    FakeProxy fake({});
    SocksProxy proxy(DefaultSocketFactory::instance(), fake.address());
    const base::Timestamp start = base::Timestamp::now();
    try {
        // The 0.3 s open time-out covers the whole exchange: it must expire between 0.25 s and 2
        // s, having sent only the greeting.
        proxy.open(SocketAddress("192.0.2.1:25"), SocketAddress::ANY, 0.3);
        FAIL() << "opened";
    } catch (const OperationTimedOut&) {
    }
    const double took = base::Timestamp::now() - start;
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, 2.0);
    EXPECT_EQ(hex(GREETING), hex(fake.received()));
}

TEST(SocksProxyTest, ClonesAndPairsReportTheirOwnAddresses)
{
    FakeProxy fake({{3, NO_AUTH}, {10, BOUND_V4}});
    SocksProxy proxy(DefaultSocketFactory::instance(), fake.address());
    SocketPtr socket = proxy.open(SocketAddress("192.0.2.1:25"), SocketAddress::ANY, 2.0);
    // The clone reports the same destination and bound address and writes into the same
    // connection; both sockets must be released before the fake sees end of stream.
    SocketPtr clone = proxy.clone(socket);
    EXPECT_EQ(SocketAddress("192.0.2.1:25"), clone->peerAddress());
    EXPECT_EQ(SocketAddress("10.1.2.3:8080"), clone->localAddress());
    sendAll(*clone, "x");
    socket.reset();
    clone.reset();
    EXPECT_EQ(hex(GREETING + CONNECT_192_0_2_1_25 + "x"), hex(fake.received()));

    // socketpair gives a local pair whose ends report ANY, not proxy addresses, and carries data
    // between them.
    std::pair<SocketPtr, SocketPtr> pair = proxy.socketpair();
    EXPECT_EQ(SocketAddress::ANY, pair.first->peerAddress());
    EXPECT_EQ(SocketAddress::ANY, pair.second->localAddress());
    sendAll(*pair.first, "ping");
    EXPECT_EQ("ping", receive(*pair.second, 4));
}

// ---------------------------------------------------------------------------
// Against a real SOCKS5 server: microsocks on the loopback interface.

// One loopback connection that echoes what it receives until the client
// closes.
class EchoTarget {
public:
    // m_listener is declared before m_thread, so the address is ready before serve runs.
    explicit EchoTarget(const IpAddress& ip) : m_listener(listenOnLoopback(ip)), m_thread([this] { serve(); }) {}
    ~EchoTarget() { m_thread.join(); }

    SocketAddress address() const { return m_listener->localAddress(); }

private:
    void serve()
    {
        try {
            SocketPtr client = m_listener->accept(base::Timeout(PEER_TIMEOUT));
            char buffer[512];
            std::size_t n;
            // Echoes until recv returns 0 at the client's close.
            while ((n = client->recv(buffer, sizeof buffer, base::Timeout(PEER_TIMEOUT))) > 0)
                sendAll(*client, std::string(buffer, n));
        } catch (const std::exception&) {
            // The test that expected the echo reports it.
        }
    }

    ListenerPtr m_listener;
    std::thread m_thread;
};

// A microsocks process on 127.0.0.1 and a free port; stopped by the
// destructor, whatever the test did.
class Microsocks {
public:
    // Up to five starts, each on a fresh port; m_pid stays -1 when all fail, which running()
    // reports.
    Microsocks(const std::string& user, const std::string& password) : m_pid(-1)
    {
        for (int attempt = 0; attempt < 5 && m_pid < 0; ++attempt)
            start(user, password);
    }
    ~Microsocks() { stop(); }

    bool running() const { return m_pid > 0; }
    SocketAddress address() const { return m_address; }

private:
    void start(const std::string& user, const std::string& password)
    {
        // The port was free a moment ago but may be lost meanwhile, which the exit check below
        // detects.
        m_address = SocketAddress(IpAddress::LOCALHOST, closedPort());
        const std::string port = std::to_string(m_address.port());
        std::vector<std::string> args = {"microsocks", "-i", "127.0.0.1", "-p", port};
        if (!user.empty())
            args.insert(args.end(), {"-u", user, "-P", password});
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(&arg[0]);
        argv.push_back(nullptr);

        // The child's stdout and stderr go to /dev/null.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        const int rv = ::posix_spawnp(&pid, "microsocks", &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        // On a spawn failure, such as a program not found on PATH, m_pid stays -1 for the next
        // attempt.
        if (rv != 0)
            return;
        m_pid = pid;
        // Within PEER_TIMEOUT, checks that the child has not exited and then tries a TCP connect.
        // The probe connection is dropped at once, and a failed attempt retries after 20 ms.
        const base::Timestamp deadline = base::Timestamp::now() + base::Timeout(PEER_TIMEOUT);
        while (base::Timestamp::now() < deadline) {
            int status;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // It could not listen (the port was taken meanwhile).
                m_pid = -1;
                return;
            }
            try {
                DefaultSocketFactory::instance().open(m_address, SocketAddress::ANY, base::Timeout(1.0));
                return;
            } catch (const io::IoException&) {
                ::poll(nullptr, 0, 20);
            }
        }
        // Not reachable in time: the child is stopped and m_pid reset, so the constructor tries
        // again.
        stop();
    }

    void stop()
    {
        // Nothing to do when never started or already stopped. After SIGTERM, waitpid reaps the
        // child so none is left behind.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int status;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    pid_t m_pid;
    SocketAddress m_address;
};

// The address microsocks connects to for a name: the first that the
// resolver gives.
IpAddress firstAddressOf(const char* name)
{
    // AF_UNSPEC lets the resolver answer with IPv4 or IPv6. Only the first result is used, and
    // LOCALHOST is returned when resolution fails.
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &result) != 0 || result == nullptr)
        return IpAddress::LOCALHOST;
    IpAddress ip = IpAddress::LOCALHOST;
    // The 16 or 4 address bytes are copied into IpAddress before freeaddrinfo releases the list.
    if (result->ai_family == AF_INET6)
        ip = IpAddress(&reinterpret_cast<sockaddr_in6*>(result->ai_addr)->sin6_addr, 16);
    else if (result->ai_family == AF_INET)
        ip = IpAddress(&reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr, 4);
    ::freeaddrinfo(result);
    return ip;
}

void expectEcho(Socket& socket)
{
    sendAll(socket, "ping\r\n");
    // Six bytes out, and the same six must come back through the proxy from the echo target.
    EXPECT_EQ("ping\r\n", receive(socket, 6));
}

TEST(SocksProxyMicrosocksTest, ConnectsToIpv4Ipv6AndNamedDestinations)
{
    // Empty credentials start the server without authentication.
    Microsocks server("", "");
    ASSERT_TRUE(server.running()) << "microsocks could not be started (package microsocks)";
    SocksProxy proxy(DefaultSocketFactory::instance(), server.address());
    {
        EchoTarget target(IpAddress::LOCALHOST);
        SocketPtr socket = proxy.open(target.address(), SocketAddress::ANY, 5.0);
        EXPECT_EQ(target.address(), socket->peerAddress());
        expectEcho(*socket);
    }
    {
        EchoTarget target(IpAddress::LOCALHOST_V6);
        SocketPtr socket = proxy.open(target.address(), SocketAddress::ANY, 5.0);
        EXPECT_EQ(target.address(), socket->peerAddress());
        expectEcho(*socket);
    }
    {
        // The target must listen where the server will connect for "localhost", which must be a
        // loopback address.
        const IpAddress localhost = firstAddressOf("localhost");
        ASSERT_TRUE(localhost == IpAddress::LOCALHOST || localhost == IpAddress::LOCALHOST_V6)
            << localhost.toString();
        EchoTarget target(localhost);
        // The name goes to the proxy unresolved, with the echo target's port.
        SocketPtr socket = proxy.open(HostPort("localhost", target.address().port()), SocketAddress::ANY, 5.0);
        expectEcho(*socket);
    }
    // A closed port behind the proxy comes back as the server's refusal reply.
    EXPECT_EQ("SOCKS5 connect failed: Connection refused", failureOf([&] {
                  proxy.open(SocketAddress(IpAddress::LOCALHOST, closedPort()), SocketAddress::ANY, 5.0);
              }));
}

TEST(SocksProxyMicrosocksTest, UserNameAndPasswordAreChecked)
{
    Microsocks server("alice", "secret");
    ASSERT_TRUE(server.running()) << "microsocks could not be started (package microsocks)";
    SocksProxy proxy(DefaultSocketFactory::instance(), server.address());
    {
        EchoTarget target(IpAddress::LOCALHOST);
        proxy.setAuthCredentials("alice", "secret");
        SocketPtr socket = proxy.open(target.address(), SocketAddress::ANY, 5.0);
        expectEcho(*socket);
    }
    // nowhere is never reached: both failures below happen at login or method choice, before any
    // connect.
    const SocketAddress nowhere(IpAddress::LOCALHOST, closedPort());
    proxy.setAuthCredentials("alice", "wrong");
    EXPECT_EQ("SOCKS5 authorization failed",
              failureOf([&] { proxy.open(nowhere, SocketAddress::ANY, 5.0); }));
    // Without credentials only method 0 is offered, which an authenticating server refuses.
    proxy.setAuthCredentials("", "");
    EXPECT_EQ("No acceptable SOCKS5 authentication method",
              failureOf([&] { proxy.open(nowhere, SocketAddress::ANY, 5.0); }));
}

} // namespace
} // namespace net
} // namespace tamrix
