/*
 * Runs dnsmasq as a child process for a test and counts the questions it logs. The constructor
 * starts it on a free or a given port. It keeps the child and port of the first start whose output
 * shows the startup line, and m_failure keeps the reason of the last failed try. queries() needs a
 * started server: it sends a fresh marker question with ask(), waits until dnsmasq has logged it,
 * then counts matching entries in the whole log.
 */
#include "libdns/tests/Dnsmasq.h"

#include "libdns/tests/LocalPorts.h"

#include <unistd.h>

namespace tamrix {
namespace dns {
namespace test {

namespace {

// Distinct names: other peers of the tests built into the same unit have
// their own.
const char* const DNSMASQ = "/usr/sbin/dnsmasq";
// Starting on a loaded machine, and waiting for a log line.
const double DNSMASQ_WAIT_SECONDS = 20.0;
const int DNSMASQ_ATTEMPTS = 5;
const unsigned int DNSMASQ_TYPE_A = 1;

} // namespace

Dnsmasq::Dnsmasq(const std::vector<std::string>& records, std::uint16_t port) : m_port(0), m_markers(0)
{
    if (::access(DNSMASQ, X_OK) != 0) {
        m_failure = std::string(DNSMASQ) + " is missing";
        return;
    }
    // A picked port can be taken by another process before dnsmasq binds it, so another one is
    // tried; a given port has no alternative.
    const int attempts = port == 0 ? DNSMASQ_ATTEMPTS : 1;
    for (int attempt = 0; attempt < attempts && m_port == 0; ++attempt) {
        const std::uint16_t listening = port == 0 ? freePort() : port;
        std::vector<std::string> argv = {DNSMASQ,
                                         "--keep-in-foreground",
                                         "--conf-file=/dev/null",
                                         "--pid-file=",
                                         "--port=" + std::to_string(listening),
                                         "--listen-address=127.0.0.1",
                                         "--bind-interfaces",
                                         "--no-resolv",
                                         "--no-hosts",
                                         "--log-facility=-",
                                         "--log-queries",
                                         "--local=/marker.invalid/"};
        argv.insert(argv.end(), records.begin(), records.end());
        m_child.reset(new tamrix::test::ChildProcess(argv));
        // Success means the startup line showed in the output within the wait, not merely that the
        // process exists.
        if (m_child->waitFor("started, version", DNSMASQ_WAIT_SECONDS)) {
            m_port = listening;
            return;
        }
        // Stops the failed child before the next try; the failure text carries its output.
        m_child->finish(1.0);
        m_failure = "dnsmasq did not start on 127.0.0.1:" + std::to_string(listening) + ": " + m_child->output();
    }
}

Dnsmasq::~Dnsmasq() = default;

int Dnsmasq::queries(const std::string& name, const std::string& type)
{
    // A new name per call, e.g. m3.marker.invalid on the third call, so that an earlier marker's
    // log line cannot end this wait.
    const std::string marker = "m" + std::to_string(++m_markers) + ".marker.invalid";
    if (!ask(m_port, marker, DNSMASQ_TYPE_A, DNSMASQ_WAIT_SECONDS) ||
        !m_child->waitFor("query[A] " + marker + " ", DNSMASQ_WAIT_SECONDS))
        return -1;
    const std::string& log = m_child->output();
    int count = 0;
    for (std::string::size_type at = log.find("query["); at != std::string::npos; at = log.find("query[", at + 1)) {
        const std::string::size_type close = log.find("] ", at);
        const std::string::size_type end = log.find(" from ", at);
        if (close == std::string::npos || end == std::string::npos)
            continue;
        const std::string loggedType = log.substr(at + 6, close - at - 6);
        const std::string loggedName = log.substr(close + 2, end - close - 2);
        if (loggedName == name && (type == "*" || type == loggedType))
            ++count;
    }
    return count;
}

} // namespace test
} // namespace dns
} // namespace tamrix
