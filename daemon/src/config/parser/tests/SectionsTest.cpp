// The guardline, spamengine, snmp, freezing and ldap sections of the
// daemon's configuration file, read through the root into one Config.
#include "config/Config.h"
#include "config/parser/ConfigShim.h"
#include "config/parser/tests/ReadConfigText.h"
#include "libbase/tests/TempDir.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libbase/MailType.h"
#include "libsmtp/AuthConfig.h"
#include "policy/MailAction.h"
#include "libsmtp/SmtpMessages.h"
#include "smtpin/Policy.h"
#include "smtpin/SmtpMessages.h"
#include "smtpin/Validation.h"
#include "smtpout/SmtpOutPoolConfig.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using tamrix::sorvane::config::Config;
namespace parser = tamrix::sorvane::config::parser;
namespace smtpin = tamrix::sorvane::smtpin;
namespace smtpout = tamrix::sorvane::smtpout;
namespace common = tamrix::sorvane::common;

namespace {

// Every expected failure names 's.conf' from this default. The name's directory is also the base
// for relative paths, as the TLS and key-file tests show.
std::string readSections(Config& config, const std::string& text, const std::string& name = "s.conf")
{
    return tamrix::sorvane::config::test::readConfigText(config, text, name);
}

// The throwaway Config keeps each failure case independent. An accepted text returns "", so a row
// that expects an error then fails its comparison.
std::string sectionsFailure(const std::string& text)
{
    Config config;
    return readSections(config, text);
}

} // namespace

TEST(ConfigSections, SnmpAndFreezing)
{
    Config config;
    // Section and directive names match in any case: "<SNMP>" closes with "</Snmp>" and
    // "<freezing>" with "</FREEZING>". Booleans accept yes, on and true. Daytime takes two
    // hour:minute times.
    ASSERT_EQ("", readSections(config, "<SNMP>\n"
                                       "  enable yes\n"
                                       "  listenaddress 127.0.0.1\n"
                                       "  community \"public\"\n"
                                       "  usetcp on\n"
                                       "</Snmp>\n"
                                       "<freezing>\n"
                                       "  Enable true\n"
                                       "  fridgedirectory \"/var/spool/fridge\"\n"
                                       "  maxfrozenmails 500\n"
                                       "  maxthawtasks 5\n"
                                       "  checkinterval 45\n"
                                       "  maxfreezingtime 600\n"
                                       "  daytime 6:00 22:30\n"
                                       "  invalidrecipientlimit 3\n"
                                       "</FREEZING>\n"));
    // isSet.snmp follows the section's enable line; the second configuration below has none and
    // leaves it false.
    EXPECT_TRUE(config.isSet.snmp);
    // A listen address without a port gets 161.
    EXPECT_EQ(net::SocketAddress("127.0.0.1:161"), config.snmp.listenAddress);
    EXPECT_EQ("public", config.snmp.community);
    EXPECT_TRUE(config.snmp.useTcp);
    EXPECT_TRUE(config.isSet.freezing);
    EXPECT_EQ("/var/spool/fridge", config.fridge.directory.toString());
    EXPECT_EQ(500u, config.fridge.maxFrozenMails);
    // One maxthawtasks line sets both the fridge's active limit and the arbiter's thaw threads to
    // the same value.
    EXPECT_EQ(5u, config.fridge.maxActive);
    EXPECT_EQ(5u, config.arbiter.thawThreads);
    EXPECT_EQ(base::Timeout(45), config.arbiter.freezeTime);
    EXPECT_EQ(base::Timeout(600), config.arbiter.maxFreezeTime);
    // With a single maxfreezingtime number, the night limit stays 0.
    EXPECT_EQ(base::Timeout(0), config.arbiter.maxFreezeTimeNight);
    // "6:00" is stored and printed with two hour digits.
    EXPECT_EQ("06:00", config.arbiter.daytimeStart.toString());
    EXPECT_EQ("22:30", config.arbiter.daytimeEnd.toString());
    EXPECT_EQ(3u, config.arbiter.invalidRecipientLimit);

    Config ported;
    // Port 0 in "[::1]:0" is replaced by 161, the same as a missing port.
    ASSERT_EQ("", readSections(ported, "<snmp>\nlistenaddress [::1]:0\n</snmp>\n"
                                       "<freezing>\nmaxfreezingtime 600 3600\n</freezing>\n"));
    EXPECT_EQ(net::SocketAddress("[::1]:161"), ported.snmp.listenAddress);
    EXPECT_FALSE(ported.isSet.snmp);
    EXPECT_EQ(base::Timeout(3600), ported.arbiter.maxFreezeTimeNight);
    // Without maxthawtasks the two values differ, 20 and 10, so they are tied together only when
    // the line is given.
    EXPECT_EQ(20u, ported.fridge.maxActive);
    EXPECT_EQ(10u, ported.arbiter.thawThreads);
}

TEST(ConfigSections, GuardlineAndSpamengine)
{
    Config config;
    ASSERT_EQ("", readSections(config, "<guardline>\n"
                                       "  server gl.example:2000 prio 2\n"
                                       "  enable no\n"
                                       "</guardline>\n"
                                       "<spamengine>\n"
                                       "  threads 0\n"
                                       "  server svdb1.example\n"
                                       "  server svdb2.example:4000 prio 3\n"
                                       "  dangerousextensions \"exe; com\"\n"
                                       "  <nofilter>\n"
                                       "    enable yes\n"
                                       "    network 10.0.0.0/8\n"
                                       "  </nofilter>\n"
                                       "  <antivir>\n"
                                       "    extensions \"\"\n"
                                       "  </antivir>\n"
                                       "</spamengine>\n"));
    // "enable no" comes after the server line; it turns guardline off but keeps the server.
    EXPECT_FALSE(config.smtpin.guardlineEnabled);
    // Servers are grouped by their prio value; here prio 2 holds the one server.
    ASSERT_EQ(1u, config.smtpin.guardline.servers.count(2));
    EXPECT_EQ(net::HostPort("gl.example", 2000), config.smtpin.guardline.servers.at(2).front());
    // 0 passes the grammar; the validation refuses it.
    EXPECT_EQ(0u, config.arbiter.arbiterThreads);
    EXPECT_TRUE(config.arbiter.tempfailOnScanError);
    // A spamengine server without prio lands in group 0 and without a port gets 55555. svdb2 lands
    // in group 3 with its own port.
    const sdkpp::Config::Servers servers = config.sdk.svdbs();
    ASSERT_EQ(2u, servers.size());
    EXPECT_EQ(net::HostPort("svdb1.example", 55555), servers.at(0).front());
    EXPECT_EQ(net::HostPort("svdb2.example", 4000), servers.at(3).front());
    // The quoted list splits at ';', and the space after it is dropped.
    EXPECT_EQ((sdkpp::Config::Extensions{"exe", "com"}), config.sdk.dangerousExtensions());
    EXPECT_TRUE(config.arbiter.nofilter.enabled);
    // A network line inside nofilter selects the client-address check.
    EXPECT_EQ(sdkpp::NofilterConfig::CHECK_CLIENT_ADDRESS, config.arbiter.nofilter.checks);
    // An empty antivir extensions string gives scan-always.
    EXPECT_TRUE(config.sdk.antivirScanAlways());
}

