/*
 * Starts the fake daemon script through PythonPeer and reads its log back. Each log line is a
 * connection number, a blank and an event. Events beginning with "+", such as "+OPEN" or
 * "+CLOSED", mark connection changes, and the other events are received command lines. Every
 * accessor reads the whole log again, so results reflect what the daemon had written at the moment
 * of the call.
 */
#include "libantivirus/tests/FakeSavapiDaemon.h"

#include "libnet/IpAddress.h"

#include <string>

namespace tamrix {
namespace antivirus {
namespace test {

namespace {

const double WAIT_SECONDS = 10.0;
const double POLL_SECONDS = 0.01;

} // namespace

using tamrix::test::PythonPeer;

FakeSavapiDaemon::FakeSavapiDaemon(const std::string& script) : m_peer("tamrix-savapi")
{
    PythonPeer::Options start;
    start.name = "the fake daemon";
    // The JSON script is written to script.json in the test's directory. The script's path and the
    // log path are the daemon's two arguments.
    m_peer.start(PythonPeer::besideSource(__FILE__, "fake_savapi_daemon.py"),
                 {m_peer.dir().write("script.json", script), m_peer.logPath()}, start);
}

FakeSavapiDaemon::~FakeSavapiDaemon() = default;

net::SocketAddress FakeSavapiDaemon::address() const
{
    return net::SocketAddress(net::IpAddress::LOCALHOST, port());
}

void FakeSavapiDaemon::stop()
{
    m_peer.kill();
}

std::vector<FakeSavapiDaemon::Entry> FakeSavapiDaemon::log() const
{
    std::vector<Entry> entries;
    for (const std::string& line : m_peer.log()) {
        // Lines without a blank are skipped. std::stoi throws when the part before the blank is
        // not a number.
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
    // Polls the log every POLL_SECONDS until the event appears or WAIT_SECONDS pass.
    return PythonPeer::waitUntil(
        [&] {
            for (const Entry& entry : log())
                if (entry.connection == connection && entry.event == event)
                    return true;
            return false;
        },
        WAIT_SECONDS, POLL_SECONDS);
}

std::string eicar()
{
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

} // namespace test
} // namespace antivirus
} // namespace tamrix
