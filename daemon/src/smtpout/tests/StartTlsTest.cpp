// The relay pools' TLS policy against aiosmtpd offering STARTTLS with
// certificates made at test time: what each mode lets through, and the
// text a refused relay leaves in the pool's "No server available" error.
// The pools here resolve through a stub, which also answers (or does not
// answer) the reverse lookups of address-literal relays.
#include "smtpout/StartTls.h"

#include "RelayFixtures.h"
#include "libbase/UniquePtr.h"
#include "libdebug/Exception.h"
#include "libnet/IpAddress.h"
#include "libnet/NameNotFound.h"
#include "libnet/Resolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsmtp/SmtpClientFactory.h"
#include "libsmtp/SmtpClientPool.h"
#include "libsmtp/SmtpCommand.h"
#include "libssl/CertificateStore.h"
#include "libssl/Cipher.h"
#include "libssl/TlsError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace smtpout {
namespace {

using smtp::clienttest::AioServer;
using test::Certificates;
using test::TestTransaction;

// Every name is 127.0.0.1; the reverse name is the one given, or none.
class StubResolver : public net::Resolver {
public:
    explicit StubResolver(const std::string& reverse) : m_reverse(reverse) {}

    using net::Resolver::lookup;
    void lookup(const std::string&, std::vector<net::IpAddress>* addresses) override
    {
        addresses->assign(1, net::IpAddress("127.0.0.1"));
    }
    std::string lookup(const net::IpAddress& address) override
    {
        if (m_reverse.empty())
            throw net::NameNotFound(address.toString(), __FILE__, __LINE__);
        return m_reverse;
    }

private:
    std::string m_reverse;
};

struct TlsCase {
    const char* name;
    // Options of aiosmtpd besides the certificate; the certificate file
    // ("" offers no STARTTLS).
    const char* aioOptions;
    const char* certificate;
    common::EncryptionMode mode;
    // The expected name for mode verified; "" leaves it to the host name or the reverse lookup.
    const char* serverName;
    // The host the relay is configured under ("" the address literal) and
    // the stub's reverse name ("" none).
    const char* host;
    const char* reverse;
    // Empty: delivered; else the pool's error.
    const char* error;
};

class StartTlsTest : public ::testing::Test {
protected:
    // Made once for the suite: CAs "ca" and "foreign", servers "relay" (relay.test) and "wild"
    // (*.test) signed by ca, "foreign-relay" signed by foreign, and "self" self-signed. The &&
    // chain stops at the first openssl failure and leaves s_ready false.
    static void SetUpTestSuite()
    {
        s_certificates = base::make_unique<Certificates>();
        s_ready = s_certificates->makeCa("ca") && s_certificates->makeCa("foreign") &&
                  s_certificates->makeServer("relay", "relay.test", "ca") &&
                  s_certificates->makeServer("wild", "*.test", "ca") &&
                  s_certificates->makeServer("foreign-relay", "relay.test", "foreign") &&
                  s_certificates->makeServer("self", "relay.test", "");
    }
    static void TearDownTestSuite()
    {
        // Drops the certificates after the last test of the suite.
        s_certificates.reset();
    }

