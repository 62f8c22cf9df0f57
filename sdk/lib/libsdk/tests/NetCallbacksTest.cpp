// The socket factory over a host's network callbacks, against a scripted
// table that records every call: the order of socketpair, the time-outs
// and addresses the host sees, how each outcome of a callback becomes a
// result or a failure, and the release of handles.
#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libsdk/CallbackSocketFactory.h"
#include "libsdk/CallbackWait.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace tamrix;

namespace {

// What the scripted callbacks return next, and what they were asked.
struct NetScript {
    // Each call's name and arguments, in call order. Handles are written in decimal, so 0x100
    // reads 256, 0x200 reads 512 and 0x300 reads 768.
    std::vector<std::string> calls;
    // The time-outs of the connect, read, write and accept calls, in call order.
    std::vector<std::uint64_t> timeouts;
    // Handle returned by connect. Setting it to null makes connect report no socket.
    void* result = reinterpret_cast<void*>(0x100);
    SvNetErrorCode error = SV_NET_OK;
    // Copied into the callback's message buffer when it is not null.
    const char* message = nullptr;
    // Byte count returned by both read and write.
    std::int64_t count = 0;
    sv_bool_t closed = 1;
    sv_bool_t located = 1;
    std::uint32_t ip = 0x7f000001;
    std::uint16_t port = 4000;
};

// The callbacks are captureless lambdas and cannot hold state, so they reach the running fixture's
// script through this pointer. The fixture sets it and clears it.
NetScript* g_netScript = nullptr;

// The listen callback has no error code, so it passes a null error pointer and only the message is
// written.
void scriptedAnswer(SvNetErrorCode* error, char* message)
{
    if (error != nullptr)
        *error = g_netScript->error;
    if (g_netScript->message != nullptr)
        std::strcpy(message, g_netScript->message);
}

std::string handleName(void* handle)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(handle));
}

const SvNetCallbacks_s SCRIPTED_NET = {
    [](uint32_t ip, uint16_t port, uint64_t timeout, SvNetErrorCode* error, char* message) -> void* {
        g_netScript->calls.push_back("connect " + std::to_string(ip) + " " + std::to_string(port));
        g_netScript->timeouts.push_back(timeout);
        scriptedAnswer(error, message);
        return g_netScript->result;
    },
    [](void* handle, char* message) -> sv_bool_t {
        g_netScript->calls.push_back("close " + handleName(handle));
        if (!g_netScript->closed && g_netScript->message != nullptr)
            std::strcpy(message, g_netScript->message);
        return g_netScript->closed;
    },
    [](void* handle, void*, uint64_t length, uint64_t timeout, SvNetErrorCode* error, char* message) -> int64_t {
        g_netScript->calls.push_back("read " + handleName(handle) + " " + std::to_string(length));
        g_netScript->timeouts.push_back(timeout);
        scriptedAnswer(error, message);
        return g_netScript->count;
    },
    [](void* handle, const void*, uint64_t length, uint64_t timeout, SvNetErrorCode* error,
       char* message) -> int64_t {
        g_netScript->calls.push_back("write " + handleName(handle) + " " + std::to_string(length));
        g_netScript->timeouts.push_back(timeout);
        scriptedAnswer(error, message);
        return g_netScript->count;
    },
    [](uint32_t ip, uint16_t port, uint32_t backlog, char* message) -> void* {
        g_netScript->calls.push_back("listen " + std::to_string(ip) + " " + std::to_string(port) + " " +
                                     std::to_string(backlog));
        scriptedAnswer(nullptr, message);
        // The listener handle is fixed at 0x200 (512), whatever the script says. The accepted
        // handle below is fixed at 0x300 (768).
        return reinterpret_cast<void*>(0x200);
    },
    [](void* listener, uint32_t* ip, uint16_t* port, uint64_t timeout, SvNetErrorCode* error,
       char* message) -> void* {
        g_netScript->calls.push_back("accept " + handleName(listener));
        g_netScript->timeouts.push_back(timeout);
        *ip = 0x0a000001;
        *port = 5555;
        scriptedAnswer(error, message);
        return reinterpret_cast<void*>(0x300);
    },
    [](void* listener, uint32_t* ip, uint16_t* port, SvNetErrorCode* error, char* message) -> sv_bool_t {
        g_netScript->calls.push_back("localaddress " + handleName(listener));
        *ip = g_netScript->ip;
        *port = g_netScript->port;
        scriptedAnswer(error, message);
        return g_netScript->located;
    },
};

class NetCallbacksTest : public ::testing::Test {
protected:
    // Set in the constructor body, after the members are built, and cleared again in the
    // destructor so that no later test sees a dead script.
    NetCallbacksTest() { g_netScript = &script; }
    ~NetCallbacksTest() override { g_netScript = nullptr; }

    base::SharedPtr<net::Socket> connected()
    {
        return factory.open(net::SocketAddress(net::IpAddress("192.0.2.1"), 55555));
    }

    NetScript script;
    // Construction asserts that each callback in the table is set (see EveryCallbackMustBeSet).
    sdk::CallbackSocketFactory factory{SCRIPTED_NET};
};

