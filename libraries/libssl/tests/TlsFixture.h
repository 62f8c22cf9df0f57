// The PKI of the TLS connection tests, made once per suite: a root, an
// intermediate, a server and a client certificate below the intermediate
// (chain files hold the leaf and the intermediate), a self-signed client,
// and an encrypted copy of the key. Plus loopback connections on 127.0.0.1
// with a free port.
#pragma once

#include "libbase/SharedPtr.h"
#include "libssl/SecureSocketConfig.h"

#include "TestPki.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace tamrix {
namespace net {
class Socket;
}

namespace ssl {

class CertificateStore;
class SecureSocketManager;

namespace test {

extern const char* const PASSPHRASE;

class TlsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static std::string file(const std::string& name) { return s_dir->path(name); }

    // A connected pair over 127.0.0.1: client end first.
    static std::pair<base::SharedPtr<net::Socket>, base::SharedPtr<net::Socket>> connectedPair();

    static SecureSocketConfig serverConfig(VerifyMode mode);
    static SecureSocketConfig clientConfig(const std::string& chain, const std::string& key);
    static base::SharedPtr<CertificateStore> trustingRoot();

    static TempDir* s_dir;
};

} // namespace test
} // namespace ssl
} // namespace tamrix
