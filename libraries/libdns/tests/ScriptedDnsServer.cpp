#include "libdns/tests/ScriptedDnsServer.h"

#include "libbase/StringTools.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tamrix {
namespace dns {
namespace test {

namespace {

const char* const PYTHON = "/usr/bin/python3";
// Starting python and importing dnslib on a loaded machine.
const double START_SECONDS = 30.0;

std::string scriptPath()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/') + 1) + "scripted_dns_server.py";
}

} // namespace

ScriptedDnsServer::ScriptedDnsServer(const std::string& rules) : m_dir("tamrix-dns-server"), m_port(0)
{
    if (::access(PYTHON, X_OK) != 0) {
        m_failure = std::string(PYTHON) + " is missing";
        return;
    }
    const std::string script = scriptPath();
    if (::access(script.c_str(), R_OK) != 0) {
        m_failure = script + " is missing";
        return;
    }
    m_dir.write("log", "");
    m_child.reset(new ssl::test::ChildProcess(
        {PYTHON, script, m_dir.write("rules.json", rules), m_dir.path("log")}));
    const std::string port = m_child->waitForLine("PORT ", START_SECONDS);
    if (!port.empty()) {
        m_port = static_cast<std::uint16_t>(std::stoi(port));
        return;
    }
    const int status = m_child->finish(1.0);
    m_failure = status == 3 ? "python3-dnslib is missing" : "the DNS server did not start: " + m_child->output();
}

ScriptedDnsServer::~ScriptedDnsServer() = default;

int ScriptedDnsServer::queries(const std::string& name, const std::string& type, const std::string& protocol) const
{
    std::istringstream log(m_dir.read("log"));
    int count = 0;
    std::string loggedName;
    std::string loggedType;
    std::string loggedProtocol;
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