// Runs the action and returns the message of a debug::Exception, or "(no failure)" when nothing is
// thrown. Exceptions of other types propagate.
std::string failureText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const debug::Exception& e) {
        return e.message();
    }
    return "(no failure)";
}

} // namespace

TEST_F(NetCallbacksTest, SocketPairListensConnectsAcceptsAndClosesTheListener)
{
    // The port that localaddress reports, which the factory then connects to.
    script.port = 40000;
    auto pair = factory.socketpair();
    const std::vector<std::string> expected = {
        "listen 2130706433 0 32", "localaddress 512", "connect 2130706433 40000", "accept 512", "close 512"};
    EXPECT_EQ(expected, script.calls);
    // The connect and the accept each get 60000 ms, with no time-out for the read or write
    // callbacks.
    EXPECT_EQ((std::vector<std::uint64_t>{60000, 60000}), script.timeouts);
    // The accepted end: the peer accept reported, the listener's address.
    EXPECT_EQ(net::SocketAddress(net::IpAddress("10.0.0.1"), 5555), pair.second->peerAddress());
    EXPECT_EQ(net::SocketAddress(net::IpAddress::LOCALHOST, 40000), pair.second->localAddress());
    EXPECT_EQ(net::SocketAddress(net::IpAddress::LOCALHOST, 40000), pair.first->peerAddress());
    script.calls.clear();
    pair.first.reset();
    pair.second.reset();
    // The connected end (handle 256) and the accepted end (768) are each closed once, in the order
    // in which they are released.
    EXPECT_EQ((std::vector<std::string>{"close 256", "close 768"}), script.calls);
}

TEST_F(NetCallbacksTest, TimeOutsReachTheHostInMilliseconds)
{
    base::SharedPtr<net::Socket> socket = connected();
    char buffer[16];
    script.count = 3;
    script.timeouts.clear();
    // 1.5 seconds reaches the host as 1500 ms.
    EXPECT_EQ(3u, socket->recv(buffer, sizeof buffer, base::Timeout(1.5)));
    // A send without a time-out passes the largest uint64 value.
    EXPECT_EQ(3u, socket->send(buffer, sizeof buffer));
    // 0.0009 seconds is 0.9 ms and is truncated to 0.
    EXPECT_EQ(3u, socket->recv(buffer, sizeof buffer, base::Timeout(0.0009)));
    EXPECT_EQ((std::vector<std::uint64_t>{1500, std::numeric_limits<std::uint64_t>::max(), 0}), script.timeouts);
    EXPECT_EQ(2048u, socket->blockSize());
}

TEST_F(NetCallbacksTest, OutcomesOfReadAndWrite)
{
    base::SharedPtr<net::Socket> socket = connected();
    char buffer[16];
    struct Case {
        std::int64_t count;
        SvNetErrorCode error;
        const char* message;
        std::string expected;
    };
    // Each case runs once for recv and once for send. A timed-out code raises OperationTimedOut,
    // whose message adds "Operation timed out" after the host's text. A failed code raises
    // IoException with the host's text alone. Once a code is set, the count is ignored. A count of
    // -1 with no code fails with an empty message. 17 bytes reported for a 16-byte buffer also
    // fails.
    const std::vector<Case> cases = {
        {0, SV_NET_OK, nullptr, "0"},
        {16, SV_NET_OK, nullptr, "16"},
        {5, SV_NET_TIMED_OUT, "slow host", "timed out: slow host: Operation timed out"},
        {5, SV_NET_FAILED, "host said no", "failed: host said no"},
        {-1, SV_NET_OK, nullptr, "failed: "},
        {17, SV_NET_OK, nullptr, "failed: The network callback reported more bytes than it was given room for"},
    };
    for (const Case& c : cases) {
        for (bool reading : {true, false}) {
            script.count = c.count;
            script.error = c.error;
            script.message = c.message;
            std::string outcome;
            try {
                outcome = std::to_string(reading ? socket->recv(buffer, sizeof buffer)
                                                 : socket->send(buffer, sizeof buffer));
            } catch (const net::OperationTimedOut& e) {
                outcome = "timed out: " + e.message();
            } catch (const io::IoException& e) {
                outcome = "failed: " + e.message();
            }
            EXPECT_EQ(c.expected, outcome) << c.count << " " << c.error << " " << reading;
        }
    }
}

TEST_F(NetCallbacksTest, FailedConnectsAndAccepts)
{
    script.error = SV_NET_TIMED_OUT;
    script.message = "no answer";
    // The connect call returned a non-null handle together with the error, and that handle (256)
    // is closed before the throw.
    EXPECT_THROW(connected(), net::OperationTimedOut);
    // The handle that came with the failure is closed.
    EXPECT_EQ((std::vector<std::string>{"connect 3221225985 55555", "close 256"}), script.calls);

    script.error = SV_NET_FAILED;
    // With the failed code, the message is exactly the host's text.
    EXPECT_EQ("no answer", failureText([&] { connected(); }));
    script.error = SV_NET_OK;
    script.result = nullptr;
    script.message = nullptr;
    // A null handle with no code and no message fails with an empty text.
    EXPECT_EQ("", failureText([&] { connected(); }));

    script.calls.clear();
    base::SharedPtr<net::Listener> listener = factory.listen(net::IpAddress::LOCALHOST, 0);
    script.error = SV_NET_TIMED_OUT;
    EXPECT_THROW(listener->accept(base::Timeout(2.0)), net::OperationTimedOut);
    script.error = SV_NET_FAILED;
    EXPECT_THROW(listener->accept(), io::IoException);
    // Each failed accept closes the 0x300 handle it was given, before the exception leaves.
    EXPECT_EQ((std::vector<std::string>{"listen 2130706433 0 32", "localaddress 512", "accept 512", "close 768",
                                        "accept 512", "close 768"}),
              script.calls);
}

