// The TLS recipient check on the engine: policies entered by the settings'
// evaluation, certificates made by openssl, reverse names from dnsmasq,
// clients speaking Python's smtplib.
#include "SmtpInHarness.h"

#include "config/policy/CertificateConfig.h"
#include "config/policy/CertificateQuery.h"
#include "config/policy/TlsPolicyConfig.h"
#include "config/policy/TlsPolicyQuery.h"
#include "libbase/tests/TempDir.h"
#include "libdns/tests/Dnsmasq.h"
#include "libdns/tests/ScriptedDnsServer.h"
#include "libio/IoException.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "mgmt/SmtpErrorInfo.h"
#include "mgmt/SmtpServiceInRecord.h"
#include "smtpin/Policy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::smtpin::test;
namespace smtpin = tamrix::sorvane::smtpin;
namespace svmgmt = tamrix::sorvane::mgmt;
namespace svconfig = tamrix::sorvane::config::policy;
namespace svcommon = tamrix::sorvane::common;

namespace {

using Replies = std::vector<std::string>;

// A CA, two client certificates it signed (client.example, other.example),
// one self-signed client.example it did not, and the server's own.
struct TlsTestFiles {
    // One shell script makes every file in the temporary directory. Because of set -e, any failing
    // openssl step ends the script with a nonzero status and leaves made false.
    TlsTestFiles() : dir("smtpin-tls")
    {
        // Each certificate gets a new unencrypted P-256 key (-nodes) and is valid for 30 days.
        const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30";
        // Only ca.pem carries CA constraints, so it can sign client.pem and other.pem.
        // stranger.pem has the same common name as client.pem but is self-signed, so only its
        // chain tells them apart.
        const std::string script =
            "set -e; cd " + dir.path("") + "; exec >/dev/null 2>&1\n"
            "openssl req -x509 " + key + " -subj /CN=Test-CA -keyout ca.key -out ca.pem "
            "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign\n"
            "for name in client other; do\n"
            "  openssl req " + key + " -subj /CN=$name.example -keyout $name.key -out $name.csr\n"
            "  openssl x509 -req -in $name.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -out $name.pem\n"
            "done\n"
            "openssl req -x509 " + key + " -subj /CN=client.example -keyout stranger.key -out stranger.pem\n"
            "openssl req -x509 " + key + " -subj /CN=mx.test.example -keyout server.key -out server.pem\n";
        // The whole script sits inside single quotes; it contains none itself, and a directory
        // path containing one would break the quoting.
        made = std::system(("/bin/sh -c '" + script + "'").c_str()) == 0;
    }

    std::string path(const std::string& name) const { return dir.path(name); }
    // "STARTTLS <cert> <key>" for the named client.
    std::string startTls(const std::string& name) const
    {
        return "STARTTLS " + path(name + ".pem") + " " + path(name + ".key");
    }