TEST(ConfigSections, LdapBindAppliesToTheServersAboveIt)
{
    Config config;
    ASSERT_EQ("", readSections(config, "<ldap>\n"
                                       "  server ldap1.example:389\n"
                                       "  server \"ldaps://ldap2.example\" prio 1\n"
                                       "  bind simple \"cn=a\" password \"x\"\n"
                                       "  server ldap3.example\n"
                                       "  maxconnections 4\n"
                                       "  library \"/usr/lib/libldap.so\"\n"
                                       "  <query>\n"
                                       "    querytype Recipients\n"
                                       "    search \"dc=example\" filter \"(mail=%(recipient))\"\n"
                                       "  </query>\n"
                                       "</ldap>\n"));
    // No enable line, so isSet.ldap stays false, as with snmp.
    EXPECT_FALSE(config.isSet.ldap);
    const auto& servers = config.ldap.servers;
    ASSERT_EQ(2u, servers.at(0).size());
    EXPECT_EQ("ldap://ldap1.example:389/", servers.at(0).front().server.uri.toString());
    // The bind line applies to the servers read before it: ldap1 and ldap2 get user "cn=a", while
    // ldap3, read after it, gets an empty user.
    EXPECT_EQ("cn=a", servers.at(0).front().auth.user);
    EXPECT_EQ(tamrix::ldap::BIND_SIMPLE, servers.at(0).front().auth.method);
    EXPECT_EQ("ldap://ldap3.example/", servers.at(0).back().server.uri.toString());
    EXPECT_EQ("", servers.at(0).back().auth.user);
    EXPECT_EQ("ldaps://ldap2.example/", servers.at(1).front().server.uri.toString());
    EXPECT_EQ("cn=a", servers.at(1).front().auth.user);
    EXPECT_EQ(4u, config.ldap.connections);
    EXPECT_EQ("/usr/lib/libldap.so", config.ldap.library.toString());
    // The search line splits into the base and the text after "filter".
    EXPECT_EQ("dc=example", config.ldap.search.base);
    EXPECT_EQ("(mail=%(recipient))", config.ldap.search.filter);
}

TEST(ConfigSections, Errors)
{
    // Each row pairs a text with its full message. A message names the directive as the grammar
    // spells it (ListenAddress, MaxThawTasks), not as written. In snmp, freezing and guardline an
    // unknown directive is a "bad directive", while spamengine and the ldap query say "unknown
    // command" with two spaces. An unclosed section is reported on the line after the last line of
    // text.
    const std::string cases[][2] = {
        {"<snmp>\nlistenaddress 127.0.0.1:99999\n</snmp>\n", "ListenAddress: port number expected, in 's.conf' line 2"},
        {"<snmp>\nport 1\n</snmp>\n", "bad directive `port', in 's.conf' line 2"},
        {"<snmp>\n</snmp> x\n", "<Snmp>: newline expected, in 's.conf' line 2"},
        {"<snmp>\nenable yes\n", "<snmp> opened at line 1 is not closed, in 's.conf' line 3"},
        {"<freezing>\n<nofilter>\n</nofilter>\n</freezing>\n", "bad directive `<nofilter>', in 's.conf' line 2"},
        {"<freezing>\ndaytime 24:00 6:00\n</freezing>\n", "Daytime: time_hour_minute, in 's.conf' line 2"},
        {"<freezing>\nmaxthawtasks x\n</freezing>\n", "MaxThawTasks: Number expected, in 's.conf' line 2"},
        {"<spamengine>\nthreads x\n</spamengine>\n", "Threads: Number expected, in 's.conf' line 2"},
        {"<spamengine>\nbogus 1\n</spamengine>\n", "unknown command  `bogus', in 's.conf' line 2"},
        {"<spamengine>\n<other>\n</other>\n</spamengine>\n",
         "unknown section  `other' inside <spamengine> opened at line 1, in 's.conf' line 2"},
        {"<spamengine>\n<nofilter>\nnetwork x\n</nofilter>\n</spamengine>\n",
         "Network: IP address expected, in 's.conf' line 3"},
        {"<guardline>\nenable maybe\n</guardline>\n", "Enable: boolean expected, in 's.conf' line 2"},
        {"<ldap>\nmaxconnections 99999999999\n</ldap>\n", "MaxConnections: Number overflow, in 's.conf' line 2"},
        {"<ldap>\n<query>\nquerytype users\n</query>\n</ldap>\n", "QueryType: recipients expected, in 's.conf' line 3"},
        {"<ldap>\n<query>\nscope base\n</query>\n</ldap>\n", "unknown command  `scope', in 's.conf' line 3"},
        {"<ldap>\n<search>\n</search>\n</ldap>\n",
         "unknown section  `search' inside <ldap> opened at line 1, in 's.conf' line 2"},
    };
    // Streaming the input text names the failing row in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(c[1], sectionsFailure(c[0])) << c[0];
}

