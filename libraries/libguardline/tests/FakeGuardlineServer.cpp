/*
 * Runs the fake guardline server as a python child through PythonPeer. The constructor writes the
 * script into the peer's temporary directory, then starts the child with the paths of the script,
 * the log and the gate directory. After that, tests steer the running server only through files in
 * that directory: setScript swaps the script file, openGate creates a gate file, and log, lines
 * and waitFor read the JSON lines the server logs. Free helpers pick a port with no listener and
 * filter logged requests by code.
 */
#include "libguardline/tests/FakeGuardlineServer.h"

#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/posix/DefaultListenerFactory.h"

#include <cstdio>
#include <string>

namespace tamrix {
namespace guardline {
namespace test {

namespace {

// The log is looked at often: the tests wait for short-lived states.
const double POLL_SECONDS = 0.005;

} // namespace

using tamrix::test::PythonPeer;

FakeGuardlineServer::FakeGuardlineServer(const std::string& script, const std::string& listen, const std::string& udp)
    : m_peer("tamrix-guardline-server"),
      m_listen(listen.substr(0, listen.find(':')))
{
    // The script is written before the start so the server finds it at its first read.
    setScript(script);
    const base::test::TempDir& dir = m_peer.dir();
    std::vector<std::string> arguments = {
        "--script", dir.path("script.json"), "--log", m_peer.logPath(), "--gates", dir.path(), "--listen", listen};
    if (!udp.empty()) {
        arguments.push_back("--udp");
        arguments.push_back(udp);
    }
    m_peer.start(PythonPeer::besideSource(__FILE__, "fake_guardline_server.py"), arguments);
}

FakeGuardlineServer::~FakeGuardlineServer() = default;

net::SocketAddress FakeGuardlineServer::address() const
{
    return net::SocketAddress(m_listen, port());
}

void FakeGuardlineServer::stop()
{
    m_peer.stop();
}

void FakeGuardlineServer::setScript(const std::string& script)
{
    // A rename is atomic: the server reads the old script or the new one.
    const base::test::TempDir& dir = m_peer.dir();
    // The new text goes to a side file first; writing script.json in place could let the server
    // read half of it.
    dir.write("script.new", script);
    std::rename(dir.path("script.new").c_str(), dir.path("script.json").c_str());
}

void FakeGuardlineServer::openGate(const std::string& name)
{
    // A gate is an empty file, named after the gate, in the directory given as --gates; the file's
    // existence is the signal.
    m_peer.dir().write(name, "");
}

std::vector<std::string> FakeGuardlineServer::log() const
{
    return m_peer.log();
}

std::vector<std::string> FakeGuardlineServer::lines(const std::string& event) const
{
    // Matches the compact JSON form, with no blank after the colon. The quotes around the name
    // keep "open" from matching a longer event name that starts with it.
    const std::string marker = "\"event\":\"" + event + "\"";
    std::vector<std::string> found;
    for (const std::string& line : log())
        if (line.find(marker) != std::string::npos)
            found.push_back(line);
    return found;
}

bool FakeGuardlineServer::waitFor(const std::string& event, std::size_t count, double seconds) const
{
    // Rereads the whole log every 5 ms until enough lines are found or the time is up; false means
    // it timed out.
    return PythonPeer::waitUntil([&] { return lines(event).size() >= count; }, seconds, POLL_SECONDS);
}

std::uint16_t closedPort()
{
    // Port 0 lets the system pick a free port. The listener is held only by the temporary pointer,
    // which goes at the end of this statement.
    return net::DefaultListenerFactory::instance()
        .listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 1)
        ->localAddress()
        .port();
}

std::vector<std::string> requestsOf(const FakeGuardlineServer& server, std::uint32_t code)
{
    std::vector<std::string> found;
    for (const std::string& line : server.lines("request"))
        if (line.find("\"code\":" + std::to_string(code) + ",") != std::string::npos)
            found.push_back(line);
    return found;
}

} // namespace test
} // namespace guardline
} // namespace tamrix
