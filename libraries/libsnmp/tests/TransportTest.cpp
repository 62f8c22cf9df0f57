/*
 * Runs a real engine on loopback and talks to it through raw POSIX sockets, so the UDP and TCP
 * transports are tested end to end. getRequest encodes a request and decodeReply decodes an
 * answer. UdpClient follows each request with a probe to tell a dropped request from a slow one,
 * and TcpClient rebuilds framed messages from a byte stream. Each test registers the test MIB in
 * an engine, listens on a port the system picks and serves it from an AgentRunner thread until
 * stopped.
 */
#include "libsnmp/engine/Engine.h"
#include "libsnmp/tcp/ServerConfig.h"
#include "libsnmp/udp/ServerConfig.h"

#include "AgentRunner.h"
#include "TestMib.h"

#include "libdebug/tests/MessageOf.h"
#include "libsnmp/data/Message.h"
#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"

#include <gtest/gtest.h>

#include <thread>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tamrix {
namespace snmp {
namespace {

using test::Bytes;

// Port 0 lets the system choose a free port, and listen returns the one actually bound.
const net::SocketAddress LOOPBACK(net::IpAddress::LOCALHOST, 0);

Bytes getRequest(const std::string& community, int32_t requestId, const data::VariableList& variables,
                 data::PduType type = data::PDU_GET, data::Version version = data::VERSION_2C)
{
    data::Message message;
    message.version = version;
    message.community = community;
    message.data.pdu.type = type;
    message.data.pdu.requestId = requestId;
    message.data.pdu.variables = variables;
    // In SNMP the error-index slot of a GetBulk carries max-repetitions, so every bulk request
    // here asks for 10.
    if (type == data::PDU_GET_BULK)
        message.data.pdu.errorIndex = 10;
    // A version-3 message needs a header to be encodable. The tests expect the agent to refuse it
    // anyway.
    if (version == data::VERSION_3) {
        message.header.id = 1;
        message.header.maxSize = 65507;
        message.header.securityModel = data::SECURITY_MODEL_USM;
    }
    Bytes bytes;
    data::encode(message, bytes);
    return bytes;
}

data::Message decodeReply(const Bytes& bytes)
{
    data::Message message;
    data::decode(bytes, message);
    return message;
}

sockaddr_in inet(const net::SocketAddress& address)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(address.port());
    // Copies only the first four bytes of the IP, which is enough for the IPv4 loopback used here.
    std::memcpy(&sa.sin_addr, address.ip().data(), 4);
    return sa;
}

// Waits at most seconds for the descriptor to become readable.
bool readable(int fd, double seconds)
{
    pollfd p{fd, POLLIN, 0};
    // poll returns 1 when the single descriptor is ready, 0 on time-out and -1 on error, and both
    // of the latter give false. For example, 2.5 seconds becomes 2500 milliseconds.
    return ::poll(&p, 1, static_cast<int>(seconds * 1000)) == 1;
}

class UdpClient {
public:
    explicit UdpClient(const net::SocketAddress& agent) : m_fd(::socket(AF_INET, SOCK_DGRAM, 0)), m_agent(inet(agent)) {}
    ~UdpClient() { ::close(m_fd); }

    // The reply, or nothing after the time-out.
    bool ask(const Bytes& request, Bytes& reply, double timeout = 5.0)
    {
        ::sendto(m_fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&m_agent), sizeof(m_agent));
        if (!readable(m_fd, timeout))
            return false;
        // 70000 bytes is more than the largest UDP payload, so a reply is never cut.
        reply.resize(70000);
        const ssize_t n = ::recv(m_fd, reply.data(), reply.size(), 0);
        // On a receive error the reply is emptied and false is returned.
        reply.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return n >= 0;
    }

