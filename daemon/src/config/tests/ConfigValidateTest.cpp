// The checks of a filled configuration, in their order, and what the
// completion derives from an empty or a partly filled one.
#include "config/Config.h"

#include "config/ChrootPath.h"
#include "libdebug/Exception.h"
#include "libnet/IpAddress.h"
#include "policy/Feature.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tamrix;
using tamrix::sorvane::config::Config;
namespace smtpout = tamrix::sorvane::smtpout;
namespace features = tamrix::sorvane::policy;

namespace {

// Passes every check.
Config valid()
{
    // Fills exactly what the first three checks of validate() need: one Svdb server, an absolute
    // sdk work directory, and a general working directory with its isSet flag. Every row in
    // EachCheckInOrder starts from this and breaks some of it.
    Config config;
    config.sdk.addSvdb(net::HostPort("svdb.example.org", 55555), 0);
    config.sdk.setWorkDirectory(io::Path("/var/lib/sorvane"));
    config.general.workingDirectory = io::Path("/var/lib/sorvane");
    // Without this flag the path above does not count. Row two in EachCheckInOrder clears only the
    // flag and gets "missing working directory".
    config.isSet.workingDirectory = true;
    return config;
}

// "" when the configuration passes, else the message.
std::string refusal(const Config& config)
{
    // Only debug::Exception is turned into a message. Any other exception leaves the test as a
    // failure.
    try {
        config.validate();
    } catch (const debug::Exception& e) {
        return e.message();
    }
    // An empty result means the configuration passed, so ASSERT_EQ("", ...) checks that it is
    // valid.
    return "";
}

} // namespace

// Fixes the constructor defaults that later tests build on, e.g. the empty fridge directory that
// the "fridge directory is not defined" row depends on.
TEST(ConfigRecords, Defaults)
{
    const Config config;
    EXPECT_FALSE(config.isSet.workingDirectory || config.isSet.snmp || config.isSet.freezing || config.isSet.ldap);
    EXPECT_FALSE(config.general.alwaysReload);
    EXPECT_EQ("Sorvane 4.0.0", config.sdk.product());
    EXPECT_TRUE(config.sdk.svdbs().empty());
    EXPECT_EQ(32u, config.arbiter.arbiterThreads);
    EXPECT_EQ(10u, config.arbiter.thawThreads);
    EXPECT_TRUE(config.arbiter.tempfailOnScanError);
    // Worked numbers: 1200 s is 20 minutes of freezing by day, and 7200 s is two hours at night.
    EXPECT_EQ(30.0, config.arbiter.freezeTime.seconds());
    EXPECT_EQ(1200.0, config.arbiter.maxFreezeTime.seconds());
    EXPECT_EQ(7200.0, config.arbiter.maxFreezeTimeNight.seconds());
    EXPECT_EQ("07:00", config.arbiter.daytimeStart.toString());
    // The day window's end, 02:30, is earlier on the clock than its start, 07:00.
    EXPECT_EQ("02:30", config.arbiter.daytimeEnd.toString());
    EXPECT_EQ(0u, config.arbiter.invalidRecipientLimit);
    EXPECT_EQ(10000u, config.fridge.maxFrozenMails);
    EXPECT_EQ(20u, config.fridge.maxActive);
    EXPECT_TRUE(config.fridge.directory.empty());
    EXPECT_EQ(2u, config.ldap.connections);
    EXPECT_EQ(60.0, config.ldap.average.seconds());
    EXPECT_EQ(10u, config.ldap.initialSize);
    EXPECT_TRUE(config.ldap.search.filter.empty() && config.ldap.library.empty());
    // The SNMP address has a default of localhost port 161 even though isSet.snmp is false, so
    // switching SNMP on needs no address.
    EXPECT_EQ(net::SocketAddress(net::IpAddress::LOCALHOST, 161), config.snmp.listenAddress);
    EXPECT_EQ("", config.snmp.community);
    EXPECT_FALSE(config.snmp.useTcp);
    EXPECT_TRUE(config.velocitor.queries.empty());
    EXPECT_EQ(2u, config.velocitor.clientPool.maxPoolSize);
    EXPECT_EQ("sorvane", config.velocitor.clientPool.name);
    // The Velocitor setup map carries the same product name and version that finalize() puts into
    // smtpin.protocol.
    EXPECT_EQ("Sorvane", config.velocitor.clientPool.setup.at("name"));
    EXPECT_EQ("4.0.0", config.velocitor.clientPool.setup.at("version"));
    EXPECT_TRUE(config.smtpout.pools.empty());
    EXPECT_FALSE(config.smtpout.snmpEnabled || config.smtpout.autoXforward || config.smtpout.autoXclient);
    EXPECT_TRUE(config.referencedPools.empty());
}

