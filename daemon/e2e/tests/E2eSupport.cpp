/*
 * Helpers shared by the end-to-end tests: loopback connections and free ports, the shipped
 * configuration rewritten to those ports, a Python sink that stores each relayed mail as a file, a
 * wrapper that runs the daemon from a temporary directory, and two SMTP clients (swaks and a raw
 * socket). A Daemon is built with its configuration text, then start() launches it and waits until
 * it accepts connections; signal(), killHard() and finish() act on the running process. The
 * destructor stops a daemon still running and turns any sanitizer report in its output into a test
 * failure.
 */
#include "E2eSupport.h"
#include "SanitizerReport.h"

#include <gtest/gtest.h>

#include "libsvproto/Serializable.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace tamrix {
namespace sorvane {
namespace e2e {

namespace {

// No SMTP reply line of the tests comes near this; a peer that sends more
// without a line end is broken.
constexpr std::size_t MAX_E2E_REPLY_BYTES = 64 * 1024;

// Returns -1 when no socket or no connection is had; start() uses it as a probe, and RawClient
// keeps the -1, after which its send() does nothing and its reply() returns empty.
int connectLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

} // namespace

std::string shippedConfigFile()
{
    return std::string(TAMRIX_E2E_SOURCE_DIR) + "/etc/sorvane.conf";
}

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binding to port 0 lets the kernel pick a port; the socket is closed before returning, so the
// port is only known to be free at the time of the call.
std::uint16_t freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("no socket for a free port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string shippedConfigWith(const Ports& ports)
{
    std::string text = readWholeFile(shippedConfigFile());
    // Through markers, so that a free port that happens to be one of the
    // shipped ones (55555 is in the ephemeral range) is not replaced again.
    const std::pair<const char*, std::uint16_t> replacements[] = {
        {"2525", ports.smtp}, {"2526", ports.relay}, {"55555", ports.svdb}, {"1161", ports.snmp}};
    for (const auto& replacement : replacements)
        replaceAll(text, std::string("127.0.0.1:") + replacement.first + "\n",
                   std::string("127.0.0.1:@") + replacement.first + "@\n");
    for (const auto& replacement : replacements)
        replaceAll(text, std::string("127.0.0.1:@") + replacement.first + "@",
                   "127.0.0.1:" + std::to_string(replacement.second));
    return text;
}

// Sorted names without "." and ".."; empty when the directory cannot be opened.
std::vector<std::string> directoryEntries(const std::string& directory)
{
    std::vector<std::string> names;
    if (DIR* opened = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(opened)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(opened);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The relay port is taken as given (the sink's port), not picked here.
Ports freePortsRelayingTo(std::uint16_t relayPort)
{
    Ports ports;
    ports.smtp = freeLoopbackPort();
    ports.relay = relayPort;
    ports.svdb = freeLoopbackPort();
    ports.snmp = freeLoopbackPort();
    return ports;
}

Sink::Sink() : m_peer("sorvane-e2e-sink")
{
    test::PythonPeer::Options options;
    options.name = "the downstream sink";
    options.modules = "python3-aiosmtpd";
    m_peer.start(test::PythonPeer::besideSource(__FILE__, "e2e_sink.py"), {m_peer.dir().path("")}, options);
}

std::vector<std::string> Sink::mails() const
{
    std::vector<std::string> mails;
    // Only files named "mail-*.eml" count, in sorted order.
    for (const std::string& name : directoryEntries(m_peer.dir().path(""))) {
        if (name.compare(0, 5, "mail-") == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".eml") == 0)
            mails.push_back(readWholeFile(m_peer.dir().path(name)));
    }
    return mails;
}

bool Sink::waitForMails(std::size_t count, double seconds) const
{
    return test::PythonPeer::waitUntil([&] { return mails().size() >= count; }, seconds);
}

Daemon::Daemon(const std::string& configText, std::uint16_t smtpPort) : Daemon(configText, smtpPort, {}) {}

Daemon::Daemon(const std::string& configText, std::uint16_t smtpPort, const std::vector<std::string>& arguments)
    : m_dir("sorvane-e2e"), m_smtpPort(smtpPort), m_arguments(arguments), m_killed(0)
{
    m_dir.write("sorvane.conf", configText);
    (void)::mkdir(m_dir.path("var").c_str(), 0700);
}

Daemon::~Daemon()
{
    // SIGTERM goes through the pid file, and finish() then waits for the child to end.
    if (m_child) {
        signal(SIGTERM);
        finish(SANITIZER_STOP_SECONDS);
    }
    const std::string report = sanitizerReport(output());
    if (!report.empty())
        ADD_FAILURE() << report;
}

bool Daemon::start()
{
    std::vector<std::string> argv{TAMRIX_E2E_SORVANE, "--config", m_dir.path("sorvane.conf"), "-w",
                                  m_dir.path("var"), "--pidfile", m_dir.path("var/sorvane.pid"),
                                  "--no-daemonize", "--log-file", "INFO:" + m_dir.path("sorvane.log")};
    argv.insert(argv.end(), m_arguments.begin(), m_arguments.end());
    // The shell sets the limit and then execs the daemon: "$0" is the first argument after the
    // script (the daemon's path), "$@" the rest.
    if (m_openFiles != 0)
        argv.insert(argv.begin(),
                    {"/bin/sh", "-c", "ulimit -n " + std::to_string(m_openFiles) + " && exec \"$0\" \"$@\""});
    m_child.emplace(argv);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(START_SECONDS);
    while (std::chrono::steady_clock::now() < until) {
        const int fd = connectLoopback(m_smtpPort);
        if (fd >= 0) {
            ::close(fd);
            const pid_t running = pid();
            // An open port alone is not enough: the pid file must also name a process other than
            // one killHard() killed, whose stale pid file would otherwise pass.
            if (running != 0 && running != m_killed)
                return true;
        }
        // Drains what the daemon prints; at the end of its output (it
        // exited) the wait returns at once instead of after its time.
        const auto before = std::chrono::steady_clock::now();
        if (!m_child->waitFor(std::string(1, '\0'), 0.1) &&
            std::chrono::steady_clock::now() - before < std::chrono::milliseconds(20))
            break;
    }
    // On failure, the child's output and the log are kept in m_failure before the child is
    // dropped.
    m_child->finish(5.0);
    m_failure = "sorvane did not take connections on port " + std::to_string(m_smtpPort) + ":\n" +
                m_child->output() + readWholeFile(m_dir.path("sorvane.log"));
    m_child.reset();
    return false;
}

pid_t Daemon::pid() const
{
    const std::string text = readWholeFile(m_dir.path("var/sorvane.pid"));
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // 0 when the pid file is missing or holds no positive number.
    return value > 0 ? static_cast<pid_t>(value) : 0;
}

void Daemon::signal(int number) const
{
    // A stale pid file may name a process that has since taken the pid.
    const pid_t target = pid();
    // The target is signalled only when its command line contains this daemon's configuration
    // path.
    if (target != 0 && readWholeFile("/proc/" + std::to_string(target) + "/cmdline")
                               .find(m_dir.path("sorvane.conf")) != std::string::npos)
        ::kill(target, number);
}

void Daemon::killHard()
{
    // Recorded before the kill, so that a later start() waits for a pid file naming a new process.
    m_killed = pid();
    signal(SIGKILL);
    if (m_child)
        m_child->finish(10.0);
    // With the child gone, finish() returns -1 afterwards.
    m_child.reset();
}

int Daemon::finish(double seconds)
{
    if (!m_child)
        return -1;
    const int status = m_child->finish(seconds);
    // Keeps the output, so output() still has it once the child is reset.
    m_failure = m_child->output();
    m_child.reset();
    return status;
}

std::string Daemon::output() const
{
    // The child's output while it runs, otherwise what finish() or a failed start() kept, followed
    // by the log file.
    return (m_child ? m_child->output() : m_failure) + readWholeFile(m_dir.path("sorvane.log"));
}

test::CommandResult swaks(std::uint16_t port, const std::vector<std::string>& arguments)
{
    // swaks has 20 seconds for each step; the whole command gets 60.
    std::vector<std::string> argv{"swaks", "--server", "127.0.0.1", "--port", std::to_string(port),
                                  "--timeout", "20"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test::runCommand(argv, std::string(), 60.0);
}

RawClient::RawClient(std::uint16_t port) : m_fd(connectLoopback(port)) {}

RawClient::~RawClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void RawClient::send(const std::string& bytes)
{
    std::size_t done = 0;
    // A short write continues from where it stopped; an error or closed socket ends the loop
    // silently.
    while (m_fd >= 0 && done < bytes.size()) {
        const ssize_t written = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

std::string RawClient::reply(double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string lines;
    for (;;) {
        const std::size_t end = m_buffer.find("\r\n");
        if (end != std::string::npos) {
            const std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 2);
            lines += (lines.empty() ? "" : "\n") + line;
            // The fourth character is '-' on every line of a multiline reply but the last. For
            // "250-a\r\n250 b\r\n" this returns "250-a\n250 b", and bytes after the last line stay
            // in m_buffer for the next call.
            if (line.size() < 4 || line[3] != '-')
                return lines;
            continue;
        }
        // Empty on no connection, on more than MAX_E2E_REPLY_BYTES without a full reply, on
        // timeout, or when the peer closes.
        if (m_fd < 0 || m_buffer.size() > MAX_E2E_REPLY_BYTES)
            return std::string();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::string();
        pollfd entry{m_fd, POLLIN, 0};
        // A poll timeout or interruption loops back to the deadline check, which then ends the
        // wait.
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return std::string();
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

int RawClient::code(double seconds)
{
    const std::string text = reply(seconds);
    // 0 when the reply is empty or shorter than a code.
    return text.size() >= 3 ? std::atoi(text.substr(0, 3).c_str()) : 0;
}

std::string rawTransaction(std::uint16_t port, const std::string& recipient, const std::string& data)
{
    RawClient client(port);
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"", "220"},
        {"EHLO client.test\r\n", "250"},
        {"MAIL FROM:<alice@sender.test>\r\n", "250"},
        {"RCPT TO:<" + recipient + ">\r\n", "250"},
        {"DATA\r\n", "354"},
    };
    for (const auto& step : steps) {
        client.send(step.first);
        const std::string reply = client.reply();
        // The first reply that lacks the expected code is returned, so a refusal at any step comes
        // back to the caller.
        if (reply.compare(0, 3, step.second) != 0)
            return reply;
    }
    // The data goes out as given, followed by the end-of-data dot line; the reply to that is
    // returned.
    client.send(data + "\r\n.\r\n");
    const std::string reply = client.reply(60.0);
    client.send("QUIT\r\n");
    return reply;
}

} // namespace e2e
} // namespace sorvane
} // namespace tamrix
