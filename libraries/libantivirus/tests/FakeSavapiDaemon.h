// The fake antivirus daemon of the client tests (fake_savapi_daemon.py next
// to this file), run by /usr/bin/python3 on 127.0.0.1 at a free port for one
// test: given its script as JSON text, it greets, answers GET, SET, SCAN and
// the control commands, and logs every connection and command line, which
// the accessors below read back. The daemon is stopped when the object
// goes. When python3 is missing, started() is false and failure() says why,
// so that the test can skip.
#pragma once

#include "libbase/tests/support/PythonPeer.h"
#include "libnet/SocketAddress.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tamrix {
namespace antivirus {
namespace test {

class FakeSavapiDaemon {
public:
    explicit FakeSavapiDaemon(const std::string& script = "{}");
    ~FakeSavapiDaemon();
    FakeSavapiDaemon(const FakeSavapiDaemon&) = delete;
    FakeSavapiDaemon& operator=(const FakeSavapiDaemon&) = delete;

    bool started() const { return m_peer.started(); }
    const std::string& failure() const { return m_peer.failure(); }
    std::uint16_t port() const { return m_peer.port(); }
    net::SocketAddress address() const;
    // Kills the daemon: its port refuses connections from then on.
    void stop();

    // Connections opened so far.
    int connections() const;
    // The command lines received, in order; of one connection (numbered
    // from 1 in the order they opened) or, with 0, of all.
    std::vector<std::string> commands(int connection = 0) const;
    // Waits until the log holds the event of the connection ("+CLOSED", or
    // a command line); false when 10 s pass first.
    bool waitFor(int connection, const std::string& event) const;

    // A scratch directory of the test.
    const base::test::TempDir& dir() const { return m_peer.dir(); }

private:
    struct Entry {
        int connection;
        std::string event;
    };
    std::vector<Entry> log() const;

    tamrix::test::PythonPeer m_peer;
};

// The EICAR test string, put together at run time.
std::string eicar();

} // namespace test
} // namespace antivirus
} // namespace tamrix
