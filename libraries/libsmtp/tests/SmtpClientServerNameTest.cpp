// The name of the server a client factory connects to reaches the TLS
// handshake, on connect and after STARTTLS: a verifying client takes the
// certificate only for that name.
#include "libsmtp/SmtpClient.h"
#include "libsmtp/SmtpClientFactory.h"
#include "libsmtp/SmtpClientFactoryConfig.h"
#include "libsmtp/SmtpCommand.h"

#include "libio/IoException.h"
#include "libio/Path.h"
#include "libnet/HostPort.h"
#include "libnet/IpAddress.h"
#include "libnet/Resolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libssl/CertificateStore.h"
#include "libssl/SecureSocketConfig.h"
#include "libssl/SecureSocketManager.h"

#include "SmtpTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace smtp {
namespace {

using test::TestServer;

// Every name is this host: the test names the server as it likes and no
// query leaves the process.
class LoopbackResolver : public net::Resolver {
public:
    using net::Resolver::lookup;
    // Ignores the name and replaces the vector's contents with exactly one loopback address, so
    // the exact name, the mixed-case name and the wrong name all reach the same test server.
    void lookup(const std::string&, std::vector<net::IpAddress>* addresses) override
    {
        addresses->assign(1, net::IpAddress("127.0.0.1"));
    }
    // Reverse lookups are answered with an empty name.
    std::string lookup(const net::IpAddress&) override { return std::string(); }
};

// A client context that trusts the test server's certificate, made for
// "mx.test.example".
base::SharedPtr<ssl::SecureSocketManager> verifyingClient()
{
    // With VERIFY_REQUIRED a certificate that fails verification ends the handshake; the store is
    // loaded with the test certificate only.
    ssl::SecureSocketConfig config;
    config.verifyPeer = ssl::VERIFY_REQUIRED;
    base::SharedPtr<ssl::CertificateStore> store = ssl::CertificateStore::create();
    store->loadFile(io::Path(test::certificateFile()));
    return ssl::SecureSocketManager::create(config, store);
}

TEST(SmtpClientServerNameTest, VerifiedTlsChecksTheConfiguredServerName)
{
    // false runs STARTTLS after the greeting; true removes the STARTTLS extension and makes the
    // server start TLS as soon as the connection is made.
    for (const bool onConnect : {false, true}) {
        TestServer::Options options;
        options.config = test::fullConfig();
        if (onConnect) {
            options.config.extensions.reset(EXTENSION_STARTTLS);
            options.config.tlsOnConnect = true;
        }
        options.tls = test::serverTls();
        TestServer server(options);

        // The exact name and the one differing only in case must both be accepted; the third name
        // must be refused.
        for (const char* name : {"mx.test.example", "MX.Test.Example", "other.test.example"}) {
            const std::string label = std::string(onConnect ? "on connect, " : "STARTTLS, ") + name;
            SmtpClientFactoryConfig config;
            // The host part is the name under test, not an address, so the name itself is what
            // reaches the TLS handshake, while the port is the one the test server actually got.
            config.servers[10].push_back(net::HostPort(name, server.address().port()));
            config.client.commandTimeout = base::Timeout(test::TEST_WAIT);
            config.connectTimeout = base::Timeout(test::TEST_WAIT);
            LoopbackResolver resolver;
            SmtpClientFactory factory(net::DefaultSocketFactory::instance(), resolver, config);
            if (onConnect) {
                factory.addSecureSocketManager(verifyingClient());
            } else {
                // STARTTLS is added before the upgrade that carries the verifying context, so the
                // handshake starts only after the server has agreed to it.
                factory.addCommand(base::make_shared<StartTls>(), 0);
                factory.addCommand(base::make_shared<TlsUpgrade>(verifyingClient()), 0);
            }

            // For an accepted name, create must return a client whose secure socket is set.
            if (std::string(name) != "other.test.example") {
                base::SharedPtr<SmtpClient> client = factory.create();
                EXPECT_FALSE(client->secureSocket().empty()) << label;
                continue;
            }
            // A mismatching name must make create throw, and the error text must name the hostname
            // mismatch.
            try {
                factory.create();
                ADD_FAILURE() << label << ": a certificate for another name was taken";
            } catch (const io::IoException& e) {
                EXPECT_NE(std::string::npos, e.message().find("hostname mismatch (62)")) << label << ": "
                                                                                          << e.message();
            }
        }
        // Stopped inside the outer loop, so each mode runs against its own server.
        EXPECT_TRUE(server.stop());
    }
}

} // namespace
} // namespace smtp
} // namespace tamrix