TEST(ConfigSections, ErrorsInAnIncludedFile)
{
    // Real files are needed because include resolves its target by path.
    const base::test::TempDir dir("sorvane-sections");
    struct Case {
        const char* text;
        const char* message;
        int line;
    };
    // Each case holds its text, the message without a position, and the line in b.conf. That line
    // is one more than in the text, because of the comment line written ahead of it. The cases
    // reach deep into the other sections, so the included file's position must survive every level
    // of nesting. An example is "<Recipient>: <MailActions>: <MailFrom>:", six lines down in
    // usersettings.
    const Case cases[] = {
        {"<snmp>\nusetcp perhaps\n</snmp>\n", "UseTcp: boolean expected", 3},
        {"<freezing>\ncheckinterval -1\n</freezing>\n", "CheckInterval: Number expected", 3},
        {"<guardline>\ndatatimeout x\n</guardline>\n", "DataTimeout: Number expected", 3},
        {"<spamengine>\n<antivir>\nport 70000\n</antivir>\n</spamengine>\n", "Port: Number overflow", 4},
        {"<ldap>\nbind simple x\n</ldap>\n", "Bind: newline expected", 3},
        {"<ldap>\n<query>\nquerytype users\n</query>\n</ldap>\n", "QueryType: recipients expected", 4},
        {"<spamengine>\n<nofilter>\nnetwork x\n</nofilter>\n</spamengine>\n", "Network: IP address expected", 4},
        {"<smtprelay>\nhelo -x-\n</smtprelay>\n", "Helo: domain name, 'localhost' or 'PASSTHROUGH'", 3},
        {"<smtprelay>\n<pool>\nname x\n</pool>\n</smtprelay>\n", "Name: Quote expected", 4},
        {"<tls>\nciphers \"x\"\n</tls>\n", "bad directive `ciphers'", 3},
        {"<tls>\n<policy>\ndomain example.com\n<validation>\nclientip x\n</validation>\n</policy>\n</tls>\n",
         "ClientIp: IP address expected", 6},
        {"<tls>\n<tlsverificationexception>\n<x>\n</tlsverificationexception>\n</tls>\n",
         "invalid keyword `<x>' inside <tlsverificationexception> opened at line 3", 4},
        {"<smtpserver>\nmaxconnections 4294967296\n</smtpserver>\n", "MaxConnections: Number overflow", 3},
        {"<smtpserver>\n<messages>\nspf-unknown \"x\"\n</messages>\n</smtpserver>\n",
         "<Messages>: Undefined variable: spf-unknown", 4},
        {"<smtpserver>\n<localdomains>\n*.example.com\n</localdomains>\n</smtpserver>\n", "No wildcards permitted", 4},
        {"<smtpserver>\n<recipients>\nfoo x\n</recipients>\n</smtpserver>\n", "invalid keyword `foo'", 4},
        {"<smtpserver>\n<permissions>\n<connect>\nallow x\n</connect>\n</permissions>\n</smtpserver>\n",
         "Allow: IP address expected", 5},
        {"<smtpserver>\n<authentication>\nrequiretls x\n</authentication>\n</smtpserver>\n",
         "RequireTls: boolean expected", 4},
        {"<smtpserver>\n<blacklists>\nfoo\n</blacklists>\n</smtpserver>\n", "invalid keyword `foo'", 4},
        {"<smtpserver>\n<batv>\nkey x\n</batv>\n</smtpserver>\n", "Key: Quote expected", 4},
        {"<smtpserver>\n<batv>\n<exceptions>\nclientip x\n</exceptions>\n</batv>\n</smtpserver>\n",
         "ClientIp: IP address expected", 5},
        {"<smtpserver>\n<spf>\n<nocheck>\n</x>\n</nocheck>\n</spf>\n</smtpserver>\n",
         "closing tag `</x>' does not match <nocheck> opened at line 4", 5},
        {"<smtpserver>\n<dnsbl>\nrejectscore 0\n</dnsbl>\n</smtpserver>\n", "Score: value larger than 0 (zero)", 4},
        {"<smtpserver>\n<dnsbl>\n<blacklist>\nzone -\n</blacklist>\n</dnsbl>\n</smtpserver>\n",
         "Zone: domain part expected", 5},
        {"<usersettings>\nfeature spam maybe\n</usersettings>\n", "Feature: feature", 3},
        {"<usersettings>\n<rejectafterfreezing>\nexplode\n</rejectafterfreezing>\n</usersettings>\n",
         "<RejectAfterFreezing>: parsing of mail action: invalid mail action", 4},
        {"<usersettings>\n<recipient>\n<mailactions>\n<mailfrom>\naddress x\n</mailfrom>\n</mailactions>\n"
         "</recipient>\n</usersettings>\n",
         "<Recipient>: <MailActions>: <MailFrom>: Address: @ expected", 6},
    };
    for (const Case& c : cases) {
        // The added first line shifts every line by one, proving that positions are counted in
        // b.conf and not in a.conf.
        dir.write("b.conf", "# included\n" + std::string(c.text));
        const std::string a = dir.write("a.conf", "<general>\n</general>\ninclude \"" + dir.path("b.conf") + "\"\n");
        Config config;
        std::string message;
        try {
            // Reads from disk by path, unlike readConfigText, which parses a text in memory.
            parser::config_shim(config).parseFile(io::Path(a));
        } catch (const io::ParseFailed& e) {
            message = e.message();
        }
        EXPECT_EQ(std::string(c.message) + ", in '" + dir.path("b.conf") + "' line " + std::to_string(c.line) +
                      ", included from '" + a + "' line 3",
                  message)
            << c.text;
    }
}

