/*
 * Tests that a client given a host name checks it against the server certificate during the
 * handshake, and that the name also goes out as SNI. SetUpTestSuite adds a second root and four
 * leaf certificates to the fixture's directory. serverWith() picks one of them for a server, and
 * client() builds a manager that trusts both roots. handshake() runs the server side in a thread
 * and returns the client's error text, so each case in the table comes down to a string
 * comparison. The last test uses the openssl server tool to see which name, if any, arrives in the
 * handshake.
 */
#include "libssl/Certificate.h"
#include "libssl/CertificateStore.h"
#include "libssl/SecureSocket.h"
#include "libssl/SecureSocketManager.h"
#include "libssl/TlsError.h"

#include "libbase/Timeout.h"
#include "libio/Path.h"
#include "libnet/IpAddress.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include "libbase/tests/support/ChildProcess.h"
#include "TlsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>

namespace tamrix {
namespace ssl {
namespace {

using tamrix::test::ChildProcess;
typedef base::SharedPtr<net::Socket> SocketPtr;
typedef base::SharedPtr<SecureSocket> SecurePtr;
typedef base::SharedPtr<SecureSocketManager> ManagerPtr;

// Bounds every handshake and send, so a stuck peer fails the test instead of hanging it.
const base::Timeout HANDSHAKE_TIMEOUT(10.0);

// Server certificates for names the fixture's server.test does not show,
// issued by a root of their own ("names-root.pem"), all with the
// fixture's key.
class HostNameTest : public test::TlsFixture {
protected:
    static void SetUpTestSuite()
    {
        // Must run first: the files below are added to the fixture's directory.
        test::TlsFixture::SetUpTestSuite();
        test::KeyPtr key = test::generateKey();
        // The root is issued with no issuer certificate. Each leaf below is issued with this root
        // and the same key in the issuer slots.
        test::X509Ptr root = test::issue(test::caRequest("Names Root", "20"), key.get(), nullptr, nullptr);
        s_dir->write("names-root.pem", test::toPem(root.get()));
        s_dir->write("names-key.pem", test::toPem(key.get()));
        const struct {
            const char* file;
            const char* commonName;
            const char* altNames;
            const char* serial;
        } leaves[] = {
            {"wildcard.pem", "*.wild.test", "DNS:*.wild.test", "21"},
            {"partial.pem", "f*.wild.test", "DNS:f*.wild.test", "22"},
            {"alt.pem", "cn.test", "DNS:alt.test", "23"},
            {"cn-only.pem", "cnonly.test", "", "24"},
        };
        for (const auto& leaf : leaves) {
            test::CertificateRequest request = test::leafRequest(leaf.commonName, leaf.serial, "serverAuth");
            // An empty altNames string adds no subjectAltName extension, so cn-only.pem has only
            // its common name to match.
            if (*leaf.altNames)
                request.extensions.push_back(std::string("subjectAltName=") + leaf.altNames);
            const test::X509Ptr x509 = test::issue(request, key.get(), root.get(), key.get());
            s_dir->write(leaf.file, test::toPem(x509.get()));
        }
    }

    static SecureSocketConfig serverWith(const std::string& certificate)
    {
        SecureSocketConfig config = serverConfig(VERIFY_NONE);
        // server-chain.pem pairs with the fixture's key from serverConfig; every certificate made
        // here needs names-key.pem instead.
        if (certificate != "server-chain.pem")
            config.privateKey = io::Path(file("names-key.pem"));
        config.certificateChain = io::Path(file(certificate));
        return config;
    }

    // Trusts both roots, so that only the name can fail.
    static ManagerPtr client(VerifyMode mode)
    {
        SecureSocketConfig config;
        config.verifyPeer = mode;
        base::SharedPtr<CertificateStore> store = trustingRoot();
        store->loadFile(io::Path(file("names-root.pem")));
        return SecureSocketManager::create(config, store);
    }

