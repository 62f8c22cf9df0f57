#include "libvelocitor/tests/FakeVelocitorServer.h"

#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultListenerFactory.h"

#include <unistd.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tamrix {
namespace velocitor {
namespace test {

namespace {

const char* const PYTHON = "/usr/bin/python3";
// Starting python on a loaded machine.
const double START_SECONDS = 30.0;
const double COMMAND_SECONDS = 20.0;

std::string scriptPath()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/') + 1) + "fake_velocitor_server.py";
}

} // namespace

FakeVelocitorServer::FakeVelocitorServer(const std::string& scenario, const std::string& version)
    : m_dir("tamrix-velocitor-server"), m_port(0), m_commands(0)
{
    if (::access(PYTHON, X_OK) != 0) {
        m_failure = std::string(PYTHON) + " is missing";
        return;
    }
    m_dir.write("log", "");
    m_child.reset(new ssl::test::ChildProcess(
        {PYTHON, scriptPath(), "--log", m_dir.path("log"), "--version", version, "--scenario", scenario}));
    const std::string port = m_child->waitForLine("PORT ", START_SECONDS);
    if (!port.empty()) {
        m_port = static_cast<std::uint16_t>(std::stoi(port));
        return;
    }
    m_child->finish(1.0);
    m_failure = "the server did not start: " + m_child->output();
}

FakeVelocitorServer::~FakeVelocitorServer() = default;

std::string FakeVelocitorServer::address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

void FakeVelocitorServer::command(const std::string& json)
{
    m_child->write(json + "\n");
    const std::string ack = "ACK " + std::to_string(++m_commands) + "\n";
    if (!m_child->waitFor(ack, COMMAND_SECONDS))
        throw std::runtime_error("the fake velocitor server did not take " + json);
}

void FakeVelocitorServer::setScenario(const std::string& scenario)
{
    command("{\"scenario\": " + scenario + "}");
}

void FakeVelocitorServer::closeConnections()
{
    command("{\"close\": true}");
}

void FakeVelocitorServer::stop()
{
    if (m_child) {
        m_child->closeInput();
        m_child->finish(5.0);
    }
}

std::vector<std::string> FakeVelocitorServer::log() const
{
    std::istringstream in(m_dir.read("log"));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> FakeVelocitorServer::lines(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& line : log())
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}

std::size_t FakeVelocitorServer::requests(std::uint32_t kind) const
{
    const std::string tag = " kind=" + std::to_string(kind) + " ";
    std::size_t count = 0;
    for (const std::string& line : lines("REQUEST "))
        if (line.find(tag) != std::string::npos)
            ++count;
    return count;
}

bool FakeVelocitorServer::waitFor(const std::string& prefix, std::size_t count, double seconds) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (lines(prefix).size() < count) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::uint16_t closedPort()
{
    return net::DefaultListenerFactory::instance()
        .listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 1)
        ->localAddress()
        .port();
}

} // namespace test
} // namespace velocitor
} // namespace tamrix