TEST(ConfigSections, RelayPools)
{
    Config plain;
    ASSERT_EQ("", readSections(plain, "<general>\n</general>\n"));
    // A "DEFAULT" pool exists even when there is no smtprelay section.
    EXPECT_EQ(1u, plain.smtpout.pools.count("DEFAULT"));

    Config config;
    // Lines directly in the section fill the DEFAULT pool. Two pools share the name "bulk", and
    // one is named "default" in lower case.
    ASSERT_EQ("", readSections(config, "<SmtpRelay>\n"
                                       "  server relay.example\n"
                                       "  helo PassThrough\n"
                                       "  autoxforward yes\n"
                                       "  encryption verified \"mx.example\"\n"
                                       "  trustedcertificate \"/etc/ca.pem\"\n"
                                       "  trustedcertificatedirectory \"/etc/ca\"\n"
                                       "  asciiconversion on\n"
                                       "  <pool>\n"
                                       "    name \"bulk\"\n"
                                       "    server bulk1.example:2525 prio 1\n"
                                       "  </pool>\n"
                                       "  <pool>\n"
                                       "    name \"bulk\"\n"
                                       "    helo LocalHost\n"
                                       "  </pool>\n"
                                       "  <pool>\n"
                                       "    name \"default\"\n"
                                       "    helo mail.example\n"
                                       "  </pool>\n"
                                       "</smtprelay>\n"));
    EXPECT_TRUE(config.smtpout.autoXforward);
    EXPECT_FALSE(config.smtpout.autoXclient);
    // Three pools: DEFAULT, "bulk" and "default". A name line with "default" makes a pool of its
    // own and does not touch DEFAULT.
    ASSERT_EQ(3u, config.smtpout.pools.size());
    const smtpout::SmtpOutPoolConfig& relay = config.smtpout.pools.at("DEFAULT");
    // A server without port or prio goes into group 0 with port 25.
    EXPECT_EQ(net::HostPort("relay.example", 25), relay.factory.servers.at(0).front());
    // "helo PassThrough" sets the flag and leaves the HELO name empty.
    EXPECT_TRUE(relay.heloPassthrough);
    EXPECT_EQ("", relay.factory.client.helo);
    EXPECT_EQ(common::Encryption(common::ENCRYPTION_VERIFIED, "mx.example"), relay.encryption);
    // The path comes from the later trustedcertificatedirectory line, not from the earlier
    // trustedcertificate file.
    EXPECT_EQ("/etc/ca", relay.trustedCertificates.value().toString());
    // "asciiconversion on" selects 7-bit mode.
    EXPECT_EQ(smtp::SmtpClientConfig::MODE_7BIT, relay.factory.client.mode);
    // The second pool of a name replaces the first whole.
    const smtpout::SmtpOutPoolConfig& bulk = config.smtpout.pools.at("bulk");
    EXPECT_TRUE(bulk.factory.servers.empty());
    // "LocalHost" is stored lower-cased, as the HELO parser does.
    EXPECT_EQ("localhost", bulk.factory.client.helo);
    EXPECT_EQ("mail.example", config.smtpout.pools.at("default").factory.client.helo);

    // A pool named by "default" replaces what the section's lines set.
    Config replaced;
    ASSERT_EQ("", readSections(replaced, "<smtprelay>\n"
                                         "server a.example\n"
                                         "<pool>\ndefault\nserver b.example\n</pool>\n"
                                         "asciiconversion off\n"
                                         "</smtprelay>\n"));
    const smtpout::SmtpOutPoolConfig& only = replaced.smtpout.pools.at("DEFAULT");
    // Only b.example is left; a.example, set before the pool, is gone.
    ASSERT_EQ(1u, only.factory.servers.at(0).size());
    EXPECT_EQ(net::HostPort("b.example", 25), only.factory.servers.at(0).front());
    // "asciiconversion off" comes after the pool block yet still reaches DEFAULT, so section lines
    // keep writing to that pool after it is replaced.
    EXPECT_EQ(0, only.factory.client.mode);
}

TEST(ConfigSections, TlsPathsAndPolicies)
{
    Config config;
    // The file name puts relative paths under /etc/sorvane, so "certs/server.pem" becomes
    // /etc/sorvane/certs/server.pem and "../ca.pem" becomes /etc/ca.pem. Absolute paths stay as
    // written. The second, empty tls section still adds its entry to the default policy.
    ASSERT_EQ("", readSections(config, "<TLS>\n"
                                       "  certificate \"certs/server.pem\"\n"
                                       "  privatekey \"/etc/key.pem\"\n"
                                       "  trustedcertificate \"../ca.pem\"\n"
                                       "  <validation>\n"
                                       "    default\n"
                                       "    encryption enforced\n"
                                       "  </validation>\n"
                                       "  <policy>\n"
                                       "    domain *.example.com\n"
                                       "    domain *example.org\n"
                                       "    trustedcertificatedirectory \"ca.d\"\n"
                                       "    <validation>\n"
                                       "      clientip 192.0.2.0/24\n"
                                       "      clientip 2001:db8::/32\n"
                                       "      encryption verified \"peer.example\"\n"
                                       "    </validation>\n"
                                       "  </policy>\n"
                                       "  <tlsverificationexception>\n"
                                       "    10.0.0.0/8\n"
                                       "    fd00::/8\n"
                                       "  </tlsverificationexception>\n"
                                       "</Tls>\n"
                                       "<tls>\n</tls>\n",
                               "/etc/sorvane/relay.conf"));
    const smtpin::TlsSettings& tls = config.smtpin.tls;
    EXPECT_EQ("/etc/sorvane/certs/server.pem", tls.Certificate.value().toString());
    EXPECT_EQ("/etc/key.pem", tls.PrivateKey.value().toString());
    EXPECT_EQ("/etc/ca.pem", tls.defaultPolicy.TrustedCertificate.value().toString());
    // One all-domains entry per section.
    ASSERT_EQ(2u, tls.defaultPolicy.recipients.size());
    // A default-policy entry has an empty domain and matches both the domain and its subdomains.
    EXPECT_EQ(net::DomainName(), tls.defaultPolicy.recipients.front().first);
    EXPECT_EQ(net::MATCH_BOTH, tls.defaultPolicy.recipients.front().second);
    ASSERT_EQ(1u, tls.defaultPolicy.validations.size());
    EXPECT_EQ(common::ENCRYPTION_ENFORCED, tls.defaultPolicy.validations.front().encryption.mode);
    ASSERT_EQ(1u, tls.policies.size());
    const smtpin::Policy& policy = tls.policies.front();
    ASSERT_EQ(2u, policy.recipients.size());
    // "*.example.com" matches subdomains only, while "*example.org" matches both.
    EXPECT_EQ(net::DomainName("example.com"), policy.recipients.front().first);
    EXPECT_EQ(base::BitFlags<net::DomainScopeFlags>(net::MATCH_SUBDOMAINS), policy.recipients.front().second);
    EXPECT_EQ(net::MATCH_BOTH, policy.recipients.back().second);
    // A policy's directory is resolved against the file's directory too.
    EXPECT_EQ("/etc/sorvane/ca.d", policy.TrustedCertificateDirectory.value().toString());
    ASSERT_EQ(1u, policy.validations.size());
    // The IPv4 and IPv6 clientip lines both go into the one validation block.
    EXPECT_EQ(2u, policy.validations.front().clients.size());
    EXPECT_EQ("peer.example", policy.validations.front().encryption.parameter);
    // The exception list matches addresses of both families.
    EXPECT_TRUE(tls.TlsVerificationException.match(net::IpAddress("10.1.1.1")).isSet());
    EXPECT_TRUE(tls.TlsVerificationException.match(net::IpAddress("fd00::2")).isSet());
}

