// Certificates and keys made with the openssl tool, once per test binary,
// in a temporary directory: two certification authorities, one as a PEM
// file and one in a hashed certificate directory, each with a client
// certificate it signed; a self-signed server certificate with its key,
// and a key that belongs to nothing. When the tool is missing or fails,
// ok() is false and failure() says why.
#pragma once

#include "libbase/tests/TempDir.h"

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace config {
namespace test {

class TestPki {
public:
    static const TestPki& instance();

    bool ok() const { return m_failure.empty(); }
    const std::string& failure() const { return m_failure; }
    std::string path(const std::string& name) const { return m_dir.path(name); }

    // The authority of the PEM file and the client certificate it signed.
    std::string fileAuthority() const { return path("a-ca.pem"); }
    std::string fileClient() const { return path("a-client.pem"); }
    // The hashed directory holding the other authority, and its client.
    std::string hashedDirectory() const { return path("hashed"); }
    std::string directoryClient() const { return path("b-client.pem"); }
    std::string serverCertificate() const { return path("server.pem"); }
    std::string serverKey() const { return path("server.key"); }
    std::string foreignKey() const { return path("foreign.key"); }

private:
    TestPki();
    bool run(const std::string& step, const std::vector<std::string>& argv);
    bool authority(const std::string& name, const std::string& commonName);
    bool client(const std::string& name, const std::string& commonName, const std::string& authority);

    base::test::TempDir m_dir;
    std::string m_failure;
};

} // namespace test
} // namespace config
} // namespace sorvane
} // namespace tamrix
