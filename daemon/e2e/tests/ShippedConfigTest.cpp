// The configuration shipped in etc/sorvane.conf, read as the daemon reads
// it when started by scripts/run: it parses, validates and completes, and
// its answers are the ones the README promises: where it listens and
// relays, which mail is local, and that nobody relays through it, loopback
// clients included.
#include "E2eSupport.h"

#include "config/Config.h"
#include "config/Options.h"
#include "config/policy/Factory.h"
#include "libbase/tests/TempDir.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libmime/Header.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libsdkpp/Nofilter.h"
#include "libbase/MailType.h"
#include "policy/LocalDomainQuery.h"
#include "policy/MailAction.h"
#include "policy/MailActionQuery.h"
#include "policy/RecipientQuery.h"
#include "smtpin/AclSettings.h"
#include "smtpout/SmtpOutConfig.h"

#include <gtest/gtest.h>

#include <list>
#include <sstream>
#include <string>
#include <vector>

using namespace tamrix;
using tamrix::sorvane::config::Config;

namespace {

// The README's example of mail actions, word for word.
const char* const README_MAIL_ACTIONS = R"(<usersettings>
  <mailactions>
    <mailtype>
      category spam
      addheader X-Spam "yes"
      rewritesubject "[SPAM] %s"
    </mailtype>
    <mailtype>
      category dangerous.virus
      reject
    </mailtype>
  </mailactions>
</usersettings>
)";

// As the run script starts the daemon: the file and a working directory on
// the command line, read, validated and completed by the option set.
void readConfigFile(Config& config, const std::string& path)
{
    const base::test::TempDir work("sorvane-shipped-work");
    const std::string workPath = work.path("");
    const std::vector<const char*> argv{"sorvane", "--config", path.c_str(), "-w", workPath.c_str(), nullptr};
    sorvane::config::Options options;
    options.parse(static_cast<int>(argv.size() - 1), argv.data());
    try {
        ASSERT_TRUE(options.evaluate(config, nullptr));
    } catch (const io::ParseFailed& e) {
        FAIL() << e.message();
    }
}

void readShipped(Config& config)
{
    readConfigFile(config, sorvane::e2e::shippedConfigFile());
}

} // namespace

TEST(ShippedConfig, ListensRelaysAndScansOnLoopbackOnly)
{
    Config config;
    ASSERT_NO_FATAL_FAILURE(readShipped(config));

    ASSERT_EQ(1u, config.smtpin.listenAddresses.size());
    EXPECT_EQ(net::SocketAddress(net::IpAddress("127.0.0.1"), 2525), *config.smtpin.listenAddresses.begin());

    const auto pool = config.smtpout.pools.find(sorvane::smtpout::DEFAULT_POOL_NAME);
    ASSERT_NE(config.smtpout.pools.end(), pool);
    const auto& relays = pool->second.factory.servers;
    ASSERT_EQ(1u, relays.size());
    EXPECT_EQ((std::list<net::HostPort>{net::HostPort("127.0.0.1", 2526)}), relays.begin()->second);

    const auto servers = config.sdk.svdbs();
    ASSERT_EQ(1u, servers.size());
    EXPECT_EQ((std::list<net::HostPort>{net::HostPort("127.0.0.1", 55555)}), servers.begin()->second);
    EXPECT_TRUE(config.sdk.svdbClientKey().empty());
    EXPECT_TRUE(config.sdk.svdbServerKey().empty());
    EXPECT_TRUE(config.arbiter.tempfailOnScanError);

    EXPECT_TRUE(config.isSet.snmp);
    EXPECT_EQ(net::SocketAddress(net::IpAddress("127.0.0.1"), 1161), config.snmp.listenAddress);
    EXPECT_FALSE(config.snmp.community.empty());
    EXPECT_FALSE(config.isSet.freezing);
}

TEST(ShippedConfig, LoopbackMailIsLocalAndOtherMailIsScanned)
{
    Config config;
    ASSERT_NO_FATAL_FAILURE(readShipped(config));
    const sdkpp::Nofilter nofilter(config.arbiter.nofilter);
    const mime::Header header;
    for (const char* local : {"127.0.0.1", "127.200.3.4", "::1"})
        EXPECT_TRUE(nofilter.isLocal(net::IpAddress(local), header)) << local;
    for (const char* outside : {"192.0.2.1", "10.0.0.1", "::2", "2001:db8::1"})
        EXPECT_FALSE(nofilter.isLocal(net::IpAddress(outside), header)) << outside;
}