// Read later, by loadFiles: the file itself need not exist yet.
TEST(ConfigSections, SpamengineKeyFilesBelowTheFilesDirectory)
{
    Config config;
    ASSERT_EQ("", readSections(config, "<spamengine>\n"
                                       "  clientkeyfile \"keys/client.pem\"\n"
                                       "  serverkeyfile \"/var/lib/svdb.der\"\n"
                                       "</spamengine>\n",
                               "/etc/sorvane/sorvane.conf"));
    // The relative key path is resolved under the configuration file's directory; the absolute one
    // is kept.
    EXPECT_EQ("/etc/sorvane/keys/client.pem", config.svdbKeyFiles.client.value().toString());
    EXPECT_EQ("/var/lib/svdb.der", config.svdbKeyFiles.server.value().toString());
    // Parsing stores only the path, so the key itself is still empty.
    EXPECT_EQ("", config.sdk.svdbClientKey());

    // An unquoted path and a second quoted string both fail. Only the keyword prefix and the
    // position are checked.
    const std::string cases[][2] = {
        {"<spamengine>\nclientkeyfile keys/client.pem\n</spamengine>\n", "ClientKeyFile: "},
        {"<spamengine>\nserverkeyfile \"a\" \"b\"\n</spamengine>\n", "ServerKeyFile: "},
    };
    for (const auto& c : cases) {
        const std::string failure = sectionsFailure(c[0]);
        // Position 0 means the message starts with the keyword; the rest of the wording is left
        // open.
        EXPECT_EQ(0u, failure.find(c[1])) << failure;
        EXPECT_NE(std::string::npos, failure.find(", in 's.conf' line 2")) << failure;
    }
}