// Each row breaks the check it expects and also the next check in the chain. If validate() ran two
// adjacent checks the other way round, that row would report the later message. The order the rows
// prove is: Svdb, working directory missing, relative work directory, undefined pool, TLS
// certificate, TLS key, threads, SNMP port, fridge directory, thaw threads, LDAP connections, LDAP
// filter, Velocitor connections.
TEST(ConfigValidate, EachCheckInOrder)
{
    // Without a passing baseline, every row would report the baseline's own failure instead of its
    // own.
    ASSERT_EQ("", refusal(valid()));
    // Every row breaks its own check and the next one; the first must win.
    const std::vector<std::pair<std::function<void(Config&)>, std::string>> rows = {
        {[](Config& c) {
             c.sdk.clearSvdbs();
             c.isSet.workingDirectory = false;
         },
         "Invalid configuration: missing Svdb server"},
        {[](Config& c) {
             c.isSet.workingDirectory = false;
             // The relative sdk path is present here, but "missing" wins, so the presence check
             // runs before the relative-path check.
             c.sdk.setWorkDirectory(io::Path("relative"));
         },
         "Invalid configuration: missing working directory"},
        {[](Config& c) {
             c.sdk.setWorkDirectory(io::Path("relative"));
             // "backup" is referenced while no pool is defined. This is the breaker for the next
             // check.
             c.referencedPools.push_back("backup");
         },
         "Invalid configuration: do not set a relative path for the working directory"},
        {[](Config& c) {
             // operator[] creates a pool named "Backup". Of the three references, only "backup"
             // and "other" are undefined. The message names "backup", which shows that pool names
             // are matched case-sensitively and that the first undefined name in list order is
             // reported.
             c.smtpout.pools["Backup"];
             c.referencedPools = {"Backup", "backup", "other"};
             c.smtpin.protocol.tlsOnConnect = true;
         },
         "SMTP relay pool 'backup' not defined"},
        {[](Config& c) {
             c.smtpin.protocol.tlsOnConnect = true;
         },
         "TLS on connect without server certificate"},
        {[](Config& c) {
             c.smtpin.protocol.tlsOnConnect = true;
             c.smtpin.tls.Certificate = io::Path("/etc/cert.pem");
             // The certificate is present but the key is not. A thread count of 0 is the next
             // breaker.
             c.arbiter.arbiterThreads = 0;
         },
         "TLS on connect without server private key"},
        {[](Config& c) {
             c.arbiter.arbiterThreads = 0;
             c.isSet.snmp = true;
             // Port 0 is refused only because isSet.snmp is on; SwitchedOffPartsAreNotChecked
             // keeps port 0 with SNMP off.
             c.snmp.listenAddress.setPort(0);
         },
         "number of threads must be greater than 0"},
        {[](Config& c) {
             c.isSet.snmp = true;
             c.snmp.listenAddress.setPort(0);
             // Freezing on with the default empty fridge directory.
             c.isSet.freezing = true;
         },
         "please provide an port number for SNMP in the range from 1 to 65535"},
        {[](Config& c) {
             c.isSet.freezing = true;
             // Thaw threads of 0 lose to the missing fridge directory that comes earlier.
             c.arbiter.thawThreads = 0;
         },
         "fridge directory is not defined"},
        {[](Config& c) {
             c.isSet.freezing = true;
             c.fridge.directory = io::Path("/var/spool/fridge");
             c.arbiter.thawThreads = 0;
             c.isSet.ldap = true;
             // With the directory set, the thaw-thread check is the first one to fail.
             c.ldap.connections = 0;
         },
         "number of thaw threads must be greater than 0"},
        {[](Config& c) {
             c.isSet.ldap = true;
             // The other LDAP values keep their defaults, including the empty search filter.
             c.ldap.connections = 0;
         },
         "the number of LDAP connections must be greater than 0"},
        {[](Config& c) {
             c.isSet.ldap = true;
             // LDAP is on with the default two connections and an empty filter. The Velocitor pool
             // size of 0 is the next breaker.
             c.velocitor.queries.set(sorvane::velocitor::queries::RECIPIENT);
             c.velocitor.clientPool.maxPoolSize = 0;
         },
         "the LDAP search filter must be defined"},
        {[](Config& c) {
             c.velocitor.queries.set(sorvane::velocitor::queries::IP_BLOCK);
             // Setting a query is what makes the pool size of 0 count.
             // SwitchedOffPartsAreNotChecked has the same size but no query, and it passes.
             c.velocitor.clientPool.maxPoolSize = 0;
         },
         "the number of Velocitor connections must be greater than 0"},
    };
    for (const auto& row : rows) {
        // A fresh copy for each row, so the changes from one row never reach the next.
        Config config = valid();
        row.first(config);
        EXPECT_EQ(row.second, refusal(config));
    }
}

