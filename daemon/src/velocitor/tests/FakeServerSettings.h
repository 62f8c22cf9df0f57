// The module's pool settings for the fake velocitor server of a test: that
// one server, and as many connections (and so workers) as asked.
#pragma once

#include "libvelocitor/tests/FakeVelocitorServer.h"
#include "velocitor/ClientPoolConfig.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {
namespace test {

inline ClientPoolConfig fakeServerSettings(const tamrix::velocitor::test::FakeVelocitorServer& server,
                                           std::uint64_t connections = ClientPoolConfig::DEFAULT_CONNECTIONS)
{
    ClientPoolConfig config;
    config.servers[0].push_back(net::HostPort("127.0.0.1", server.port()));
    config.maxPoolSize = connections;
    return config;
}

} // namespace test
} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