    // True when the agent answered nothing to request: the agent serves one
    // datagram after the other, so the first reply after it must be the
    // one to a good request sent next.
    bool dropped(const Bytes& request, int32_t probeId)
    {
        ::sendto(m_fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&m_agent), sizeof(m_agent));
        Bytes reply;
        // ask returns the first datagram that comes back, whichever request it answers.
        if (!ask(getRequest("public", probeId, test::nulls({"1.3.6.1.2.1.1.5.0"})), reply))
            return false;
        data::Message message;
        try {
            data::decode(reply, message);
        } catch (const std::exception&) {
            // An undecodable reply cannot be the probe's answer, so the request counts as
            // answered.
            return false;
        }
        return message.data.pdu.requestId == probeId;
    }

private:
    int m_fd;
    sockaddr_in m_agent;
};

// The size of the first whole message of bytes; 0 while it is incomplete.
std::size_t messageSize(const Bytes& bytes)
{
    try {
        // Any exception from framedSize is also treated as a message not yet complete.
        const std::size_t size = data::framedSize(bytes);
        return size <= bytes.size() ? size : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

class TcpClient {
public:
    explicit TcpClient(const net::SocketAddress& agent, int receiveBuffer = 0) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // A small receive buffer (0 keeps the system default) lets a test make the agent's sends
        // block.
        if (receiveBuffer)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        const sockaddr_in sa = inet(agent);
        // A successful connect does not mean the agent accepted the connection. Under a connection
        // limit it can still sit in the listen queue.
        connected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) == 0;
    }
    ~TcpClient() { ::close(m_fd); }

    // MSG_NOSIGNAL stops a send to a connection the agent closed from raising SIGPIPE. The result
    // of the send is ignored.
    void send(const Bytes& bytes) { ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // One whole message, or false when the connection ended or nothing came
    // within the time-out.
    bool receive(data::Message& message, double timeout = 5.0)
    {
        for (;;) {
            const std::size_t size = messageSize(m_rest);
            // Bytes of a following message stay in m_rest for the next call, so back-to-back
            // replies read by one recv are not lost.
            if (size) {
                message = decodeReply(Bytes(m_rest.begin(), m_rest.begin() + static_cast<long>(size)));
                m_rest.erase(m_rest.begin(), m_rest.begin() + static_cast<long>(size));
                return true;
            }
            // Each wait gets the whole time-out again, so a message that arrives in pieces can
            // take longer than timeout in total.
            if (!readable(m_fd, timeout))
                return false;
            unsigned char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
            // 0 is an orderly close and a negative value is an error. Either ends the call without
            // a message.
            if (n <= 0)
                return false;
            m_rest.insert(m_rest.end(), buffer, buffer + n);
        }
    }

    // True when the agent closed the connection within the time-out.
    bool closedByPeer(double timeout = 5.0)
    {
        if (!readable(m_fd, timeout))
            return false;
        unsigned char buffer[16];
        // Data read instead of an end of stream counts as not closed.
        return ::recv(m_fd, buffer, sizeof(buffer), 0) <= 0;
    }

    // Set by the constructor from the result of connect.
    bool connected = false;

private:
    int m_fd;
    Bytes m_rest;
};

data::VariableList sysName() { return test::nulls({"1.3.6.1.2.1.1.5.0"}); }

std::string textOf(const data::Message& reply, std::size_t i = 0)
{
    // Throws if variable i is missing or does not hold an octet string, which fails the test.
    const data::OctetString& octets = reply.data.pdu.variables.at(i).second.get<data::OctetString>();
    return std::string(octets.begin(), octets.end());
}

Bytes withPdu(data::Version version, data::PduType type, int32_t requestId)
{
    return getRequest("public", requestId, sysName(), type, version);
}

TEST(UdpTransportTest, AnswersRequestsAndNothingElse)
{
    test::TestMib mib;
    udp::ServerConfig config;
    config.community = "public";
    engine::Engine engine(config);
    mib.registerIn(engine);
    const net::SocketAddress address = engine.listen(LOOPBACK);
    EXPECT_NE(address.port(), 0);
    test::AgentRunner runner(engine);
    UdpClient client(address);

    Bytes reply;
    // The test MIB answers sysName with gateway.
    ASSERT_TRUE(client.ask(getRequest("public", 9, sysName()), reply));
    data::Message answer = decodeReply(reply);
    EXPECT_EQ(answer.data.pdu.requestId, 9);
    EXPECT_EQ(textOf(answer), "gateway");

    // Not even an empty datagram goes back: it would reach a sender that
    // answers everything as one more datagram to answer.
    Bytes trailing = getRequest("public", 10, sysName());
    // One extra byte after the encoded message makes the datagram longer than its outer length.
    trailing.push_back(0);
    const Bytes refused[] = {
        test::bytes("01 02 03 04"),
        Bytes(),
        getRequest("Public", 10, sysName()),
        getRequest("public", 11, sysName(), data::PDU_GET, data::VERSION_3),
        test::bytes("30 84 FF FF FF FF 02 01 01"),
        // Replies and notifications, which would set two agents answering
        // each other for ever.
        withPdu(data::VERSION_2C, data::PDU_RESPONSE, 12),
        withPdu(data::VERSION_2C, data::PDU_REPORT, 12),
        withPdu(data::VERSION_2C, data::PDU_INFORM, 12),
        withPdu(data::VERSION_2C, data::PDU_TRAP_V2, 12),
        withPdu(data::VERSION_1, data::PDU_RESPONSE, 12),
        // SNMPv1 has no GetBulk.
        withPdu(data::VERSION_1, data::PDU_GET_BULK, 12),
        // The outer length must match the datagram.
        trailing,
    };
    // Each refused datagram gets a fresh probe id, so an answer to an earlier probe cannot pass
    // for the current one.
    int32_t probe = 100;
    for (const Bytes& request : refused)
        EXPECT_TRUE(client.dropped(request, ++probe)) << test::hex(request);

    // A request of exactly the datagram limit is read whole; one byte more
    // is cut and fails.
    data::VariableList padded = {{data::toObjectId("1.3.6.1.2.1.1.5.0"), test::octets("")}};
    // base is the request size with an empty value. The first pad guesses the string length for a
    // 4096-byte request, keeping 10 bytes for the length fields that grow with the value.
    const std::size_t base = getRequest("public", 12, padded).size();
    std::size_t pad = 4096 - base - 10; // the five lengths grow
    padded[0].second = test::octets(std::string(pad, 'p'));
    // The second pass corrects the guess by what is left: if the first padded request came out at
    // 4090 bytes, pad grows by 6.
    pad += 4096 - getRequest("public", 12, padded).size();
    padded[0].second = test::octets(std::string(pad, 'p'));
    const Bytes exact = getRequest("public", 12, padded);
    ASSERT_EQ(exact.size(), 4096u);
    ASSERT_TRUE(client.ask(exact, reply));
    EXPECT_EQ(decodeReply(reply).data.pdu.requestId, 12);
    padded[0].second = test::octets(std::string(pad + 1, 'p'));
    // One more byte of value must add exactly one byte to the request, which this assertion
    // checks, because no length field grows here.
    ASSERT_EQ(getRequest("public", 13, padded).size(), 4097u);
    // The probe id 14 differs from the request's 13, so only a dropped request passes.
    EXPECT_TRUE(client.dropped(getRequest("public", 13, padded), 14));

    // Version-1 requests are still answered.
    ASSERT_TRUE(client.ask(withPdu(data::VERSION_1, data::PDU_GET, 15), reply));
    answer = decodeReply(reply);
    EXPECT_EQ(answer.version, data::VERSION_1);
    EXPECT_EQ(answer.data.pdu.requestId, 15);
    EXPECT_EQ(textOf(answer), "gateway");
    EXPECT_LT(runner.stop(), 5.0);
}

TEST(UdpTransportTest, TakeOverKeepsThePortAnswering)
{
    test::TestMib oldMib;
    test::TestMib newMib;
    // Only the new MIB answers sysName with "new", so each reply shows which engine served it.
    newMib.sysName = base::make_shared<test::TestScalar>("sysName", test::octets("new"), newMib.journal);
    udp::ServerConfig config;
    config.community = "public";
    engine::Engine oldEngine(config);
    oldMib.registerIn(oldEngine);
    engine::Engine newEngine(config);
    newMib.registerIn(newEngine);
    const net::SocketAddress address = oldEngine.listen(LOOPBACK);
    // The new engine shares the old one's bound socket before either runs, so both receive from
    // the same port.
    newEngine.takeover(oldEngine);

    test::AgentRunner oldRunner(oldEngine);
    test::AgentRunner newRunner(newEngine);
    UdpClient client(address);
    Bytes reply;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(client.ask(getRequest("public", i, sysName()), reply));
        const std::string name = textOf(decodeReply(reply));
        // While both engines run, either may take any given datagram.
        EXPECT_TRUE(name == "gateway" || name == "new") << name;
    }
    EXPECT_LT(oldRunner.stop(), 5.0);
    // With the old runner stopped, every reply must come from the new engine, and each request
    // still gets one.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(client.ask(getRequest("public", i, sysName()), reply));
        EXPECT_EQ(textOf(decodeReply(reply)), "new");
    }
}

