// A configuration file as an administrator writes it, every section with
// comments, mixed case and two levels of include, read by the root, checked,
// started, and then asked through the configuration's policy queries.
#include "config/Config.h"

#include "TestPki.h"
#include "config/parser/ConfigShim.h"
#include "config/policy/Factory.h"
#include "libbase/MailType.h"
#include "libbase/tests/TempDir.h"
#include "libio/IoException.h"
#include "libnet/IpAddress.h"
#include "libssl/Certificate.h"
#include "libssl/CertificateStore.h"
#include "libssl/TlsParty.h"
#include "policy/BatvPolicyQuery.h"
#include "policy/BlacklistQuery.h"
#include "policy/CertificateQuery.h"
#include "policy/FeatureQuery.h"
#include "policy/LocalDomainQuery.h"
#include "policy/MailActionQuery.h"
#include "policy/RecipientQuery.h"
#include "policy/TlsPolicyQuery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using tamrix::sorvane::config::Config;
using tamrix::sorvane::config::test::TestPki;
namespace queries = tamrix::sorvane::policy;

namespace {

// Tags mix case (<NoFilter> is closed by </nofilter>), and the include path is relative to this
// file's directory. Guardline and LDAP are switched off, while SNMP and freezing are on.
const char* const MAIN_FILE = R"(# Sorvane at mail.example.com
<General>
  WorkingDirectory "/var/lib/sorvane"
  PidFile "/run/sorvane.pid"   # written at start
</General>

<logging>
  syslog info mail
</logging>

include "conf.d/inbound.conf"

<SmtpRelay>
  Server 192.0.2.25:2525
  Helo relay.example.com
  <Pool>
    Name "Quarantine"
    server quarantine.example.com
  </Pool>
  <pool>
    name "bulk"
    server 192.0.2.26 prio 1
  </pool>
</SmtpRelay>

<spamengine>
  server svdb.example.com prio 1
  threads 8
  <NoFilter>
    enable yes
    network 10.0.0.0/8
  </nofilter>
</spamengine>

<guardline>
  server 127.0.0.1
  enable no
</guardline>

<snmp>
  enable yes
  listenaddress 127.0.0.1
  community "public"
</snmp>

<freezing>
  Enable yes
  FridgeDirectory "/var/spool/sorvane/fridge"
  maxthawtasks 4
  daytime 7:00 22:00
</freezing>

<ldap>
  enable no
  server ldap.example.com:389
  bind simple "cn=reader" password "secret"
</ldap>
)";

// The include of "tls.conf" here is the second level and is resolved inside conf.d. The pool
// "bulk" referenced below is defined in the main file.
const char* const INBOUND_FILE = R"(# the inbound service
<smtpserver>
  listenaddress 127.0.0.1:2525
  MaxConnections 200
  <localdomains>
    example.com
  </localdomains>
  <recipients>
    domain *example.com
  </recipients>
  <permissions>
    <relay>
      allow 10.0.0.0/8
    </relay>
  </permissions>
  <blacklists>
    <senderips>
      source 203.0.113.0/24
    </senderips>
    <mailfroms>
      address spammer@bad.example
    </mailfroms>
  </blacklists>
  <BATV>
    enable yes
    key "batv-key"
    domain *example.com enforced
    <exceptions>
      clientip 10.0.0.0/8
    </exceptions>
  </batv>
</smtpserver>

include "tls.conf"

<usersettings>
  feature spam on
  feature virus on
  <recipient>
    domain *example.com
    <mailactions>
      <senderip>
        source 198.51.100.0/24
        userelay "bulk"
      </senderip>
      <mailfrom>
        domain partner.example
        addheader X-Partner "yes"
      </mailfrom>
      <mailtype>
        category spam
        quarantine
      </mailtype>
      <MailType>
        category bulk
        reject
      </MailType>
    </mailactions>
    <rejectafterfreezing>
      delete
    </rejectafterfreezing>
  </recipient>
</usersettings>
)";