TEST(ConfigSections, RelayAndTlsErrors)
{
    const std::string cases[][2] = {
        {"<smtprelay>\n<pool>\nserver a.example\n</pool>\n</smtprelay>\n",
         "Pool name or 'Default' expected, in 's.conf' line 2"},
        {"<smtprelay>\nhelo -bad-\n</smtprelay>\n", "Helo: domain name, 'localhost' or 'PASSTHROUGH', in 's.conf' line 2"},
        {"<smtprelay>\nencryption optional \"x\"\n</smtprelay>\n", "Encryption: newline expected, in 's.conf' line 2"},
        {"<smtprelay>\nencryption none\n</smtprelay>\n",
         "Encryption: 'optional', 'enforced' or 'verified' expected, in 's.conf' line 2"},
        {"<smtprelay>\n<pool>\nname \"x\"\nautoxclient yes\n</pool>\n</smtprelay>\n",
         "unknown command  `autoxclient', in 's.conf' line 4"},
        {"<smtprelay>\n<pools>\n</smtprelay>\n",
         "unknown section  `pools' inside <smtprelay> opened at line 1, in 's.conf' line 2"},
        {"<tls>\nciphers \"x\"\n</tls>\n", "bad directive `ciphers', in 's.conf' line 2"},
        {"<tls>\n<policy>\n</policy>\n</tls>\n", "missing recipient domain in policy, in 's.conf' line 4"},
        {"<tls>\n<validation>\nsender a.example\nclientip 10.0.0.1\n</validation>\n</tls>\n",
         "validation policy may not contain sender domain and client IPs, in 's.conf' line 6"},
        {"<tls>\n<validation>\nencryption optional\n</validation>\n</tls>\n",
         "missing sender domain or client IP in validation policy, in 's.conf' line 5"},
        {"<tls>\n<tlsverificationexception>\n<foo>\n",
         "invalid keyword `<foo>' inside <tlsverificationexception> opened at line 2, in 's.conf' line 3"},
        {"<tls>\n<tlsverificationexception>\n10.0.0.0/8\n",
         "<tlsverificationexception> opened at line 2 is not closed, in 's.conf' line 4"},
        {"<tls>\n<tlsverificationexception>\nx\n", "parsing of netmasks: IP address expected, in 's.conf' line 3"},
        {"<tls>\ncertificate \"a\"\n", "<tls> opened at line 1 is not closed, in 's.conf' line 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], sectionsFailure(c[0])) << c[0];
}

TEST(ConfigSections, SmtpServer)
{
    Config config;
    // Directive names match in any case. Local domains take wildcards only after "usewildcards
    // yes". Recipients mix domain and address lines with a nested addresses block.
    ASSERT_EQ("", readSections(config, "<SmtpServer>\n"
                                       "  ListenAddress 127.0.0.1\n"
                                       "  LISTENADDRESS 127.0.0.1:0\n"
                                       "  listenaddress [::1]:2525\n"
                                       "  maxconnections 0\n"
                                       "  mailbuffersize 4294967295\n"
                                       "  receivedheader \"from %(unknown)\"\n"
                                       "  validateaddresses On\n"
                                       "  connectiontimeout 60\n"
                                       "  <messages>\n"
                                       "    acl-relay-denied \"no relay for %(recipient)\"\n"
                                       "    banner \"hello\"\n"
                                       "  </messages>\n"
                                       "  <localdomains>\n"
                                       "    example.com\n"
                                       "    usewildcards yes\n"
                                       "    *.example.net\n"
                                       "    example.org\n"
                                       "  </LocalDomains>\n"
                                       "  <Recipients>\n"
                                       "    domain example.com\n"
                                       "    domain *example.org\n"
                                       "    address postmaster@example.net\n"
                                       "    <addresses>\n"
                                       "      a@example.net\n"
                                       "    </addresses>\n"
                                       "  </RECIPIENTS>\n"
                                       "  <permissions>\n"
                                       "    <relay>\n"
                                       "      allow 10.0.0.0/8\n"
                                       "      deny 10.1.0.0/16\n"
                                       "    </relay>\n"
                                       "  </permissions>\n"
                                       "  <authentication>\n"
                                       "    enforced 192.168.0.0/16\n"
                                       "    disabled 192.168.1.0/24\n"
                                       "    requiretls yes\n"
                                       "  </authentication>\n"
                                       "  <blacklists>\n"
                                       "    <recipient>\n"
                                       "      address u@example.com\n"
                                       "      <senderips>\n"
                                       "        source 192.0.2.0/24\n"
                                       "      </senderips>\n"
                                       "    </recipient>\n"
                                       "  </blacklists>\n"
                                       "</smtpserver>\n"));
    const smtpin::SmtpInConfig& smtpin = config.smtpin;
    EXPECT_EQ((std::set<net::SocketAddress>{net::SocketAddress("127.0.0.1:25"), net::SocketAddress("[::1]:2525")}),
              smtpin.listenAddresses);
    // 0 connections and the 4294967295 buffer size are both accepted.
    EXPECT_EQ(0u, smtpin.server.maxConnections);
    EXPECT_EQ(4294967295u, smtpin.spooler.maxBufferSize);
    EXPECT_EQ("from %(unknown)", smtpin.receivedHeader);
    EXPECT_TRUE(smtpin.validateAddresses);
    // Messages are looked up by their names; %(...) placeholders are kept as text.
    EXPECT_EQ("no relay for %(recipient)", smtpin.protocol.messages.get(smtpin::SMTP_MSG_ACL_RELAY_DENIED));
    EXPECT_EQ("hello", smtpin.protocol.messages.get(smtp::SMTP_MSG_BANNER));

    const auto& local = config.policy.localDomains;
    // The rows show that example.com, listed before usewildcards, covers mail.example.com, while
    // example.org, listed after it, does not cover sub.example.org.
    EXPECT_TRUE(local.isLocalDomain(net::DomainName("mail.example.com")));
    EXPECT_TRUE(local.isLocalDomain(net::DomainName("a.example.net")));
    // "*.example.net" covers its subdomains but not example.net itself.
    EXPECT_FALSE(local.isLocalDomain(net::DomainName("example.net")));
    EXPECT_TRUE(local.isLocalDomain(net::DomainName("example.org")));
    EXPECT_FALSE(local.isLocalDomain(net::DomainName("sub.example.org")));

    const auto& recipients = config.policy.recipients;
    // "domain example.com" accepts only that domain, while "*example.org" also accepts subdomains.
    // Single addresses come from the address line and from the addresses block.
    EXPECT_TRUE(recipients.isValidRecipient(net::EmailAddress("x@example.com")));
    EXPECT_FALSE(recipients.isValidRecipient(net::EmailAddress("x@sub.example.com")));
    EXPECT_TRUE(recipients.isValidRecipient(net::EmailAddress("x@sub.example.org")));
    EXPECT_TRUE(recipients.isValidRecipient(net::EmailAddress("a@example.net")));
    EXPECT_FALSE(recipients.isValidRecipient(net::EmailAddress("b@example.net")));

    EXPECT_EQ(true, smtpin.acl.relay.match(net::IpAddress("10.2.0.1")).value());
    EXPECT_EQ(false, smtpin.acl.relay.match(net::IpAddress("10.1.2.3")).value());
    EXPECT_EQ(smtp::AUTH_MODE_DISABLED, smtpin.protocol.auth.get(net::IpAddress("192.168.1.5")));
    EXPECT_EQ(smtp::AUTH_MODE_ENFORCED, smtpin.protocol.auth.get(net::IpAddress("192.168.2.5")));
    EXPECT_EQ(smtp::AUTH_MODE_OPTIONAL, smtpin.protocol.auth.get(net::IpAddress("10.0.0.1")));
    EXPECT_TRUE(smtpin.protocol.auth.requireTls);

    // The reason starts as another value, so the next check proves the call wrote BLACKLIST_IP.
    sorvane::policy::BlacklistReason reason = sorvane::policy::BLACKLIST_MAILFROM;
    EXPECT_TRUE(config.policy.blacklist.isBlacklisted(net::IpAddress("192.0.2.7"), net::EmailAddress("s@x.example"),
                                                      net::EmailAddress("u@example.com"), reason));
    EXPECT_EQ(sorvane::policy::BLACKLIST_IP, reason);
    EXPECT_FALSE(config.policy.blacklist.isBlacklisted(net::IpAddress("192.0.2.7"), net::EmailAddress("s@x.example"),
                                                       net::EmailAddress("v@example.com"), reason));
}

TEST(ConfigSections, SmtpServerErrors)
{
    // Two of these messages carry no keyword prefix: "<spf >" is an illegal section name, and text
    // after "<relay>" only wants a newline. Unknown message names and bad placeholders are
    // prefixed with "<Messages>:". A prefix length over 32 is an invalid netmask. An unknown
    // authentication word is a "bad directive".
    const std::string cases[][2] = {
        {"<smtpserver>\nmaxconnections 4294967296\n</smtpserver>\n",
         "MaxConnections: Number overflow, in 's.conf' line 2"},
        {"<smtpserver>\nvalidateaddresses y\n</smtpserver>\n", "ValidateAddresses: boolean expected, in 's.conf' line 2"},
        {"<smtpserver>\nfoo 1\n</smtpserver>\n", "unknown command  `foo', in 's.conf' line 2"},
        {"<smtpserver>\n<foo>\n</smtpserver>\n",
         "unknown section  `foo' inside <smtpserver> opened at line 1, in 's.conf' line 2"},
        {"<smtpserver>\n<spf >\n</smtpserver>\n", "illegal section name, in 's.conf' line 2"},
        {"<smtpserver>\n<permissions>\n<relay> x\n</permissions>\n</smtpserver>\n",
         "newline expected, in 's.conf' line 3"},
        {"<smtpserver>\n<messages>\nbanner \"x\"\nspf-unknown \"x\"\n</messages>\n</smtpserver>\n",
         "<Messages>: Undefined variable: spf-unknown, in 's.conf' line 4"},
        {"<smtpserver>\n<messages>\nbanner \"%(x\"\n</messages>\n</smtpserver>\n",
         "<Messages>: Syntax error in SMTP message: missing `)', in 's.conf' line 3"},
        {"<smtpserver>\n<localdomains>\n*.example.com\n</localdomains>\n</smtpserver>\n",
         "No wildcards permitted, in 's.conf' line 3"},
        {"<smtpserver>\n<localdomains>\n-x-\n</localdomains>\n</smtpserver>\n",
         "parsing of local domains: domain part expected, in 's.conf' line 3"},
        {"<smtpserver>\n<recipients>\nuser a@b.c\n</recipients>\n</smtpserver>\n",
         "invalid keyword `user', in 's.conf' line 3"},
        {"<smtpserver>\n<permissions>\n</connect>\n</permissions>\n</smtpserver>\n",
         "closing tag `</connect>' does not match <permissions> opened at line 2, in 's.conf' line 3"},
        {"<smtpserver>\n<permissions>\n<relay>\n</connect>\n</relay>\n</permissions>\n</smtpserver>\n",
         "closing tag `</connect>' does not match <relay> opened at line 3, in 's.conf' line 4"},
        {"<smtpserver>\n<permissions>\n<relay>\nallow 10.0.0.0/33\n</relay>\n</permissions>\n</smtpserver>\n",
         "Allow: invalid netmask, in 's.conf' line 4"},
        {"<smtpserver>\n<authentication>\nsometimes 10.0.0.0/8\n</authentication>\n</smtpserver>\n",
         "bad directive `sometimes', in 's.conf' line 3"},
        {"<smtpserver>\nlistenaddress 127.0.0.1\n", "<smtpserver> opened at line 1 is not closed, in 's.conf' line 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], sectionsFailure(c[0])) << c[0];
}

TEST(ConfigSections, SmtpServerSenderChecks)
{
    Config config;
    ASSERT_EQ("", readSections(config, "<smtpserver>\n"
                                       "  <BATV>\n"
                                       "    enable yes\n"
                                       "    domain example.com\n"
                                       "    domain *.example.org Optional\n"
                                       "    key \"first\"\n"
                                       "    key \"second\"\n"
                                       "    bouncesender mailer-daemon\n"
                                       "    bouncesender mailer-daemon\n"
                                       "    <exceptions>\n"
                                       "      recipient a@example.com\n"
                                       "      <recipients>\n"
                                       "        b@example.com\n"
                                       "      </recipients>\n"
                                       "      <clientips>\n"
                                       "        10.0.0.0/8\n"
                                       "      </clientips>\n"
                                       "    </exceptions>\n"
                                       "  </batv>\n"
                                       "  <spf>\n"
                                       "    enable on\n"
                                       "    hostdomain spf.example.net\n"
                                       "    <nocheck>\n"
                                       "      192.0.2.0/24\n"
                                       "    </nocheck>\n"
                                       "  </spf>\n"
                                       "  <dnsbl>\n"
                                       "    rejectscore 3\n"
                                       "    <blacklist>\n"
                                       "      zone bl.example\n"
                                       "      reject 127.0.0.10 - 127.0.0.2\n"
                                       "      score 2\n"
                                       "    </blacklist>\n"
                                       "    <blacklist>\n"
                                       "    </blacklist>\n"
                                       "  </dnsbl>\n"
                                       "</smtpserver>\n"));
    const smtpin::SmtpInConfig& smtpin = config.smtpin;
    EXPECT_TRUE(smtpin.batv.enable);
    // Both keys are kept, in the order written.
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), smtpin.batv.keys);
    // The repeated bouncesender line leaves a single entry.
    EXPECT_EQ(1u, smtpin.batv.bounceSenders.size());
    const auto& batv = config.policy.batvPolicy;
    // example.com has BATV enforced. "*.example.org Optional" covers only subdomains, so
    // example.org itself is not enabled while sub.example.org is optional.
    EXPECT_TRUE(batv.isBatvEnabled(net::EmailAddress("x@example.com")));
    EXPECT_FALSE(batv.isBatvOptional(net::EmailAddress("x@example.com")));
    EXPECT_FALSE(batv.isBatvEnabled(net::EmailAddress("x@example.org")));
    EXPECT_TRUE(batv.isBatvOptional(net::EmailAddress("x@sub.example.org")));
    // Excluded recipients come from both the recipient line and the recipients block.
    EXPECT_TRUE(batv.isExcludedRecipient(net::EmailAddress("a@example.com")));
    EXPECT_TRUE(batv.isExcludedRecipient(net::EmailAddress("b@example.com")));
    EXPECT_TRUE(batv.isExcludedClient(net::IpAddress("10.9.9.9")));
    EXPECT_TRUE(smtpin.spf.enable);
    EXPECT_EQ(net::DomainName("spf.example.net"), smtpin.spf.hostDomain);
    EXPECT_TRUE(smtpin.spf.noCheck.match(net::IpAddress("192.0.2.9")).isSet());
    EXPECT_EQ(3u, smtpin.dnsbl.rejectScore);
    ASSERT_EQ(2u, smtpin.dnsbl.blacklists.size());
    const smtpin::DnsBlacklistSettings::Blacklist& first = smtpin.dnsbl.blacklists.front();
    EXPECT_EQ((std::vector<std::string>{"bl.example"}), first.config.zones);
    EXPECT_TRUE(first.config.ranges.has(net::IpAddress("127.0.0.5")));
    EXPECT_FALSE(first.config.ranges.has(net::IpAddress("127.0.0.11")));
    EXPECT_EQ(2u, first.score);
    // The empty blacklist block is still added, with no zones and a score of 1.
    EXPECT_TRUE(smtpin.dnsbl.blacklists.back().config.zones.empty());
    EXPECT_EQ(1u, smtpin.dnsbl.blacklists.back().score);
}

TEST(ConfigSections, SmtpServerSenderCheckErrors)
{
    // Every case is wrapped in smtpserver, so its positions are one line later than in the case
    // text.
    const std::string wrap = "<smtpserver>\n";
    // The rows include a 257-character bounce sender and the one-label host domain "localhost",
    // both refused. Their messages are checked by keyword prefix only.
    const std::string cases[][2] = {
        {"<batv>\nbouncesender " + std::string(257, 'a') + "\n</batv>\n", "BounceSender: "},
        {"<batv>\ndomain example.com sometimes\n</batv>\n", "Domain: newline expected, in 's.conf' line 3"},
        {"<batv>\nsecret \"x\"\n</batv>\n", "bad directive `secret', in 's.conf' line 3"},
        {"<batv>\n<exceptions>\n<clientips>\n</recipients>\n",
         "closing tag `</recipients>' does not match <clientips> opened at line 4, in 's.conf' line 5"},
        {"<spf>\n<nocheck>\n</foo>\n</nocheck>\n</spf>\n",
         "closing tag `</foo>' does not match <nocheck> opened at line 3, in 's.conf' line 4"},
        {"<spf>\nhostdomain localhost\n</spf>\n", "HostDomain: "},
        {"<dnsbl>\nrejectscore 0\n</dnsbl>\n", "Score: value larger than 0 (zero), in 's.conf' line 3"},
        {"<dnsbl>\n<blacklist>\nscore 0\n</blacklist>\n</dnsbl>\n",
         "Score: value larger than 0 (zero), in 's.conf' line 4"},
        {"<dnsbl>\n<blacklist>\nscore x\n</blacklist>\n</dnsbl>\n", "Score: Number expected, in 's.conf' line 4"},
        {"<dnsbl>\n<blacklist>\nweight 1\n</blacklist>\n</dnsbl>\n", "bad directive `weight', in 's.conf' line 4"},
    };
    for (const auto& c : cases) {
        const std::string got = sectionsFailure(wrap + c[0] + "</smtpserver>\n");
        // A case ending in ": " names only the value's keyword.
        if (c[1].size() > 2 && c[1].compare(c[1].size() - 2, 2, ": ") == 0)
            EXPECT_EQ(0u, got.find(c[1])) << c[0] << " -> " << got;
        else
            EXPECT_EQ(c[1], got) << c[0];
    }
    EXPECT_EQ("<recipients> opened at line 4 is not closed, in 's.conf' line 6",
              sectionsFailure(wrap + "<batv>\n<exceptions>\n<recipients>\na@b.example\n"));
}

namespace {

// Joins the printed actions with ", "; an empty list gives "".
std::string actionTexts(const std::vector<tamrix::sorvane::policy::MailAction>& actions)
{
    std::string text;
    for (const auto& action : actions)
        text += (text.empty() ? "" : ", ") + tamrix::sorvane::policy::toString(action);
    return text;
}

} // namespace

TEST(ConfigSections, UserSettings)
{
    Config config;
    ASSERT_EQ("", readSections(config, "<UserSettings>\n"
                                       "  FEATURE spam on\n"
                                       "  <mailactions>\n"
                                       "    <mailtype>\n"
                                       "      category spam\n"
                                       "      quarantine\n"
                                       "    </mailtype>\n"
                                       "  </mailactions>\n"
                                       "  <recipient>\n"
                                       "    address boss@example.com\n"
                                       "    domain *example.org\n"
                                       "    feature virus off\n"
                                       "    <MailActions>\n"
                                       "      <senderip>\n"
                                       "        source 10.0.0.0/8\n"
                                       "        source 10.0.0.0/8\n"
                                       "        userelay \"bulk\"\n"
                                       "      </senderip>\n"
                                       "      <mailfrom>\n"
                                       "        domain partner.example\n"
                                       "        reject\n"
                                       "      </mailfrom>\n"
                                       "      <mailtype>\n"
                                       "        userelay \"outbound\"\n"
                                       "      </mailtype>\n"
                                       "    </mailactions>\n"
                                       "    <rejectafterfreezing>\n"
                                       "      delete\n"
                                       "    </rejectafterfreezing>\n"
                                       "  </recipient>\n"
                                       "</usersettings>\n"));
    const auto& actions = config.policy.mailActions;
    const net::EmailAddress boss("boss@example.com");
    const base::MailType spam(base::mailtypes::MAJOR_SPAM, base::mailtypes::MINOR_NORMAL);
    const net::IpAddress none("0.0.0.0");
    const net::EmailAddress nobody;
    // A recipient outside the block gets the global spam rule, which yields two actions.
    EXPECT_EQ("SET-SERVER Quarantine, DELIVER",
              actionTexts(actions.getMailActions(none, nobody, net::EmailAddress("x@y.example"), spam)));
    // Boss from 10.x matches the senderip block; its only result is the relay switch, with no
    // DELIVER after it.
    EXPECT_EQ("SET-SERVER bulk", actionTexts(actions.getMailActions(net::IpAddress("10.1.1.1"), nobody, boss, spam)));
    // The same client with another recipient falls back to the global rule.
    EXPECT_EQ("SET-SERVER Quarantine, DELIVER",
              actionTexts(actions.getMailActions(net::IpAddress("10.1.1.1"), nobody, net::EmailAddress("x@y.example"),
                                                 spam)));
    // The sender domain rule matches a subdomain recipient of example.org and rejects.
    EXPECT_EQ("REJECT", actionTexts(actions.getMailActions(none, net::EmailAddress("s@partner.example"),
                                                          net::EmailAddress("u@sub.example.org"), spam)));
    // After freezing, the rejectafterfreezing block applies instead and yields DELETE.
    EXPECT_EQ("DELETE", actionTexts(actions.getMailActionsAfterFreezing(none, net::EmailAddress("s@partner.example"),
                                                                       boss, spam)));
    // Pools named by actions, once per action and scope, the block without
    // a category included.
    EXPECT_EQ((std::vector<std::string>{"Quarantine", "bulk", "outbound", "bulk", "outbound"}), config.referencedPools);
    // Spam is on from the global feature line, and virus is off from the recipient block.
    const auto features = config.policy.features.getFeatures(boss);
    EXPECT_TRUE(features.isSet(tamrix::sorvane::policy::FEATURE_SPAM));
    EXPECT_FALSE(features.isSet(tamrix::sorvane::policy::FEATURE_VIRUS));
}

TEST(ConfigSections, UserSettingsErrors)
{
    const std::string cases[][2] = {
        {"<usersettings>\n<recipient>\ndefault\n<mailactions>\n<mailtype>\nexplode\n</mailtype>\n</mailactions>\n"
         "</recipient>\n</usersettings>\n",
         "<Recipient>: <MailActions>: <MailType>: parsing of mail action: invalid mail action, in 's.conf' line 6"},
        {"<usersettings>\n<mailactions>\n<senderip>\nsource 0.0.0.0/8\n</senderip>\n</mailactions>\n</usersettings>\n",
         "<MailActions>: <SenderIp>: Non-match-all mask/address, in 's.conf' line 4"},
        {"<usersettings>\n<mailactions>\nreject\n</mailactions>\n</usersettings>\n",
         "<MailActions>: bad directive `reject', in 's.conf' line 3"},
        {"<usersettings>\n<recipient>\nuser a@b.example\n</recipient>\n</usersettings>\n",
         "<Recipient>: invalid keyword `user', in 's.conf' line 3"},
        {"<usersettings>\nfeature ham on\n</usersettings>\n", "Feature: feature, in 's.conf' line 2"},
        {"<usersettings>\n</usersetting>\n",
         "closing tag `</usersetting>' does not match <usersettings> opened at line 1, in 's.conf' line 2"},
        {"<usersettings>\n<mailactions>\n<senderip>\n",
         "<MailActions>: <SenderIp>: <senderip> opened at line 3 is not closed, in 's.conf' line 4"},
        {"<usersettings>\nfeature spam on\n", "<usersettings> opened at line 1 is not closed, in 's.conf' line 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], sectionsFailure(c[0])) << c[0];
}