TEST(UdpTransportTest, LifecycleMistakes)
{
    udp::ServerConfig config;
    engine::Engine engine(config);
    engine.listen(LOOPBACK);
    // A second listen on the same engine is an assertion failure. assertionOf returns "no
    // assertion" when none fired.
    EXPECT_NE(debug::test::assertionOf([&] { engine.listen(LOOPBACK); }), "no assertion");

    // A shutdown before run makes run return at its first loop test.
    engine.shutdown();
    engine.run();
    EXPECT_NE(debug::test::assertionOf([&] { engine.run(); }), "no assertion"); // no socket any more

    tcp::ServerConfig tcpConfig;
    engine::Engine tcpEngine(tcpConfig);
    engine::Engine udpEngine(config);
    // Taking over from an engine of the other transport is an assertion failure.
    EXPECT_NE(debug::test::assertionOf([&] { udpEngine.takeover(tcpEngine); }), "no assertion");
}

class TcpTransportTest : public ::testing::Test {
protected:
    // The defaults give the usual connection limit, a 60-second idle time-out and a 10-second send
    // time-out. Tests lower or raise them to provoke each case.
    void start(uint32_t maxConnections = tcp::ServerConfig::DEFAULT_MAX_CONNECTIONS, double idle = 60.0,
               double send = 10.0)
    {
        tcp::ServerConfig config;
        config.community = "public";
        config.server.maxConnections = maxConnections;
        config.idleTimeout = base::Timeout(idle);
        config.sendTimeout = base::Timeout(send);
        engine = base::make_unique<engine::Engine>(config);
        mib.registerIn(*engine);
        // A 60000-byte scalar makes replies large enough to fill socket buffers.
        big = base::make_shared<test::TestScalar>("big", test::octets(std::string(60000, 'b')), mib.journal);
        engine->add(data::toObjectId(test::TestMib::base(), 8), big);
        address = engine->listen(LOOPBACK);
        runner = base::make_unique<test::AgentRunner>(*engine);
    }