// Paths here are relative to this file's directory, conf.d.
const char* const TLS_FILE = R"(<Tls>
  certificate "../certs/server.pem"
  privatekey "../certs/server.key"
  <policy>
    domain example.com
    trustedcertificate "../certs/a-ca.pem"
    <validation>
      clientip 192.0.2.0/24
      encryption verified "client.a.example"
    </validation>
  </policy>
</tls>
)";

class RealisticFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body when the test certificates are not available.
        if (!pki.ok())
            GTEST_SKIP() << pki.failure();
        // Copies the certificates and key into certs/, so the "../certs/..." paths from
        // conf.d/tls.conf find them.
        ASSERT_EQ(0, dir.run("mkdir -p conf.d certs && cp '" + pki.serverCertificate() + "' '" + pki.serverKey() +
                             "' '" + pki.fileAuthority() + "' certs/"));
        dir.write("sorvane.conf", MAIN_FILE);
        dir.write("conf.d/inbound.conf", INBOUND_FILE);
        dir.write("conf.d/tls.conf", TLS_FILE);
    }

    // One shared PKI instance; its certificates are only read here.
    const TestPki& pki = TestPki::instance();
    const base::test::TempDir dir{"sorvane-realistic"};
};

} // namespace

TEST_F(RealisticFileTest, ParsesValidatesStartsAndAnswers)
{
    Config config;
    try {
        // A parse failure becomes a test failure carrying its message. validate() and startup()
        // below throw out of the test if they fail.
        sorvane::config::parser::config_shim(config).parseFile(io::Path(dir.path("sorvane.conf")));
    } catch (const io::ParseFailed& e) {
        FAIL() << e.message();
    }
    config.validate();
    config.startup();

    // "../certs/server.pem" from conf.d is resolved against conf.d, which gives the certs
    // directory under the temporary root.
    EXPECT_EQ(dir.path("certs/server.pem"), config.smtpin.tls.Certificate.value().toString());
    EXPECT_TRUE(config.isSet.snmp);
    EXPECT_TRUE(config.isSet.freezing);
    // maxthawtasks in the freezing section sets the thaw thread count.
    EXPECT_EQ(4u, config.arbiter.thawThreads);
    EXPECT_EQ(1u, config.smtpin.listenAddresses.size());

    sorvane::config::policy::Factory factory(config.policy);
    const net::IpAddress outside("192.0.2.99");
    const net::EmailAddress sender("someone@sender.example");
    const net::EmailAddress user("user@example.com");

    // The local domain example.com also covers mail.example.com.
    EXPECT_TRUE(factory.createLocalDomainQuery()->isLocalDomain(net::DomainName("mail.example.com")));
    EXPECT_FALSE(factory.createLocalDomainQuery()->isLocalDomain(net::DomainName("example.org")));
    // The recipient pattern "*example.com" accepts addresses in sub.example.com.
    EXPECT_TRUE(factory.createRecipientQuery()->isValidRecipient(net::EmailAddress("x@sub.example.com")));
    EXPECT_FALSE(factory.createRecipientQuery()->isValidRecipient(net::EmailAddress("x@example.org")));

    // reason starts as BLACKLIST_MAILFROM, so overwriting it with BLACKLIST_IP shows which list
    // matched.
    queries::BlacklistReason reason = queries::BLACKLIST_MAILFROM;
    EXPECT_TRUE(factory.createBlacklistQuery()->isBlacklisted(net::IpAddress("203.0.113.5"), sender, user, reason));
    EXPECT_EQ(queries::BLACKLIST_IP, reason);
    EXPECT_TRUE(factory.createBlacklistQuery()->isBlacklisted(outside, net::EmailAddress("spammer@bad.example"), user,
                                                              reason));
    EXPECT_EQ(queries::BLACKLIST_MAILFROM, reason);
    EXPECT_FALSE(factory.createBlacklistQuery()->isBlacklisted(outside, sender, user, reason));

    EXPECT_EQ(queries::BATV_ENFORCED, factory.createBatvPolicyQuery()->getBatvPolicy(outside, sender, user));
    EXPECT_TRUE(config.smtpin.batv.enable);

    const queries::TlsPolicyParameters tls =
        factory.createTlsPolicyQuery()->getTlsPolicy(net::IpAddress("192.0.2.7"), sender, user);
    EXPECT_EQ(queries::TLS_POLICY_VERIFIED, tls.requirement);
    EXPECT_EQ("client.a.example", tls.commonName);
    const base::SharedPtr<ssl::CertificateStore> store =
        factory.createCertificateQuery()->getCertificates(tls.certificates);
    ASSERT_NE(nullptr, store.get());
    // The store built from the policy's trusted certificate accepts the PKI's client certificate.
    EXPECT_TRUE(store->verify(ssl::Certificate(io::Path(pki.fileClient())), ssl::TLS_CLIENT, 9));

    const auto features = factory.createFeatureQuery()->getFeatures(user);
    EXPECT_TRUE(features.isSet(queries::FEATURE_SPAM));
    EXPECT_TRUE(features.isSet(queries::FEATURE_VIRUS));

    const auto actions = factory.createMailActionQuery();
    const base::MailType spam(base::mailtypes::MAJOR_SPAM, base::mailtypes::MINOR_NORMAL);
    const base::MailType clean(base::mailtypes::MAJOR_CLEAN, base::mailtypes::MINOR_NORMAL);
    // Joins the actions with ", " to compare them as one string.
    const auto texts = [](const std::vector<queries::MailAction>& list) {
        std::string text;
        for (const auto& action : list)
            text += (text.empty() ? "" : ", ") + queries::toString(action);
        return text;
    };
    EXPECT_EQ("SET-SERVER bulk",
              texts(actions->getMailActions(net::IpAddress("198.51.100.3"), sender, user, clean,
                                            queries::MailActionQuery::STAGE_INITIAL)));
    EXPECT_EQ("ADD-HEADER X-Partner: yes",
              texts(actions->getMailActions(outside, net::EmailAddress("a@partner.example"), user, clean,
                                            queries::MailActionQuery::STAGE_INITIAL)));
    // The quarantine action for spam shows up as sending to the Quarantine pool followed by
    // delivery.
    EXPECT_EQ("SET-SERVER Quarantine, DELIVER",
              texts(actions->getMailActions(outside, sender, user, spam, queries::MailActionQuery::STAGE_INITIAL)));
    const base::MailType bulk(base::mailtypes::MAJOR_BULK, base::mailtypes::MINOR_NORMAL);
    EXPECT_EQ("REJECT",
              texts(actions->getMailActions(outside, sender, user, bulk, queries::MailActionQuery::STAGE_INITIAL)));
    // At the after-freezing stage, the rejectafterfreezing section's "delete" replaces the bulk
    // category's "reject".
    EXPECT_EQ("DELETE", texts(actions->getMailActions(outside, sender, user, bulk,
                                                      queries::MailActionQuery::STAGE_AFTER_FREEZING)));
    // Both pool names referenced by mail actions are recorded with their spelling, "bulk" first.
    EXPECT_EQ((std::vector<std::string>{"bulk", "Quarantine"}), config.referencedPools);
}

TEST_F(RealisticFileTest, AnUndefinedPoolIsRefused)
{
    // Appends a usersettings section to tls.conf that references a pool no file defines.
    dir.write("conf.d/tls.conf", std::string(TLS_FILE) + "<usersettings>\n<mailactions>\n<mailtype>\n"
                                                         "category spam\nuserelay \"nowhere\"\n"
                                                         "</mailtype>\n</mailactions>\n</usersettings>\n");
    Config config;
    // Parsing accepts the unknown pool name; only validate() refuses it.
    sorvane::config::parser::config_shim(config).parseFile(io::Path(dir.path("sorvane.conf")));
    try {
        config.validate();
        FAIL() << "validated";
    } catch (const debug::Exception& e) {
        EXPECT_EQ("SMTP relay pool 'nowhere' not defined", e.message());
    }
}
