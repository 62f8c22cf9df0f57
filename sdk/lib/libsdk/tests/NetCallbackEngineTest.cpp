// An engine whose connections all go through a host's network callbacks,
// here a small table over POSIX sockets, against the fake
// classification-database server.
#include "SdkTestSupport.h"

#include "libengine/Engine.h"
#include "libsvproto/NocRequest.h"
#include "libsvproto/NocResponse.h"
#include "libsvproto/SvdbClientPool.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tamrix;
using tamrix::sdk_test::usableConfig;
using tamrix::svproto::test::FakeSvdbServer;
using tamrix::svproto::test::TestKeys;

namespace {

// Counts each call of the connect callback, failed ones included. The test zeroes it just before
// the engine is created, so it counts only the engine's own connections.
std::atomic<int> g_posixConnects{0};
// Handles given out minus handles closed. It must be back at zero once the engine is destroyed,
// which shows that each handle the engine opened was also closed through the table.
std::atomic<int> g_posixOpen{0};

int descriptorOf(void* handle)
{
    // Undoes handleOf, so handle 1 gives descriptor 0.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)) - 1;
}

void* handleOf(int fd)
{
    ++g_posixOpen;
    // Adding one keeps descriptor 0 from becoming a null handle. The connect, listen and accept
    // callbacks return null to signal failure, so descriptor 0 is handed out as handle 1.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1);
}

// False with error and message set when the descriptor is not ready in time.
bool posixReady(int fd, short events, uint64_t timeout, SvNetErrorCode* error, char* message)
{
    pollfd entry = {fd, events, 0};
    // poll takes an int of milliseconds, so longer waits are capped at 600000 ms. An unbounded
    // wait passed as the largest uint64 value becomes 600000 instead of an overflowed int.
    const int milliseconds = timeout > 600000 ? 600000 : static_cast<int>(timeout);
    const int n = ::poll(&entry, 1, milliseconds);
    // A positive count means the one descriptor is ready. Zero means the time ran out and picks
    // the timed-out code. A negative count is a poll error and picks the failed code.
    if (n > 0)
        return true;
    *error = n == 0 ? SV_NET_TIMED_OUT : SV_NET_FAILED;
    std::strcpy(message, n == 0 ? "poll timed out" : "poll failed");
    return false;
}

sockaddr_in ipv4(uint32_t ip, uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(port);
    return address;
}

// Callbacks in the order of the table's fields: connect, close, read, write, listen, accept and
// local address. The last three serve listening sockets.
const SvNetCallbacks_s POSIX_NET = {
    [](uint32_t ip, uint16_t port, uint64_t, SvNetErrorCode* error, char* message) -> void* {
        ++g_posixConnects;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = ipv4(ip, port);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            *error = SV_NET_FAILED;
            // On failure the descriptor is closed here and null is returned, so no handle is
            // counted in g_posixOpen.
            std::strcpy(message, std::strerror(errno));
            ::close(fd);
            return nullptr;
        }
        return handleOf(fd);
    },
    [](void* handle, char*) -> sv_bool_t {
        // The count drops before the close, so a failed close still counts the handle as released.
        --g_posixOpen;
        return ::close(descriptorOf(handle)) == 0;
    },
    [](void* handle, void* buffer, uint64_t length, uint64_t timeout, SvNetErrorCode* error,
       char* message) -> int64_t {
        // Waiting for readability first lets the host's time-out bound the call. recv then returns
        // the byte count, which is 0 at the end of the stream.
        if (!posixReady(descriptorOf(handle), POLLIN, timeout, error, message))
            return -1;
        return ::recv(descriptorOf(handle), buffer, length, 0);
    },
    [](void* handle, const void* buffer, uint64_t length, uint64_t timeout, SvNetErrorCode* error,
       char* message) -> int64_t {
        if (!posixReady(descriptorOf(handle), POLLOUT, timeout, error, message))
            return -1;
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE in the test process.
        return ::send(descriptorOf(handle), buffer, length, MSG_NOSIGNAL);
    },
    [](uint32_t ip, uint16_t port, uint32_t backlog, char*) -> void* {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = ipv4(ip, port);
        // For the host, binding and listening are one step. If either fails, the descriptor is
        // closed and null is returned.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, static_cast<int>(backlog)) != 0) {
            ::close(fd);
            return nullptr;
        }
        return handleOf(fd);
    },
    [](void* listener, uint32_t* ip, uint16_t* port, uint64_t timeout, SvNetErrorCode* error,
       char* message) -> void* {
        if (!posixReady(descriptorOf(listener), POLLIN, timeout, error, message))
            return nullptr;
        sockaddr_in peer = {};
        socklen_t size = sizeof peer;
        // The peer's address and port are reported in host byte order, the same order the connect
        // callback receives them in.
        const int fd = ::accept4(descriptorOf(listener), reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
        if (fd < 0)
            return nullptr;
        *ip = ntohl(peer.sin_addr.s_addr);
        *port = ntohs(peer.sin_port);
        return handleOf(fd);
    },
    [](void* listener, uint32_t* ip, uint16_t* port, SvNetErrorCode*, char*) -> sv_bool_t {
        sockaddr_in bound = {};
        socklen_t size = sizeof bound;
        // Reporting the bound address is how a listener opened on port 0 learns the port the
        // kernel chose.
        if (::getsockname(descriptorOf(listener), reinterpret_cast<sockaddr*>(&bound), &size) != 0)
            return 0;
        *ip = ntohl(bound.sin_addr.s_addr);
        *port = ntohs(bound.sin_port);
        return 1;
    },
};

} // namespace