    base::test::TempDir dir;
    bool made = false;
};

smtpin::Policy policyFor(const std::string& domain, svcommon::EncryptionMode mode, const std::string& name,
                         const std::string& trusted)
{
    smtpin::Policy policy;
    policy.recipients.push_back({net::DomainName(domain), base::BitFlags<net::DomainScopeFlags, 32>()});
    policy.recipients.back().second.set(net::MATCH_EXACT);
    smtpin::Validation validation;
    validation.clients.push_back(net::Netmask(net::IpAddress("127.0.0.0"), 8));
    validation.encryption = svcommon::Encryption(mode, name);
    policy.validations.push_back(validation);
    if (!trusted.empty())
        policy.TrustedCertificate = io::Path(trusted.c_str());
    return policy;
}

class TlsRecipientPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!havePeer("/usr/bin/python3") || !havePeer("/usr/bin/openssl"))
            GTEST_SKIP() << "python3 or openssl is not installed";
        // When the tools are present but making the files failed, the test fails instead of being
        // skipped.
        ASSERT_TRUE(files.made);
        const std::string ca = files.path("ca.pem");
        // enc.example only needs encryption, named.example needs a verified certificate named
        // client.example, ptr.example needs a verified certificate with no name given, and
        // optional.example accepts plain text.
        for (const smtpin::Policy& policy :
             {policyFor("enc.example", svcommon::ENCRYPTION_ENFORCED, "", ""),
              policyFor("named.example", svcommon::ENCRYPTION_VERIFIED, "client.example", ca),
              policyFor("ptr.example", svcommon::ENCRYPTION_VERIFIED, "", ca),
              policyFor("optional.example", svcommon::ENCRYPTION_OPTIONAL, "", "")}) {
            // Both configs are filled before the queries are built from them below.
            policy.evaluate(certificates);
            policy.evaluate(tlsPolicies);
        }
        // plain.example is local but has no policy, so it is accepted without TLS.
        options.localDomains->domains = {"enc.example", "named.example", "ptr.example", "optional.example",
                                         "plain.example"};
        useServerTls(options.settings, files.path("server.pem"), files.path("server.key"));
        options.tlsPolicies = base::make_shared<svconfig::TlsPolicyQuery>(tlsPolicies);
        options.certificates = base::make_shared<svconfig::CertificateQuery>(certificates);
    }

    // Reverse names from dnsmasq: 127.0.0.1 is client.example, 127.0.0.2
    // has none. False when dnsmasq cannot run here.
    bool useDnsmasq()
    {
        dnsmasq.reset(new dns::test::Dnsmasq({"--local=/arpa/", "--ptr-record=1.0.0.127.in-addr.arpa,client.example"}));
        if (!dnsmasq->started())
            return false;
        useNameServer(dnsmasq->port());
        return true;
    }

    void useNameServer(std::uint16_t port)
    {
        options.dnsPort = port;
    }

    // Static, so the openssl script runs once for the program and every test of the fixture shares
    // the files.
    static TlsTestFiles files;
    base::UniquePtr<dns::test::Dnsmasq> dnsmasq;
    svconfig::TlsPolicyConfig tlsPolicies;
    svconfig::CertificateConfig certificates;
    SmtpInHarness::Options options;
};

TlsTestFiles TlsRecipientPeerTest::files;

const std::vector<std::string> GREETING = {"EHLO c.example", "MAIL FROM:<s@sender.example>"};

Replies after(const Replies& replies, std::size_t skip)
{
    // Returns an empty vector when there are no replies past skip, so a dialogue that ends early
    // fails the comparison instead of reading out of range.
    return replies.size() > skip ? Replies(replies.begin() + skip, replies.end()) : Replies();
}

} // namespace

// This is a macro rather than a function because GTEST_SKIP returns only from the function it
// appears in, and here that must be the test body.
#define USE_DNSMASQ()                                    \
    do {                                                 \
        if (!useDnsmasq())                               \
            GTEST_SKIP() << dnsmasq->failure();          \
    } while (0)

TEST_F(TlsRecipientPeerTest, EncryptionRequiredBeforeStartTls)
{
    USE_DNSMASQ();
    SmtpInHarness harness(options);
    const Replies replies = smtpDialogue(
        harness, {"EHLO c.example", "MAIL FROM:<s@sender.example>", "RCPT TO:<a@enc.example>",
                  "RCPT TO:<a@plain.example>", "RCPT TO:<a@optional.example>", "RSET", "STARTTLS", "EHLO c.example",
                  "MAIL FROM:<s@sender.example>", "RCPT TO:<a@enc.example>", "RCPT TO:<a@named.example>"});
    // Reply 0 is the greeting, so reply 3 is the first RCPT and reply 11 is the last.
    ASSERT_EQ(12u, replies.size()) << ::testing::PrintToString(replies);
    EXPECT_EQ("550 TLS encryption required", replies[3]);
    EXPECT_EQ("250 OK", replies[4]);
    EXPECT_EQ("250 OK", replies[5]);
    EXPECT_EQ("250 OK", replies[10]);
    // The STARTTLS here carries no client certificate, so named.example refuses with the reason
    // "missing client certificate".
    EXPECT_EQ("550 TLS verification failed", replies[11]);
    EXPECT_TRUE(harness.logged().has("] TLS encryption required from <s@sender.example> to <a@enc.example>"));
    EXPECT_TRUE(harness.logged().has("] TLS certificate verification failed from <s@sender.example> to "
                                     "<a@named.example> error \"missing client certificate\""));
    // The management record counts each reason per command, and each refusal above adds one.
    const auto service = harness.mgmt().getServiceIn(harness.address());
    EXPECT_EQ(1u, service->error(svmgmt::REASON_TLS_REQUIRED, "RCPT")->count.value().first);
    EXPECT_EQ(1u, service->error(svmgmt::REASON_TLS_VERIFICATION, "RCPT")->count.value().first);
}