// No open relay: a recipient outside example.test is neither in a local
// domain nor a known recipient, and no client has the relay right.
TEST(ShippedConfig, OnlyExampleTestRecipientsAreTakenFromAnyClient)
{
    Config config;
    ASSERT_NO_FATAL_FAILURE(readShipped(config));
    sorvane::config::policy::Factory factory(config.policy);
    const auto domains = factory.createLocalDomainQuery();
    const auto recipients = factory.createRecipientQuery();

    EXPECT_TRUE(domains->isLocalDomain(net::DomainName("example.test")));
    EXPECT_TRUE(domains->isLocalDomain(net::DomainName("EXAMPLE.TEST")));
    // A local domain's subdomains count as local, but their addresses are
    // no recipients.
    EXPECT_TRUE(domains->isLocalDomain(net::DomainName("sub.example.test")));
    for (const char* address : {"user@example.test", "postmaster@example.test", "any.one+tag@example.test"})
        EXPECT_TRUE(recipients->isValidRecipient(net::EmailAddress(address))) << address;

    for (const char* domain : {"example.org", "example.test.org", "xexample.test"})
        EXPECT_FALSE(domains->isLocalDomain(net::DomainName(domain))) << domain;
    for (const char* address : {"user@example.org", "user@sub.example.test", "user@localhost"})
        EXPECT_FALSE(recipients->isValidRecipient(net::EmailAddress(address))) << address;

    for (const char* client : {"127.0.0.1", "::1", "192.0.2.1"}) {
        const std::uint32_t rights = config.smtpin.acl.getPermissions(net::IpAddress(client));
        EXPECT_EQ(0u, rights & sorvane::smtpin::AclSettings::PERMISSION_RELAY) << client;
    }
}

TEST(ShippedConfig, TakesTheReadmeMailActions)
{
    const base::test::TempDir dir("sorvane-shipped");
    dir.write("sorvane.conf", sorvane::e2e::readWholeFile(sorvane::e2e::shippedConfigFile()) + README_MAIL_ACTIONS);
    Config config;
    ASSERT_NO_FATAL_FAILURE(readConfigFile(config, dir.path("sorvane.conf")));
    sorvane::config::policy::Factory factory(config.policy);
    const auto actions = factory.createMailActionQuery();
    const auto texts = [&](base::mailtypes::MajorType major, base::mailtypes::MinorType minor) {
        std::string text;
        for (const auto& action :
             actions->getMailActions(net::IpAddress("192.0.2.1"), net::EmailAddress("a@sender.test"),
                                     net::EmailAddress("b@example.test"),
                                     base::MailType(major, minor),
                                     sorvane::policy::MailActionQuery::STAGE_INITIAL))
            text += (text.empty() ? "" : ", ") + sorvane::policy::toString(action);
        return text;
    };
    using namespace base::mailtypes;
    EXPECT_EQ("ADD-HEADER X-Spam: yes, REWRITE-SUBJECT [SPAM] %s", texts(MAJOR_SPAM, MINOR_NORMAL));
    EXPECT_EQ("REJECT", texts(MAJOR_DANGEROUS, MINOR_VIRUS));
    EXPECT_EQ("", texts(MAJOR_CLEAN, MINOR_NORMAL));
}

namespace {

// The lines that are neither blank nor comments, trimmed.
std::vector<std::string> meaningfulLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// The README shows the shipped file; it must show what the file says.
TEST(ShippedConfig, ReadmeShowsTheFile)
{
    const std::string readme = sorvane::e2e::readWholeFile(std::string(TAMRIX_E2E_SOURCE_DIR) + "/README.md");
    const std::size_t section = readme.find("## The shipped configuration");
    ASSERT_NE(std::string::npos, section);
    const std::size_t open = readme.find("```\n", section);
    ASSERT_NE(std::string::npos, open);
    const std::size_t close = readme.find("```\n", open + 4);
    ASSERT_NE(std::string::npos, close);
    EXPECT_EQ(meaningfulLines(sorvane::e2e::readWholeFile(sorvane::e2e::shippedConfigFile())),
              meaningfulLines(readme.substr(open + 4, close - open - 4)));
}

// The tests' free ports may be any of the shipped ones: each address is
// replaced once, never a port that an earlier replacement wrote.
TEST(ShippedConfig, TestPortsReplaceEachShippedPortOnce)
{
    sorvane::e2e::Ports ports;
    ports.smtp = 55555;
    ports.relay = 1161;
    ports.svdb = 2525;
    ports.snmp = 2526;
    const std::string text = sorvane::e2e::shippedConfigWith(ports);
    for (const char* line : {"listenaddress 127.0.0.1:55555\n", "server 127.0.0.1:1161\n", "server 127.0.0.1:2525\n",
                             "listenaddress 127.0.0.1:2526\n"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << " missing in\n" << text;
}
