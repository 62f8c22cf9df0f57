// Real SMTP servers for the client tests, each started on 127.0.0.1 and a
// free port in a temporary directory of its own, every wait bounded, and
// stopped (and reaped) by its destructor: Postfix's smtp-sink (optionally
// dumping every mail into a file), an aiosmtpd server run by a small
// Python script that records what it was sent and can be told how to
// answer, and a throw-away Postfix (master and smtpd with its own
// configuration and queue, no delivery agents: accepted mail stays in the
// temporary queue and is read back with postcat).
#pragma once

#include "libbase/UniquePtr.h"
#include "libbase/tests/TempDir.h"
#include "libnet/SocketAddress.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace tamrix {
namespace smtp {
namespace clienttest {

// Seconds any single wait of a test may take.
const double WAIT = 20.0;

extern const char* const SINK;
extern const char* const PYTHON;

bool haveProgram(const std::string& path);
bool haveAiosmtpd();
// Postfix's master and smtpd, the postfix user and super-user rights.
bool havePostfix();

// A child process with its output in a file; the destructor ends it
// (SIGTERM, then SIGKILL) and reaps it.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::string& output);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool running();
    void stop();

private:
    pid_t m_pid;
};

// Until a connection to the address succeeds; false when the time runs out
// or the child ends first.
bool waitForPort(const net::SocketAddress& address, Child& child, double seconds = WAIT);

// smtp-sink with the given options; with a dump directory every mail goes
// into a file of its own there.
class Sink {
public:
    explicit Sink(const std::vector<std::string>& options = std::vector<std::string>(), bool dump = false);
    ~Sink();

    bool running() const { return !m_child.empty(); }
    const net::SocketAddress& address() const { return m_address; }
    // The dumped mails, oldest name first; waits until `count` are there.
    std::vector<std::string> dumps(std::size_t count, double seconds = WAIT) const;

private:
    base::test::TempDir m_dir;
    net::SocketAddress m_address;
    base::UniquePtr<Child> m_child;
};

// One record of the aiosmtpd server: its kind ("cmd", "ehlo", "mail",
// "auth", "xclient", "xforward") and its fields.
struct Record {
    std::string kind;
    std::vector<std::string> fields;
};

// aiosmtpd with options given as Python literals in a dict, for example
// {"refuse": ["x@y"], "drop": ["8BITMIME"], "add": ["XCLIENT NAME"]}:
//   hostname   the name in the greeting and the EHLO reply
//   ehlo       reply lines that replace the EHLO reply (a refusal)
//   drop, add  EHLO keywords taken out or added
//   refuse     recipients refused with 550
//   rcpt       {recipient: reply}: the reply to that recipient's RCPT
//   auth       the password of user "alice"; AUTH is offered without TLS
//   auth_reply the reply to refused credentials (535 without it)
//   tls        [certificate, key]: STARTTLS is offered
//   smtps      [certificate, key]: TLS from the first byte
//   data_delay seconds before the reply to the end of data
//   data_reply the reply to the end of data
//   cut        [prefix, bytes]: the first reply line that starts with the
//              prefix goes out as the bytes alone, then the connection is
//              closed (a reply cut by a lost connection)
class AioServer {
public:
    explicit AioServer(const std::string& options = "{}");
    ~AioServer();

    // Ends the server and with it every connection.
    void stop();

    bool running() const { return !m_child.empty(); }
    const net::SocketAddress& address() const { return m_address; }
    const std::string& directory() const { return m_dir.path(); }
    std::vector<Record> records() const;
    std::vector<Record> records(const std::string& kind) const;
    // The command lines received, in order.
    std::vector<std::string> commands() const;
    // The message bodies received, dot-unstuffing undone by the server.
    std::vector<std::string> messages() const;

private:
    base::test::TempDir m_dir;
    net::SocketAddress m_address;
    base::UniquePtr<Child> m_child;
};

// A throw-away Postfix; the extra lines are appended to its main.cf.
class Postfix {
public:
    explicit Postfix(const std::vector<std::string>& settings = std::vector<std::string>());
    ~Postfix();

    bool running() const { return !m_child.empty(); }
    const net::SocketAddress& address() const { return m_address; }
    // postcat's view of a queued mail (envelope records and content).
    std::string postcat(const std::string& queueId) const;
    std::string maillog() const;

private:
    base::test::TempDir m_dir;
    net::SocketAddress m_address;
    base::UniquePtr<Child> m_child;
};

// A self-signed certificate and key for "mx.test.example" made with the
// openssl tool into the directory; false when that failed.
bool makeCertificate(const std::string& directory, std::string& certificate, std::string& key);

std::string readFile(const std::string& path);
std::string base64Decode(const std::string& text);
// The queue id of Postfix's "queued as ID" reply text; empty when absent.
std::string queueId(const std::string& reply);

} // namespace clienttest
} // namespace smtp
} // namespace tamrix
