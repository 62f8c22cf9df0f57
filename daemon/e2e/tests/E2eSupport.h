// What the end-to-end tests share: the shipped configuration with its ports
// replaced, the downstream sink (e2e_sink.py over aiosmtpd), the real
// sorvane executable as a child process, swaks, and a raw SMTP client for
// what swaks cannot send. Everything runs on 127.0.0.1; every wait is
// bounded.
#pragma once

#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libbase/tests/support/PythonPeer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace e2e {

std::string shippedConfigFile();
std::string readWholeFile(const std::string& path);
// A port on 127.0.0.1 that nobody listened on a moment ago.
std::uint16_t freeLoopbackPort();
// The names in the directory, sorted, without "." and ".."; empty when it
// cannot be read.
std::vector<std::string> directoryEntries(const std::string& directory);

// etc/sorvane.conf with its four loopback ports replaced.
struct Ports {
    std::uint16_t smtp = 0;
    std::uint16_t relay = 0;
    std::uint16_t svdb = 0;
    std::uint16_t snmp = 0;
};
std::string shippedConfigWith(const Ports& ports);
// Free ports for the daemon's own, the relay at the given port.
Ports freePortsRelayingTo(std::uint16_t relayPort);

// The downstream server; started() false (with failure()) when aiosmtpd
// is missing, so that the test can skip.
class Sink {
public:
    Sink();
    bool started() const { return m_peer.started(); }
    const std::string& failure() const { return m_peer.failure(); }
    std::uint16_t port() const { return m_peer.port(); }
    // The stored mails, oldest first.
    std::vector<std::string> mails() const;
    // Waits up to the time for at least count mails.
    bool waitForMails(std::size_t count, double seconds) const;

private:
    test::PythonPeer m_peer;
};

// The sorvane executable on a configuration text, in the foreground with
// its own working directory and pid file, logging INFO and above to
// sorvane.log in its directory (a pipe nobody reads could stall it).
class Daemon {
public:
    static constexpr double START_SECONDS = 30.0;

    Daemon(const std::string& configText, std::uint16_t smtpPort);
    // With more command-line arguments after the usual ones, e.g.
    // {"--id-prefix", "gw/1"}.
    Daemon(const std::string& configText, std::uint16_t smtpPort, const std::vector<std::string>& arguments);
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // Starts it (and every later start) with no more than so many open
    // files (its own setrlimit, by the shell it is started through).
    void limitOpenFiles(unsigned long count) { m_openFiles = count; }
    // Starts it and waits until the SMTP port takes connections and the
    // pid file names a process other than the one killed last; false with
    // failure() (the daemon's output) otherwise. Again after killHard().
    bool start();
    // SIGKILL, and the process reaped; the pid file stays behind.
    void killHard();
    const std::string& failure() const { return m_failure; }
    // The pid from the pid file, 0 when there is none.
    pid_t pid() const;
    // To the process the pid file names, when that is still this daemon.
    void signal(int number) const;
    // Its exit status, -1 when it had to be killed after the time.
    int finish(double seconds);
    std::string output() const;
    const base::test::TempDir& dir() const { return m_dir; }

private:
    base::test::TempDir m_dir;
    std::uint16_t m_smtpPort;
    std::vector<std::string> m_arguments;
    std::optional<test::ChildProcess> m_child;
    std::string m_failure;
    pid_t m_killed;
    unsigned long m_openFiles = 0;
};

// The keys of the fake classification-database server's test pair as
// client.der and server.der in the daemon's directory, where its
// configuration names them.
void writeTestKeys(const Daemon& daemon);

// swaks from loopback to the port; its exit status and transcript.
test::CommandResult swaks(std::uint16_t port, const std::vector<std::string>& arguments);

// A bare SMTP client: writes exactly the bytes given and reads whole
// replies (the last line of a multi-line reply ends it), each read
// bounded in time. A failed connection or read leaves an empty reply.
class RawClient {
public:
    explicit RawClient(std::uint16_t port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_fd >= 0; }
    void send(const std::string& bytes);
    // One whole reply, its lines joined; empty on time-out or close.
    std::string reply(double seconds = 20.0);
    // The three-digit code of reply(), 0 when there was none.
    int code(double seconds = 20.0);

private:
    int m_fd;
    std::string m_buffer;
};

// One transaction from alice@sender.test to the recipient over a
// RawClient, the data given sent with its end-of-data dot appended; the
// reply to the end of data, or that of the first step that failed (empty
// when there was none).
std::string rawTransaction(std::uint16_t port, const std::string& recipient, const std::string& data);

} // namespace e2e
} // namespace sorvane
} // namespace tamrix