// Every value set here would fail its check if its switch were on. The configuration still passes,
// because SNMP, freezing, LDAP and Velocitor queries are off. A pool that is defined and
// referenced under the same name, and TLS on connect with both certificate and key, pass as well.
TEST(ConfigValidate, SwitchedOffPartsAreNotChecked)
{
    Config config = valid();
    config.snmp.listenAddress.setPort(0);
    config.arbiter.thawThreads = 0;
    config.ldap.connections = 0;
    config.velocitor.clientPool.maxPoolSize = 0;
    config.smtpout.pools["backup"];
    config.referencedPools.push_back("backup");
    config.smtpin.protocol.tlsOnConnect = true;
    config.smtpin.tls.Certificate = io::Path("c.pem");
    config.smtpin.tls.PrivateKey = io::Path("k.pem");
    EXPECT_EQ("", refusal(config));
    // Switching LDAP and freezing on with usable values still passes. SNMP port 0 and the
    // Velocitor pool size of 0 stay ignored.
    config.isSet.ldap = true;
    config.ldap.connections = 1;
    config.ldap.search.filter = "(mail=%(recipient))";
    config.isSet.freezing = true;
    config.fridge.directory = io::Path("/var/spool/fridge");
    config.arbiter.thawThreads = 1;
    EXPECT_EQ("", refusal(config));
}

TEST(ConfigFinalize, EmptyConfiguration)
{
    Config config;
    // This one domain becomes the relay HELO, the SPF host domain and the arbiter's HELO host name
    // below.
    config.smtpin.protocol.domain = "mx.example.org";
    config.finalize();

    ASSERT_EQ(1u, config.smtpout.pools.size());
    const smtpout::SmtpOutPoolConfig& relay = config.smtpout.pools.at("DEFAULT");
    ASSERT_EQ(1u, relay.factory.servers.size());
    ASSERT_EQ(1u, relay.factory.servers.at(0).size());
    EXPECT_EQ("127.0.0.1", relay.factory.servers.at(0).front().host());
    EXPECT_EQ(10025, relay.factory.servers.at(0).front().port());
    EXPECT_EQ("mx.example.org", relay.factory.client.helo);

    ASSERT_EQ(1u, config.smtpin.listenAddresses.size());
    // With no listen address given, the server listens on the any-address at port 25.
    EXPECT_EQ(net::SocketAddress(net::IpAddress::ANY, 25), *config.smtpin.listenAddresses.begin());
    // STARTTLS stays off, because no certificate and key are set.
    // KeepsWhatWasGivenAndCopiesTheSwitches turns it on with them.
    EXPECT_FALSE(config.smtpin.protocol.extensions.isSet(smtp::EXTENSION_STARTTLS));
    EXPECT_TRUE(config.smtpin.protocol.extensions.isSet(smtp::EXTENSION_SIZE));
    EXPECT_EQ("Sorvane", config.smtpin.protocol.productName);
    EXPECT_EQ("4.0.0", config.smtpin.protocol.version);
    EXPECT_EQ("mx.example.org", config.smtpin.relay.factory.client.helo);
    // The comparison is of raw pointers, so smtpin.relay shares one certificates object with the
    // DEFAULT pool.
    EXPECT_EQ(relay.certificates.get(), config.smtpin.relay.certificates.get());
    EXPECT_EQ(net::DomainName("mx.example.org"), config.smtpin.spf.hostDomain);
    EXPECT_EQ("mx.example.org", config.arbiter.heloHostname);
    // BATV stays off because no BATV_POLICY query is set. The next test sets one and gets it on.
    EXPECT_FALSE(config.smtpin.batv.enable);

    sorvane::config::policy::FeatureConfig::Features expected;
    for (auto f : {features::FEATURE_SPAM, features::FEATURE_VIRUS, features::FEATURE_OUTBREAK,
                   features::FEATURE_FREEZING, features::FEATURE_HI})
        expected.set(f);
    // The feature set is compared as a whole, so these five features are exactly the default.
    EXPECT_EQ(expected, config.policy.features.getAllFeatures());
}