TEST(NetCallbackEngineTest, EverySessionGoesThroughTheCallbacksAndIsNotReused)
{
    // The test is skipped rather than failed when the test keys or the fake server are not
    // available.
    if (!TestKeys::instance().ok())
        GTEST_SKIP() << TestKeys::instance().failure();
    FakeSvdbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    base::test::TempDir dir("tamrix-sdk-netcb");
    SvConfig_s* config = usableConfig(dir.path(), server.port());
    const svproto::SvdbClientConfig keys = TestKeys::instance().clientConfig();
    sv_config_setSvdbKeys(config, keys.clientKey.data(), keys.clientKey.size(), keys.serverKey.data(),
                          keys.serverKey.size());
    // From here on, each connection the engine makes goes through POSIX_NET.
    ASSERT_EQ(SV_OK, sv_config_setNetCallbacks(config, POSIX_NET));
    g_posixConnects = 0;
    SvEngine_s* engine = sv_engine_create(config, nullptr, nullptr, 0);
    // The config is destroyed right after creation. The rest of the test shows that the engine
    // runs on without it.
    sv_config_destroy(config);
    ASSERT_NE(nullptr, engine);
    // Creating the engine itself sends one request to the server, and that request is counted
    // before the pool's queries.
    ASSERT_TRUE(server.waitFor("REQUEST", 1));
    {
        // A second pool is built from the engine's socket factory, resolver and pool settings. The
        // enclosing scope destroys it, closing its sessions, before the engine is destroyed.
        svproto::SvdbClientPool pool(*engine->socketFactory, *engine->resolver,
                                     engine->engine->getConfig().svdbPoolConfig);
        for (int i = 0; i < 3; ++i) {
            svproto::NocRequest request;
            svproto::NocResponse response;
            pool.nocReport(request, response);
        }
    }
    // One request from engine creation plus three from the pool gives four.
    ASSERT_TRUE(server.waitFor("REQUEST", 4));
    // One handshake per query: a callback socket is never found idle.
    EXPECT_EQ(4u, server.lines("CONNECT").size());
    // The sessions, and the two wake-up pairs of the two pools.
    EXPECT_EQ(4 + 2, g_posixConnects.load());
    sv_engine_destroy(engine);
    // Each handle that was given out was closed back through the table.
    EXPECT_EQ(0, g_posixOpen.load());
}