    // Stopping the runner first ends the agent thread before the engine and MIB it uses are
    // destroyed.
    void TearDown() override { runner.reset(); }

    test::TestMib mib;
    base::SharedPtr<test::TestScalar> big;
    base::UniquePtr<engine::Engine> engine;
    base::UniquePtr<test::AgentRunner> runner;
    net::SocketAddress address;
};

TEST_F(TcpTransportTest, BackToBackRequestsAnsweredInOrder)
{
    start();
    TcpClient client(address);
    ASSERT_TRUE(client.connected);
    Bytes both = getRequest("public", 1, sysName());
    const Bytes second = getRequest("public", 2, test::nulls({"1.3.6.1.2.1.1.1.0"}));
    // Both requests go out in one send, so the agent may read them together and must split them by
    // their framing.
    both.insert(both.end(), second.begin(), second.end());
    client.send(both);
    data::Message reply;
    ASSERT_TRUE(client.receive(reply));
    EXPECT_EQ(reply.data.pdu.requestId, 1);
    EXPECT_EQ(textOf(reply), "gateway");
    ASSERT_TRUE(client.receive(reply));
    EXPECT_EQ(reply.data.pdu.requestId, 2);
    EXPECT_EQ(textOf(reply), "Sorvane test agent");
}

TEST_F(TcpTransportTest, RefusedRequestsEndOnlyTheirConnection)
{
    start();
    TcpClient good(address);
    // Each refused input goes on its own connection, which the agent must close. The good
    // connection, opened first, must keep working.
    const Bytes refused[] = {
        getRequest("private", 1, sysName()),
        getRequest("public", 1, sysName(), data::PDU_GET, data::VERSION_3),
        test::bytes("02 01 00"),
        withPdu(data::VERSION_2C, data::PDU_REPORT, 1),
        withPdu(data::VERSION_1, data::PDU_GET_BULK, 1),
        // Longer than 65535 bytes: refused after the outer length.
        test::bytes("30 83 01 00 00 02 01 01"),
    };
    for (const Bytes& request : refused) {
        TcpClient bad(address);
        bad.send(request);
        EXPECT_TRUE(bad.closedByPeer()) << test::hex(request);
    }
    good.send(getRequest("public", 3, sysName()));
    data::Message reply;
    ASSERT_TRUE(good.receive(reply));
    EXPECT_EQ(reply.data.pdu.requestId, 3);
}

