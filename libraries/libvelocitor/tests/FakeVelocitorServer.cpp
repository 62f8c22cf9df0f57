/*
 * Drives a Python script that plays the velocitor server. The constructor starts it beside this
 * source with its log path, protocol version and scenario, and commands reach it as JSON objects.
 * Every counter is a scan of the lines the script logged.
 */
#include "libvelocitor/tests/FakeVelocitorServer.h"

#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultListenerFactory.h"

#include <string>

namespace tamrix {
namespace velocitor {
namespace test {

using tamrix::test::PythonPeer;

FakeVelocitorServer::FakeVelocitorServer(const std::string& scenario, const std::string& version)
    : m_peer("tamrix-velocitor-server")
{
    PythonPeer::Options start;
    start.name = "the fake velocitor server";
    m_peer.start(PythonPeer::besideSource(__FILE__, "fake_velocitor_server.py"),
                 {"--log", m_peer.logPath(), "--version", version, "--scenario", scenario}, start);
}

FakeVelocitorServer::~FakeVelocitorServer() = default;

std::string FakeVelocitorServer::address() const
{
    return "127.0.0.1:" + std::to_string(port());
}

void FakeVelocitorServer::setScenario(const std::string& scenario)
{
    // The scenario is pasted into the command unquoted, so it must itself be a JSON value.
    m_peer.command("{\"scenario\": " + scenario + "}");
}

void FakeVelocitorServer::closeConnections()
{
    m_peer.command("{\"close\": true}");
}

void FakeVelocitorServer::stop()
{
    m_peer.stop();
}

std::vector<std::string> FakeVelocitorServer::log() const
{
    return m_peer.log();
}

std::vector<std::string> FakeVelocitorServer::lines(const std::string& prefix) const
{
    return m_peer.lines(prefix);
}

std::size_t FakeVelocitorServer::requests(std::uint32_t kind) const
{
    // Spaces on both sides keep kind=10 from matching a line with kind=102.
    const std::string tag = " kind=" + std::to_string(kind) + " ";
    std::size_t count = 0;
    for (const std::string& line : lines("REQUEST "))
        if (line.find(tag) != std::string::npos)
            ++count;
    return count;
}

bool FakeVelocitorServer::waitFor(const std::string& prefix, std::size_t count, double seconds) const
{
    // Rereads the lines under the prefix until there are at least count of them, bounded by
    // seconds.
    return PythonPeer::waitUntil([&] { return m_peer.lines(prefix).size() >= count; }, seconds);
}

std::uint16_t closedPort()
{
    // Port 0 lets the system pick a free port; the listener is a temporary that is gone at the end
    // of the statement, so nothing listens on the port afterwards.
    return net::DefaultListenerFactory::instance()
        .listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 1)
        ->localAddress()
        .port();
}

} // namespace test
} // namespace velocitor
} // namespace tamrix
