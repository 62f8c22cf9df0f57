/*
 * Runs rbldnsd as a child process with one ip4set zone per given pair plus an empty marker zone,
 * and counts names in its query log. The constructor writes the data files into a temporary
 * directory, then retries on fresh ports until the startup text appears. queries() sends a marker
 * question and polls the log file until that marker shows. It then counts the lines whose third
 * field is the name.
 */
#include "libdns/tests/Rbldnsd.h"

#include "libdns/tests/LocalPorts.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <sstream>

namespace tamrix {
namespace dns {
namespace test {

namespace {

const char* const RBLDNSD = "/usr/sbin/rbldnsd";
const double WAIT_SECONDS = 20.0;
const int ATTEMPTS = 5;
const unsigned int T_A = 1;

// Seconds from a clock that wall-clock changes do not move, used for the deadline in queries().
double monotonic()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

} // namespace

Rbldnsd::Rbldnsd(const std::vector<std::pair<std::string, std::string>>& zones)
    : m_dir("tamrix-rbldnsd"), m_port(0), m_markerZone("marker.invalid"), m_markers(0)
{
    if (::access(RBLDNSD, X_OK) != 0) {
        m_failure = std::string(RBLDNSD) + " is missing";
        return;
    }
    // Readable by the user the server runs as; its log directory writable.
    ::chmod(m_dir.path().c_str(), 0755);
    ::mkdir(m_dir.path("log").c_str(), 0777);
    ::chmod(m_dir.path("log").c_str(), 0777);
    m_log = m_dir.path("log/queries");

    std::vector<std::string> specs;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const std::string file = m_dir.write("zone" + std::to_string(i), zones[i].second);
        ::chmod(file.c_str(), 0644);
        // E.g. a first zone bl.test gives bl.test:ip4set: followed by the path of zone0.
        specs.push_back(zones[i].first + ":ip4set:" + file);
    }
    const std::string marker = m_dir.write("marker", "");
    ::chmod(marker.c_str(), 0644);
    // Served as a zone of its own, so that marker questions are logged like any other question.
    specs.push_back(m_markerZone + ":ip4set:" + marker);

    for (int attempt = 0; attempt < ATTEMPTS && m_port == 0; ++attempt) {
        const std::uint16_t port = freePort();
        std::vector<std::string> argv = {RBLDNSD, "-n", "-b", "127.0.0.1/" + std::to_string(port), "-l", "+" + m_log};
        if (::geteuid() == 0) {
            argv.push_back("-u");
            argv.push_back("nobody");
        }
        argv.insert(argv.end(), specs.begin(), specs.end());
        m_child.reset(new tamrix::test::ChildProcess(argv));
        // Started means the startup text appeared within the wait; otherwise the child is stopped
        // and the next port is tried.
        if (m_child->waitFor(" started (", WAIT_SECONDS)) {
            m_port = port;
            return;
        }
        m_child->finish(1.0);
        m_failure = "rbldnsd did not start: " + m_child->output();
    }
}

Rbldnsd::~Rbldnsd() = default;

int Rbldnsd::queries(const std::string& name)
{
    // The server answers one question after the other and logs each before
    // it reads the next: once the marker is logged, so is every question
    // before it.
    const std::string marker = "m" + std::to_string(++m_markers) + "." + m_markerZone;
    if (!ask(m_port, marker, T_A, WAIT_SECONDS))
        return -1;
    const double deadline = monotonic() + WAIT_SECONDS;
    for (;;) {
        std::string log;
        try {
            // Reading fails before the server has created the log; that counts as an empty log,
            // and the loop tries again.
            log = m_dir.read("log/queries");
        } catch (const std::exception&) {
        }
        // Spaces on both sides require the marker to be a whole field.
        if (log.find(" " + marker + " ") != std::string::npos) {
            std::istringstream lines(log);
            int count = 0;
            for (std::string line; std::getline(lines, line);) {
                std::istringstream fields(line);
                std::string time;
                std::string client;
                std::string logged;
                // Each log line is read as time, client and name. Shorter lines are skipped, and
                // names are compared with exact letter case.
                if (fields >> time >> client >> logged && logged == name)
                    ++count;
            }
            return count;
        }
        // Gives up after WAIT_SECONDS, checking the log every 10 ms.
        if (monotonic() > deadline)
            return -1;
        ::usleep(10000);
    }
}

} // namespace test
} // namespace dns
} // namespace tamrix