TEST_F(NetCallbacksTest, UndefinedErrorCodeIsAFailure)
{
    // 3 is not one of the codes the other tests use. The test expects it to be handled like a
    // failure that carries the host's message, for reads, writes, connects and accepts alike.
    const SvNetErrorCode undefined = static_cast<SvNetErrorCode>(3);
    base::SharedPtr<net::Socket> socket = connected();
    char buffer[16];
    script.count = 5;
    script.error = undefined;
    script.message = "odd host";
    EXPECT_EQ("odd host", failureText([&] { socket->recv(buffer, sizeof buffer); }));
    EXPECT_EQ("odd host", failureText([&] { socket->send(buffer, sizeof buffer); }));

    // The handle that came with the code is closed once and no socket is
    // left over it.
    script.calls.clear();
    EXPECT_EQ("odd host", failureText([&] { connected(); }));
    EXPECT_EQ((std::vector<std::string>{"connect 3221225985 55555", "close 256"}), script.calls);

    base::SharedPtr<net::Listener> listener = factory.listen(net::IpAddress::LOCALHOST, 0);
    script.calls.clear();
    EXPECT_EQ("odd host", failureText([&] { listener->accept(); }));
    EXPECT_EQ((std::vector<std::string>{"accept 512", "close 768"}), script.calls);
}

TEST_F(NetCallbacksTest, ListenerWithoutAddressIsClosed)
{
    script.located = 0;
    script.message = "no address";
    // When localaddress fails, the listener handle is closed, and the failure carries the host's
    // message.
    EXPECT_EQ("no address", failureText([&] { factory.listen(net::IpAddress::LOCALHOST, 0); }));
    EXPECT_EQ((std::vector<std::string>{"listen 2130706433 0 32", "localaddress 512", "close 512"}), script.calls);
}

TEST_F(NetCallbacksTest, CloseFailureRaisesOnResetOnly)
{
    base::SharedPtr<net::Socket> socket = connected();
    script.closed = 0;
    script.message = "close refused";
    // The close failure is raised from reset, yet the pointer is empty afterwards.
    EXPECT_EQ("close refused", failureText([&] { socket.reset(); }));
    EXPECT_TRUE(socket.empty());
    {
        // Destroyed at the end of this scope while close still fails, and the test sees no
        // exception from it.
        base::SharedPtr<net::Socket> dropped = connected();
    }
    // The socket reset above and this one are each closed once, both as handle 256.
    EXPECT_EQ(2u, std::count(script.calls.begin(), script.calls.end(), "close 256"));
}

TEST_F(NetCallbacksTest, Ipv6FailsBeforeAnyCallback)
{
    EXPECT_EQ("Not an IP4 address",
              failureText([&] { factory.open(net::SocketAddress(net::IpAddress("::1"), 25)); }));
    EXPECT_EQ("Not an IP4 address", failureText([&] { factory.listen(net::IpAddress("::1"), 25); }));
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(NetCallbacksTest, NotImplementedOperations)
{
    base::SharedPtr<net::Socket> socket = connected();
    base::SharedPtr<net::Listener> listener = factory.listen(net::IpAddress::LOCALHOST, 0);
    // Each operation the callback sockets lack throws a debug::Exception with these texts.
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"CallbackSocketFactory::clone() is not implemented", [&] { factory.clone(socket); }},
        {"CallbackSocketFactory::clone() is not implemented",
         [&] { factory.listenerFactory().clone(listener); }},
        {"CallbackSocket::shutdown() is not implemented", [&] { socket->shutdown(net::IoFlags(net::IO_READ)); }},
        {"CallbackSocket::handle() is not implemented", [&] { net::Waitable::getHandle(*socket); }},
        {"CallbackListener::handle() is not implemented", [&] { net::Waitable::getHandle(*listener); }},
        {"CallbackWait::wait() is not implemented", [&] { socket->wait(net::IoFlags(net::IO_READ)); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.first, failureText(c.second));
}

TEST(NetCallbacksTableTest, EveryCallbackMustBeSet)
{
    SvNetCallbacks_s table = SCRIPTED_NET;
    // Removing any one callback, localaddress here, makes the factory's constructor fail an
    // assertion.
    table.localaddress = nullptr;
    EXPECT_EQ("Assertion 'm_interface.localaddress != 0' failed",
              failureText([&] { sdk::CallbackSocketFactory factory(table); }));
}
