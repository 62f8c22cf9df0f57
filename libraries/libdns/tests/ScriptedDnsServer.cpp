/*
 * Starts the Python DNS server beside this source with the given rules, and counts queries from
 * the log it writes.
 */
#include "libdns/tests/ScriptedDnsServer.h"

#include "libbase/StringTools.h"

#include <sstream>

namespace tamrix {
namespace dns {
namespace test {

using tamrix::test::PythonPeer;

ScriptedDnsServer::ScriptedDnsServer(const std::string& rules) : m_peer("tamrix-dns-server")
{
    PythonPeer::Options start;
    start.name = "the DNS server";
    start.modules = "python3-dnslib";
    // The script gets two arguments, the path of rules.json holding the rules text and the log
    // path; the options give its display name and required module.
    m_peer.start(PythonPeer::besideSource(__FILE__, "scripted_dns_server.py"),
                 {m_peer.dir().write("rules.json", rules), m_peer.logPath()}, start);
}

ScriptedDnsServer::~ScriptedDnsServer() = default;

int ScriptedDnsServer::queries(const std::string& name, const std::string& type, const std::string& protocol) const
{
    // The whole log is read again on each call, so the count covers every query so far.
    std::istringstream log(m_peer.dir().read("log"));
    int count = 0;
    std::string loggedName;
    std::string loggedType;
    std::string loggedProtocol;
    // Each entry is three words: name, type and protocol. Reading stops at the end or at the first
    // incomplete entry.
    while (log >> loggedName >> loggedType >> loggedProtocol) {
        if (base::equalNoCase(loggedName, name) && (type == "*" || type == loggedType) &&
            (protocol == "*" || protocol == loggedProtocol))
            ++count;
    }
    return count;
}

} // namespace test
} // namespace dns
} // namespace tamrix
