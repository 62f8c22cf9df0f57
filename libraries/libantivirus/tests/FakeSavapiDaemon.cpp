#include "libantivirus/tests/FakeSavapiDaemon.h"

#include "libnet/IpAddress.h"

#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace tamrix {
namespace antivirus {
namespace test {

namespace {

const char* const PYTHON = "/usr/bin/python3";
// Starting python on a loaded machine.
const double START_SECONDS = 30.0;
const double WAIT_SECONDS = 10.0;

std::string scriptPath()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/') + 1) + "fake_savapi_daemon.py";
}

} // namespace

FakeSavapiDaemon::FakeSavapiDaemon(const std::string& script) : m_dir("tamrix-savapi"), m_port(0)
{
    if (::access(PYTHON, X_OK) != 0) {
        m_failure = std::string(PYTHON) + " is missing";
        return;
    }
    const std::string program = scriptPath();
    if (::access(program.c_str(), R_OK) != 0) {
        m_failure = program + " is missing";
        return;
    }
    m_dir.write("log", "");
    m_child.reset(new ssl::test::ChildProcess(
        {PYTHON, program, m_dir.write("script.json", script), m_dir.path("log")}));
    const std::string port = m_child->waitForLine("PORT ", START_SECONDS);
    if (!port.empty()) {
        m_port = static_cast<std::uint16_t>(std::stoi(port));
        return;
    }
    m_child->finish(1.0);
    m_failure = "the fake daemon did not start: " + m_child->output();
}

FakeSavapiDaemon::~FakeSavapiDaemon() = default;

net::SocketAddress FakeSavapiDaemon::address() const
{
    return net::SocketAddress(net::IpAddress::LOCALHOST, m_port);
}

void FakeSavapiDaemon::stop()
{
    m_child.reset();
}

std::vector<FakeSavapiDaemon::Entry> FakeSavapiDaemon::log() const
{
    std::vector<Entry> entries;
    std::istringstream in(m_dir.read("log"));
    std::string line;
    while (std::getline(in, line)) {
        const std::string::size_type blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        entries.push_back(Entry{std::stoi(line.substr(0, blank)), line.substr(blank + 1)});
    }
    return entries;
}

int FakeSavapiDaemon::connections() const
{
    int count = 0;
    for (const Entry& entry : log())
        if (entry.event == "+OPEN")
            ++count;
    return count;
}

std::vector<std::string> FakeSavapiDaemon::commands(int connection) const
{
    std::vector<std::string> result;
    for (const Entry& entry : log())
        if ((connection == 0 || entry.connection == connection) && entry.event[0] != '+')
            result.push_back(entry.event);
    return result;
}

bool FakeSavapiDaemon::waitFor(int connection, const std::string& event) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(WAIT_SECONDS);
    for (;;) {
        for (const Entry& entry : log())
            if (entry.connection == connection && entry.event == event)
                return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string eicar()
{
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

} // namespace test
} // namespace antivirus
} // namespace tamrix