TEST_F(TlsRecipientPeerTest, ClientCertificatesAreVerified)
{
    USE_DNSMASQ();
    SmtpInHarness harness(options);
    const std::vector<std::string> rcpts = {"RCPT TO:<a@named.example>", "RCPT TO:<a@ptr.example>"};
    const struct {
        const char* client;
        const char* source;
        Replies replies;
        const char* error;
    } rows[] = {
        {"client", "127.0.0.1", {"250 OK", "250 OK"}, nullptr},
        {"other", "127.0.0.1", {"550 TLS verification failed", "550 TLS verification failed"}, "wrong common name"},
        {"stranger", "127.0.0.1", {"550 TLS verification failed", "550 TLS verification failed"},
         "client certificate not trusted"},
        {"client", "127.0.0.2", {"250 OK", "550 TLS verification failed"}, "missing reverse dns entry"},
    };
    for (const auto& row : rows) {
        const Replies replies =
            smtpDialogue(harness, {"EHLO c.example", files.startTls(row.client), "EHLO c.example",
                                   "MAIL FROM:<s@sender.example>", rcpts[0], rcpts[1]},
                         row.source);
        // Skipping 5 drops the greeting, EHLO, STARTTLS, second EHLO and MAIL FROM, which leaves
        // the two RCPT replies.
        EXPECT_EQ(row.replies, after(replies, 5)) << row.client << " " << row.source;
        if (row.error) {
            // The log builds up across rows on the one harness, so each row's error only has to
            // appear somewhere in it.
            EXPECT_TRUE(harness.logged().has(std::string("error \"") + row.error + "\"")) << row.error;
        }
    }
}

TEST_F(TlsRecipientPeerTest, ReverseNameKeepsTheCaseOfItsZone)
{
    // The PTR answer is Client.Example in mixed case, and the certificate for client.example is
    // still expected to pass.
    const dns::test::ScriptedDnsServer server(R"([
        {"name": "1.0.0.127.in-addr.arpa", "type": "PTR",
         "answer": ["1.0.0.127.in-addr.arpa. 300 IN PTR Client.Example."]}
    ])");
    if (!server.started())
        GTEST_SKIP() << server.failure();
    useNameServer(server.port());
    SmtpInHarness harness(options);
    const Replies replies = smtpDialogue(harness, {"EHLO c.example", files.startTls("client"), "EHLO c.example",
                                                   "MAIL FROM:<s@sender.example>", "RCPT TO:<a@ptr.example>"});
    EXPECT_EQ((Replies{"250 OK"}), after(replies, 5));
}

TEST(SmtpInTlsSettings, MissingTrustedCertificateStopsTheEvaluation)
{
    svconfig::CertificateConfig store;
    const smtpin::Policy policy =
        policyFor("named.example", svcommon::ENCRYPTION_VERIFIED, "", "/nonexistent/ca.pem");
    try {
        policy.evaluate(store);
        // Reached only if evaluate returns without throwing.
        FAIL() << "no exception";
    } catch (const io::IoException& e) {
        EXPECT_STREQ("invalid path to certificate `/nonexistent/ca.pem'", e.what());
    }
}