TEST_F(TcpTransportTest, IdleConnectionsAreClosedAndTheLimitHolds)
{
    // This allows at most one connection and closes connections that stay idle for one second.
    start(1, 1.0);
    TcpClient idle(address);
    TcpClient waiting(address);
    ASSERT_TRUE(waiting.connected); // in the listen queue
    waiting.send(getRequest("public", 5, sysName()));
    data::Message reply;
    // No reply comes within half a second, because idle holds the only connection slot.
    EXPECT_FALSE(waiting.receive(reply, 0.5)); // the one connection allowed is the idle one
    EXPECT_TRUE(idle.closedByPeer(10.0));
    // Once the idle time-out closes idle, the slot is free and the queued request of waiting is
    // served.
    ASSERT_TRUE(waiting.receive(reply, 10.0));
    EXPECT_EQ(reply.data.pdu.requestId, 5);
}

// A manager that connected just before the agent stopped (its successor
// already listening on the same socket) still gets its answer; an idle
// connection is closed soon after.
TEST_F(TcpTransportTest, ShutdownStillAnswersARequestThatFollowsAtOnce)
{
    start();
    TcpClient late(address);
    ASSERT_TRUE(late.connected);
    TcpClient idle(address);
    ASSERT_TRUE(idle.connected);
    ::usleep(200 * 1000); // both accepted and waiting for a request
    // stop runs on its own thread so the request can be sent while stopping is under way.
    std::thread stopper([this] { runner->stop(); });
    ::usleep(100 * 1000);
    late.send(getRequest("public", 9, sysName()));
    data::Message reply;
    ASSERT_TRUE(late.receive(reply, 10.0));
    EXPECT_EQ(reply.data.pdu.requestId, 9);
    EXPECT_EQ(textOf(reply), "gateway");
    // idle sent nothing, so the stopping agent closes it well before its 60-second idle time-out.
    EXPECT_TRUE(idle.closedByPeer(10.0));
    stopper.join();
}

TEST_F(TcpTransportTest, ShutdownEndsAConnectionThatStoppedReading)
{
    // Idle and send time-outs of 600 seconds leave only shutdown to end the stuck connection.
    start(tcp::ServerConfig::DEFAULT_MAX_CONNECTIONS, 600.0, 600.0);
    TcpClient reader(address, 4096);
    // Responses of 60 kB each that nobody reads fill both socket buffers.
    Bytes requests;
    // 400 requests for the 60000-byte scalar ask for about 24,000,000 bytes of replies, far more
    // than both buffers hold.
    for (int i = 0; i < 400; ++i) {
        const Bytes one = getRequest("public", i, test::nulls({"1.3.6.1.4.1.99999.8.0"}));
        requests.insert(requests.end(), one.begin(), one.end());
    }
    reader.send(requests);
    ::usleep(500 * 1000);
    // stop must return within five seconds even though the agent holds replies it cannot send.
    EXPECT_LT(runner->stop(), 5.0);
}

} // namespace
} // namespace snmp
} // namespace tamrix
