// The peers of the session, pool and availability-check tests: RSA keys
// made with the openssl tool for one test binary, and the fake
// classification-database server (fake_svdb_server.py next to this file),
// run by /usr/bin/python3 with pycryptodome on 127.0.0.1 at a free port
// and stopped when the object goes. It logs each handshake, request and
// closed connection; log() gives the lines. When a peer program is missing
// started() is false and failure() says why, so that the test can skip.
#pragma once

#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/PythonPeer.h"
#include "libio/InputStream.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "libsvproto/SvdbClientConfig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace svproto {
namespace test {

// Two key pairs: the server's and the client's.
class TestKeys {
public:
    // Made on first use, shared by the tests of the binary.
    static const TestKeys& instance();

    bool ok() const { return m_failure.empty(); }
    const std::string& failure() const { return m_failure; }
    // Files for the server: its private key, the client's public key.
    std::string serverPrivateFile() const { return m_dir.path("server.pem"); }
    std::string clientPublicFile() const { return m_dir.path("client-public.pem"); }
    // The client settings with both keys (DER) and an identification.
    SvdbClientConfig clientConfig() const;

private:
    TestKeys();

    base::test::TempDir m_dir;
    std::string m_failure;
    std::string m_serverPublic;
    std::string m_clientPrivate;
};

class FakeSvdbServer {
public:
    // Options of fake_svdb_server.py, e.g. {"--encryption", "0"}.
    explicit FakeSvdbServer(const std::vector<std::string>& options = {});
    ~FakeSvdbServer();
    FakeSvdbServer(const FakeSvdbServer&) = delete;
    FakeSvdbServer& operator=(const FakeSvdbServer&) = delete;

    bool started() const { return m_peer.started(); }
    const std::string& failure() const { return m_failure; }
    std::uint16_t port() const { return m_peer.port(); }
    // Ends the server; its port refuses connections afterwards.
    void stop();

    std::vector<std::string> log() const;
    // Log lines that begin with the prefix.
    std::vector<std::string> lines(const std::string& prefix) const;
    // Waits (bounded) until that many lines begin with the prefix.
    bool waitFor(const std::string& prefix, std::size_t count, double seconds = 20.0) const;
    // The plain bytes (type word and record) of each request of the type
    // logged so far, in order.
    std::vector<std::string> requests(int type) const;
    // The same requests decoded, e.g. decoded<NocRequest>(6).
    template <class Record>
    std::vector<Record> decoded(int type) const
    {
        std::vector<Record> records;
        for (std::string& bytes : requests(type)) {
            io::StringDevice device(bytes, io::OPEN_READ);
            io::InputStream stream(device);
            records.emplace_back();
            records.back().deserialize(stream, bytes.size());
        }
        return records;
    }

private:
    tamrix::test::PythonPeer m_peer;
    std::string m_failure;
};

// A port of 127.0.0.1 on which nothing listens.
std::uint16_t closedPort();

// A record as it goes on the wire, e.g. a scripted answer of the server
// (its --answer TYPE=FILE option).
template <class Record>
std::string serialized(const Record& record)
{
    std::string bytes;
    io::StringDevice device(bytes, io::OPEN_WRITE);
    io::OutputStream stream(device);
    record.serialize(stream);
    stream.flush();
    return bytes;
}

} // namespace test
} // namespace svproto
} // namespace tamrix