    // "" when the handshake passed, else the client's TlsError text.
    static std::string handshake(const std::string& certificate, VerifyMode mode, const std::string& name)
    {
        const ManagerPtr server = SecureSocketManager::create(serverWith(certificate));
        auto pair = connectedPair();
        SocketPtr serverEnd = pair.second;
        // The server runs in its own thread because both ends handshake at once over one connected
        // pair. Its errors are dropped, since only the client's view is tested. The future's
        // destructor waits for the thread, so each call returns with the server finished.
        std::future<void> accepted = std::async(std::launch::async, [server, serverEnd]() {
            try {
                server->open(serverEnd, HANDSHAKE_TIMEOUT);
            } catch (const debug::Exception&) {
            }
        });
        try {
            client(mode)->open(pair.first, HANDSHAKE_TIMEOUT, name);
            return std::string();
        } catch (const TlsError& e) {
            return e.message();
        }
    }
};

// OpenSSL's verification text for a name that does not match; it is compared as the end of the
// client's error message.
const std::string HOSTNAME_MISMATCH = "hostname mismatch (62)";

TEST_F(HostNameTest, VerifiedClientChecksTheNameItWasGiven)
{
    // The cases show that names match without regard to case and that a wildcard covers exactly
    // one leftmost label. A partial wildcard such as f* is refused, and an IP literal is checked
    // as an address rather than as a DNS name.
    const struct {
        const char* certificate;
        const char* name;
        std::string error;
    } cases[] = {
        {"server-chain.pem", "server.test", ""},
        {"server-chain.pem", "SERVER.Test", ""},
        {"server-chain.pem", "other.test", HOSTNAME_MISMATCH},
        {"server-chain.pem", "test", HOSTNAME_MISMATCH},
        {"server-chain.pem", "127.0.0.1", ""},
        {"server-chain.pem", "127.0.0.2", "IP address mismatch (64)"},
        // No name: the chain alone, as before.
        {"server-chain.pem", "", ""},
        {"wildcard.pem", "mx.wild.test", ""},
        {"wildcard.pem", "MX.WILD.test", ""},
        {"wildcard.pem", "a.mx.wild.test", HOSTNAME_MISMATCH},
        {"wildcard.pem", "wild.test", HOSTNAME_MISMATCH},
        {"partial.pem", "foo.wild.test", HOSTNAME_MISMATCH},
        // The common name counts only without a DNS subjectAltName.
        {"alt.pem", "alt.test", ""},
        {"alt.pem", "cn.test", HOSTNAME_MISMATCH},
        {"cn-only.pem", "cnonly.test", ""},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.certificate) + " as " + c.name;
        const std::string error = handshake(c.certificate, VERIFY_REQUIRED, c.name);
        if (c.error.empty()) {
            EXPECT_EQ("", error) << label;
            continue;
        }
        // OpenSSL's handshake error, then its verification text.
        EXPECT_NE(std::string::npos, error.find("certificate verify failed")) << label << ": " << error;
        // Compares only the tail of the message; std::min keeps substr in range when the message
        // is shorter than the expected text.
        EXPECT_EQ(c.error, error.substr(error.size() - std::min(error.size(), c.error.size())))
            << label << ": " << error;
    }
}

TEST_F(HostNameTest, UnverifiedClientDoesNotJudgeTheName)
{
    // Without verification no name error arises, whether the name is a DNS name or an address.
    EXPECT_EQ("", handshake("server-chain.pem", VERIFY_NONE, "other.test"));
    EXPECT_EQ("", handshake("wildcard.pem", VERIFY_NONE, "127.0.0.2"));
}

TEST_F(HostNameTest, OpenSslServerSeesTheNameAsSni)
{
    // server.test by default, the wildcard certificate for a client that
    // names mx.wild.test.
    ChildProcess server({"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", file("server.pem"), "-key",
                         file("key.pem"), "-cert_chain", file("intermediate.pem"), "-servername",
                         "mx.wild.test", "-cert2", file("wildcard.pem"), "-key2", file("names-key.pem"),
                         "-naccept", "2"});
    // waitForLine gives what follows this prefix on the tool's output line, here the port it bound
    // after being started on port 0; empty means it never got that far.
    const std::string port = server.waitForLine("ACCEPT 127.0.0.1:", 10);
    ASSERT_FALSE(port.empty()) << server.output();
    const net::SocketAddress address(net::IpAddress("127.0.0.1"), static_cast<unsigned short>(std::stoi(port)));
    // An address: no SNI, so the default certificate, checked by address.
    for (const char* name : {"127.0.0.1", "mx.wild.test"}) {
        // Each name gets a fresh TCP connection; the server accepts two, matching -naccept 2.
        SecurePtr socket = client(VERIFY_REQUIRED)->open(net::DefaultSocketFactory::instance().open(address),
                                                          HANDSHAKE_TIMEOUT, name);
        const std::string line = std::string("hello from ") + name + "\n";
        std::size_t sent = 0;
        while (sent < line.size())
            sent += socket->send(line.data() + sent, line.size() - sent, HANDSHAKE_TIMEOUT);
        EXPECT_TRUE(server.waitFor(line, 10)) << server.output();
        // The address gets the default certificate and mx.wild.test gets the one given with
        // -cert2, which shows the server chose by SNI.
        EXPECT_EQ(name == std::string("127.0.0.1") ? "server.test" : "*.wild.test",
                  socket->peerCertificate().subject().commonName);
    }
    // The server stops after its two connections because of -naccept 2; finish must not report -1.
    EXPECT_NE(-1, server.finish(10)) << server.output();
    const std::string output = server.output();
    const std::string seen = "Hostname in TLS extension: \"mx.wild.test\"";
    // The SNI line must appear exactly once: a search after its first position finds no second
    // one, so the connection by address sent no name.
    const std::string::size_type first = output.find(seen);
    EXPECT_NE(std::string::npos, first) << output;
    EXPECT_EQ(std::string::npos, output.find("Hostname in TLS extension", first + 1)) << output;
}

} // namespace
} // namespace ssl
} // namespace tamrix
