// The key pair of the fake classification-database server as the files a
// configuration names, made with the openssl tool once per test binary:
// the client's private key and the server's public key as PEM, in the
// directory keys/ of a temporary directory. When the tool is missing or
// fails, ok() is false and failure() says why.
#pragma once

#include "libbase/tests/TempDir.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace test {

class TestSvdbKeys {
public:
    static const TestSvdbKeys& instance();

    bool ok() const { return m_failure.empty(); }
    const std::string& failure() const { return m_failure; }
    // The temporary directory; the keys lie in keys/ below it.
    const base::test::TempDir& dir() const { return m_dir; }
    std::string clientKeyFile() const { return m_dir.path("keys/client.pem"); }
    std::string serverKeyFile() const { return m_dir.path("keys/server-public.pem"); }
    // The keys as the engine takes them (PKCS#1 DER).
    std::string clientKey() const;
    std::string serverKey() const;

private:
    TestSvdbKeys();

    base::test::TempDir m_dir;
    std::string m_failure;
};

} // namespace test
} // namespace config
} // namespace sorvane
} // namespace tamrix