    static base::UniquePtr<Certificates> s_certificates;
    static bool s_ready;
};

base::UniquePtr<Certificates> StartTlsTest::s_certificates;
bool StartTlsTest::s_ready = false;

TEST_F(StartTlsTest, PolicyByMode)
{
    REQUIRE_AIOSMTPD();
    ASSERT_TRUE(s_ready) << "openssl could not make the certificates";
    // In "454 fails even optional", the relay advertises STARTTLS with no certificate behind it,
    // so the command is refused and even mode optional fails. The address-literal cases leave host
    // empty and depend on the stub's reverse name.
    const std::vector<TlsCase> cases = {
        {"optional without STARTTLS", "", "", common::ENCRYPTION_OPTIONAL, "", "", "", ""},
        {"enforced without STARTTLS", "", "", common::ENCRYPTION_ENFORCED, "", "", "", "No TLS offered"},
        {"enforced takes a self-signed certificate", "", "self", common::ENCRYPTION_ENFORCED, "", "", "", ""},
        {"454 fails even optional", "'add': ['STARTTLS']", "", common::ENCRYPTION_OPTIONAL, "", "", "", "STARTTLS"},
        {"verified by configured name", "", "relay", common::ENCRYPTION_VERIFIED, "relay.test", "", "", ""},
        {"verified, foreign CA", "", "foreign-relay", common::ENCRYPTION_VERIFIED, "relay.test", "", "",
         "Verification failed"},
        {"verified, self-signed", "", "self", common::ENCRYPTION_VERIFIED, "relay.test", "", "",
         "Verification failed"},
        {"verified, letter case", "", "relay", common::ENCRYPTION_VERIFIED, "Relay.test", "", "",
         "Common name mismatch, expected \"Relay.test\" but was \"relay.test\""},
        {"wildcard is no pattern", "", "wild", common::ENCRYPTION_VERIFIED, "relay.test", "", "",
         "Common name mismatch, expected \"relay.test\" but was \"*.test\""},
        {"wildcard matches itself", "", "wild", common::ENCRYPTION_VERIFIED, "*.test", "", "", ""},
        {"address literal, reverse name", "", "relay", common::ENCRYPTION_VERIFIED, "", "", "relay.test", ""},
        {"address literal, no reverse name", "", "relay", common::ENCRYPTION_VERIFIED, "", "", "",
         "Reverse lookup of server address failed: 127.0.0.1"},
        // The configured host name is what the relay must prove; what the
        // reverse lookup says plays no part.
        {"host name checked", "", "relay", common::ENCRYPTION_VERIFIED, "", "relay.test", "other.test", ""},
        {"host name mismatch", "", "relay", common::ENCRYPTION_VERIFIED, "", "mx.test", "relay.test",
         "Common name mismatch, expected \"mx.test\" but was \"relay.test\""},
    };
    for (const TlsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string options = c.aioOptions;
        // Options are joined with ", " only when both parts exist; "'add': ['STARTTLS']" or the
        // tls option may also stand alone.
        if (*c.certificate != '\0')
            options += (options.empty() ? "" : ", ") + s_certificates->tlsOption(c.certificate);
        AioServer aio("{" + options + "}");
        ASSERT_TRUE(aio.running());

        // Built per case, so each case sets its own reverse name.
        StubResolver resolver(c.reverse);
        SmtpOutPoolConfig settings = test::poolFor({aio.address()});
        // Swaps the address literal for the host name at the same port; the stub still resolves it
        // to 127.0.0.1.
        if (*c.host != '\0')
            settings.factory.servers[0].front() = net::HostPort(c.host, aio.address().port());
        const base::SharedPtr<ssl::CertificateStore> store = ssl::CertificateStore::create();
        // Only "ca" is trusted, so the foreign and self-signed chains fail verification.
        store->loadFile(io::Path(s_certificates->path("ca.pem")));
        const base::SharedPtr<smtp::SmtpClientFactory> factory = base::make_shared<smtp::SmtpClientFactory>(
            net::DefaultSocketFactory::instance(), resolver, settings.factory);
        // The same stub serves the factory's forward lookups and the policy's reverse ones.
        factory->addCommand(base::make_shared<StartTls>(common::Encryption(c.mode, c.serverName), store, resolver), 0);
        // The second greeting runs after StartTls, both at priority 0 in the order added.
        factory->addCommand(base::make_shared<smtp::Helo>(), 0);
        smtp::SmtpClientPool pool(factory, settings.pool);

        TestTransaction t;
        if (*c.error == '\0') {
            // A delivered case must leave exactly one message at the relay and skips the refusal
            // checks.
            EXPECT_TRUE(pool.execute(t.transaction));
            ASSERT_EQ(1u, aio.messages().size());
            continue;
        }
        try {
            pool.execute(t.transaction);
            ADD_FAILURE() << "delivered";
        } catch (const debug::Exception& e) {
            const std::string what = e.what();
            // Position 0 means the text begins with the pool's prefix; the case's error may follow
            // anywhere after it.
            EXPECT_EQ(0u, what.find("No server available: ")) << what;
            EXPECT_NE(std::string::npos, what.find(c.error)) << what;
        }
        // Nothing went out in the clear, or at all.
        for (const std::string& command : aio.commands())
            EXPECT_NE(0u, command.find("MAIL")) << command;
        EXPECT_TRUE(aio.messages().empty());
    }
}

TEST(StartTlsCipherTest, NullCipherIsRefused)
{
    // A default Cipher is refused as NULL, while one secret bit is already enough to pass.
    ssl::Cipher none;
    try {
        StartTls::checkCipher(none);
        ADD_FAILURE() << "accepted";
    } catch (const ssl::TlsError& e) {
        EXPECT_EQ(std::string("NULL cipher"), e.what());
    }
    ssl::Cipher one;
    one.bits = 1;
    EXPECT_NO_THROW(StartTls::checkCipher(one));
}

TEST(StartTlsCipherTest, EmptyStoreIsAnAssertion)
{
    // A null store is refused at construction with a debug::Exception, here in mode verified.
    EXPECT_THROW(
        StartTls(common::Encryption(common::ENCRYPTION_VERIFIED, ""), base::SharedPtr<ssl::CertificateStore>()),
        debug::Exception);
}

} // namespace
} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