TEST(ConfigFinalize, KeepsWhatWasGivenAndCopiesTheSwitches)
{
    Config config = valid();
    config.isSet.snmp = true;
    config.isSet.freezing = true;
    config.smtpin.addStandardHeaders = true;
    config.smtpout.autoXclient = true;
    smtpout::SmtpOutPoolConfig& relay = config.smtpout.pools["DEFAULT"];
    relay.factory.servers[5].push_back(net::HostPort("relay.example.org", 25));
    relay.heloPassthrough = true;
    config.smtpout.pools["quarantine"].factory.client.helo = "q.example.org";
    config.smtpin.listenAddresses.insert(net::SocketAddress(net::IpAddress::LOCALHOST, 2525));
    config.smtpin.tls.Certificate = io::Path("c.pem");
    config.smtpin.tls.PrivateKey = io::Path("k.pem");
    config.smtpin.spf.hostDomain = net::DomainName("spf.example.org");
    config.velocitor.queries.set(sorvane::velocitor::queries::BATV_POLICY);
    config.finalize();

    const smtpout::SmtpOutPoolConfig& kept = config.smtpout.pools.at("DEFAULT");
    ASSERT_EQ(1u, kept.factory.servers.size());
    EXPECT_EQ("relay.example.org", kept.factory.servers.at(5).front().host());
    // The given pool's empty HELO is left as it is, and the quarantine pool keeps its own.
    EXPECT_EQ("", kept.factory.client.helo);
    EXPECT_EQ("q.example.org", config.smtpout.pools.at("quarantine").factory.client.helo);
    EXPECT_TRUE(config.smtpin.relay.heloPassthrough);
    // smtpin.relay takes the DEFAULT pool's settings, including heloPassthrough and the server
    // under key 5.
    EXPECT_EQ(1u, config.smtpin.relay.factory.servers.count(5));

    EXPECT_EQ(1u, config.smtpin.listenAddresses.size());
    // Certificate and key without TLS on connect switch STARTTLS on.
    EXPECT_TRUE(config.smtpin.protocol.extensions.isSet(smtp::EXTENSION_STARTTLS));
    EXPECT_EQ(net::DomainName("spf.example.org"), config.smtpin.spf.hostDomain);
    EXPECT_TRUE(config.smtpin.batv.enable);
    // isSet.snmp is copied into the snmpEnabled flag of four parts. isSet.freezing,
    // addStandardHeaders and autoXclient reach the arbiter, while autoXforward stays at its
    // default of false.
    EXPECT_TRUE(config.smtpin.snmpEnabled && config.smtpout.snmpEnabled && config.fridge.snmpEnabled &&
                config.arbiter.snmpEnabled);
    EXPECT_TRUE(config.arbiter.freezingEnabled);
    EXPECT_TRUE(config.arbiter.addStandardHeaders);
    EXPECT_TRUE(config.arbiter.autoXclient);
    EXPECT_FALSE(config.arbiter.autoXforward);
    // The spool directory follows the general working directory that valid() set.
    EXPECT_EQ(io::Path("/var/lib/sorvane"), config.smtpin.spooler.spoolDirectory);
    // The single Svdb server that valid() added is also listed in config.svdb, under key 0.
    EXPECT_EQ(1u, config.svdb.servers.size());
    EXPECT_EQ("svdb.example.org", config.svdb.servers.at(0).front().host());

    // With TLS on connect, STARTTLS stays as configured.
    Config onConnect = valid();
    onConnect.smtpin.tls.Certificate = io::Path("c.pem");
    onConnect.smtpin.tls.PrivateKey = io::Path("k.pem");
    onConnect.smtpin.protocol.tlsOnConnect = true;
    onConnect.finalize();
    // With TLS on connect, STARTTLS is not enabled even though certificate and key are present.
    EXPECT_FALSE(onConnect.smtpin.protocol.extensions.isSet(smtp::EXTENSION_STARTTLS));
}

// makeChrootPath first resolves "." and "..". It then strips the root only from a path that is the
// root itself or lies under it at a component boundary. An empty root only normalises, and a
// relative path stays relative.
TEST(ChrootPath, ReRootsOnlyWhatLiesUnderTheRoot)
{
    const std::vector<std::vector<std::string>> rows = {
        // path, root, result
        {"/srv/root/etc/key.pem", "/srv/root", "/etc/key.pem"},
        {"/srv/root/./etc/../key.pem", "/srv/root/", "/key.pem"},
        {"/srv/rootold/key.pem", "/srv/root", "/srv/rootold/key.pem"},
        {"/etc/x/../key.pem", "/srv/root", "/etc/key.pem"},
        {"/srv/root/../root/a", "", "/srv/root/a"},
        {"/srv/root", "/srv/root", "/"},
        {"relative/./key.pem", "/srv/root", "relative/key.pem"},
    };
    for (const auto& row : rows) {
        io::Path path(row[0]);
        sorvane::config::makeChrootPath(path, io::Path(row[1]));
        // The failure message names the inputs, because several rows share one root.
        EXPECT_EQ(row[2], path.toString()) << row[0] << " under " << row[1];
    }
}
