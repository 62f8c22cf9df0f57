// Loading the TLS files of a configuration (PEM files and hashed
// directories made by openssl) and what a reconfiguration reloads or
// carries over from the start-up configuration.
#include "config/Config.h"

#include "TestPki.h"
#include "config/ConfigException.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "libnet/SocketAddress.h"
#include "libssl/Certificate.h"
#include "libssl/TlsParty.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tamrix;
using tamrix::sorvane::config::Config;
using tamrix::sorvane::config::ConfigException;
using tamrix::sorvane::config::test::TestPki;
namespace smtpin = tamrix::sorvane::smtpin;
namespace tls = tamrix::sorvane::policy;

namespace {

// Every test reads files from the shared TestPki instance and is skipped when it could not be
// made.
class ConfigFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!pki.ok())
            GTEST_SKIP() << pki.failure();
    }

    // Whether the store trusts the client certificate.
    static bool trusts(const base::SharedPtr<ssl::CertificateStore>& store, const std::string& client)
    {
        // The client certificate is loaded from its path and checked against the store for client
        // use. The store is dereferenced, so callers pass only stores that exist, which the tests
        // below show for every pool after startup.
        return store->verify(ssl::Certificate(io::Path(client)), ssl::TLS_CLIENT, 9);
    }

    // A policy for recipients of a.example: clients of 192.0.2.0/24 need a
    // certificate of client.a.example that the PEM authority signed; the
    // default policy trusts the hashed directory. Two relay pools with
    // trusted certificates of their own, a third without.
    Config withTlsFiles() const
    {
        // Only paths are set here; no file is read until startup, loadFiles or reconfigure.
        Config config;
        smtpin::Policy policy;
        policy.recipients.emplace_back(net::DomainName("a.example"), net::MATCH_BOTH);
        smtpin::Validation validation;
        validation.clients.push_back(net::Netmask(net::IpAddress("192.0.2.0"), 24));
        // Requires a verified certificate with this common name from clients in the network above.
        validation.encryption = sorvane::common::Encryption(sorvane::common::ENCRYPTION_VERIFIED, "client.a.example");
        policy.validations.push_back(validation);
        policy.TrustedCertificate = io::Path(pki.fileAuthority());
        config.smtpin.tls.policies.push_back(policy);
        // The default policy covers every domain, and its trust comes from the hashed directory.
        config.smtpin.tls.defaultPolicy.recipients.emplace_back(net::ANY_DOMAIN, net::MATCH_BOTH);
        config.smtpin.tls.defaultPolicy.TrustedCertificateDirectory = io::Path(pki.hashedDirectory());
        config.smtpout.pools["DEFAULT"].trustedCertificates = io::Path(pki.hashedDirectory());
        config.smtpout.pools["backup"].trustedCertificates = io::Path(pki.fileAuthority());
        // Creates the pool with its default settings and no trusted certificates.
        config.smtpout.pools["plain"];
        return config;
    }

    // Asks the loaded policy with a fixed sender, so only the client address and the recipient
    // vary between calls.
    tls::TlsPolicyParameters policyFor(const Config& config, const std::string& client,
                                       const std::string& recipient) const
    {
        // The answer comes from config.policy, which is filled when the files are loaded.
        return config.policy.tlsPolicy.getTlsPolicy(net::IpAddress(client), net::EmailAddress("s@sender.example"),
                                                    net::EmailAddress(recipient));
    }

    // Shared by all tests; SetUp checks it before any test body runs.
    const TestPki& pki = TestPki::instance();
};

} // namespace

TEST_F(ConfigFilesTest, LoadFilesFillsThePolicyStoresAndThePools)
{
    Config config = withTlsFiles();
    // Loads the TLS files into the policy stores and the pools.
    config.startup();

    EXPECT_TRUE(trusts(config.policy.certificates.getCertificates("a.example"), pki.fileClient()));
    // A domain without its own policy falls to the default policy's hashed directory, which does
    // not trust the PEM authority's client.
    EXPECT_TRUE(trusts(config.policy.certificates.getCertificates("other.example"), pki.directoryClient()));
    EXPECT_FALSE(trusts(config.policy.certificates.getCertificates("other.example"), pki.fileClient()));

    const tls::TlsPolicyParameters verified = policyFor(config, "192.0.2.7", "r@a.example");
    EXPECT_EQ(tls::TLS_POLICY_VERIFIED, verified.requirement);
    EXPECT_EQ("client.a.example", verified.commonName);
    EXPECT_EQ(tls::TLS_POLICY_NONE, policyFor(config, "198.51.100.1", "r@a.example").requirement);
    EXPECT_EQ(tls::TLS_POLICY_NONE, policyFor(config, "192.0.2.7", "r@b.example").requirement);

    const auto& pools = config.smtpout.pools;
    EXPECT_TRUE(trusts(pools.at("DEFAULT").certificates, pki.directoryClient()));
    EXPECT_FALSE(trusts(pools.at("DEFAULT").certificates, pki.fileClient()));
    EXPECT_TRUE(trusts(pools.at("backup").certificates, pki.fileClient()));
    // The pool with no trusted files still has a store after startup, but it trusts nothing.
    EXPECT_FALSE(trusts(pools.at("plain").certificates, pki.fileClient()));
    // The inbound relay shares the loaded store of the "DEFAULT" pool.
    EXPECT_EQ(pools.at("DEFAULT").certificates.get(), config.smtpin.relay.certificates.get());

    // A generation's copy uses the same loaded stores.
    const Config copy(config);
    // The copy holds the same store, compared by pointer.
    EXPECT_EQ(pools.at("backup").certificates.get(), copy.smtpout.pools.at("backup").certificates.get());
    EXPECT_TRUE(trusts(copy.policy.certificates.getCertificates("a.example"), pki.fileClient()));
    EXPECT_EQ(tls::TLS_POLICY_VERIFIED, policyFor(copy, "192.0.2.7", "r@a.example").requirement);
}

TEST_F(ConfigFilesTest, MissingTrustedFilesStopTheLoading)
{
    Config file = withTlsFiles();
    // Only this path is changed, so the error must come from it and quote it between a backtick
    // and an apostrophe.
    file.smtpin.tls.policies.front().TrustedCertificate = io::Path(pki.path("missing.pem"));
    try {
        file.loadFiles();
        FAIL() << "loaded";
    } catch (const io::IoException& e) {
        EXPECT_EQ("invalid path to certificate `" + pki.path("missing.pem") + "'", e.message());
    }
    Config directory = withTlsFiles();
    directory.smtpin.tls.defaultPolicy.TrustedCertificateDirectory = io::Path(pki.path("missing"));
    try {
        directory.loadFiles();
        FAIL() << "loaded";
    } catch (const io::IoException& e) {
        EXPECT_EQ("invalid path to certificate directory `" + pki.path("missing") + "'", e.message());
    }
    Config pool = withTlsFiles();
    // A pool's trusted file that is not there also stops the loading.
    pool.smtpout.pools["backup"].trustedCertificates = io::Path(pki.path("missing.pem"));
    EXPECT_THROW(pool.loadFiles(), debug::Exception);
}

TEST_F(ConfigFilesTest, ReconfigureWithoutPrivilegeDropReloadsFromCanonicalPaths)
{
    // No user is set, so this previous configuration keeps its privileges and the next one reads
    // its files again.
    Config previous = withTlsFiles();
    previous.startup();

    Config next = withTlsFiles();
    // Spellings with ".." and "." are stored in canonical form: "hashed/../a-ca.pem" under the PKI
    // directory becomes the file authority's path.
    next.smtpin.tls.policies.front().TrustedCertificate = io::Path(pki.path("hashed/../a-ca.pem"));
    next.smtpin.tls.Certificate = io::Path(pki.path("./server.pem"));
    // A new pool gets its store loaded, since the files are read again.
    next.smtpout.pools["fresh"].trustedCertificates = io::Path(pki.path("./a-ca.pem"));
    next.reconfigure(previous);

    EXPECT_EQ(pki.fileAuthority(), next.smtpin.tls.policies.front().TrustedCertificate.value().toString());
    EXPECT_EQ(pki.serverCertificate(), next.smtpin.tls.Certificate.value().toString());
    EXPECT_TRUE(trusts(next.smtpout.pools.at("fresh").certificates, pki.fileClient()));
    EXPECT_TRUE(trusts(next.policy.certificates.getCertificates("a.example"), pki.fileClient()));
    // Its own stores, not the start-up configuration's.
    EXPECT_NE(previous.smtpout.pools.at("backup").certificates.get(),
              next.smtpout.pools.at("backup").certificates.get());
    // The pool map still begins with DEFAULT after the new pool is added.
    EXPECT_EQ("DEFAULT", next.smtpout.pools.begin()->first);
}

TEST_F(ConfigFilesTest, ReconfigureAfterPrivilegeDropCarriesTheTlsMaterialOver)
{
    Config previous = withTlsFiles();
    // Setting a user makes this start-up configuration one that drops privileges, so the next one
    // carries its TLS material over rather than reading files.
    previous.daemon.userId.user = "mail";
    previous.startup();

    Config next;
    next.daemon.userId.user = "other";
    next.daemon.userId.group = "other";
    next.daemon.chrootDirectory = io::Path("/srv/other");
    // A pool the start-up configuration has keeps its store, whatever it
    // says now; a new pool without certificates keeps its empty one.
    next.smtpout.pools["backup"].trustedCertificates = io::Path(pki.path("missing.pem"));
    next.smtpout.pools["fresh"];
    // No file is read here, so the pool's path to a file that does not exist raises nothing.
    next.reconfigure(previous);

    EXPECT_EQ("mail", next.daemon.userId.user);
    // User, group and chroot all come from the start-up configuration, including its empty group
    // and empty chroot.
    EXPECT_EQ("", next.daemon.userId.group);
    EXPECT_TRUE(next.daemon.chrootDirectory.empty());
    EXPECT_EQ(previous.smtpout.pools.at("backup").certificates.get(),
              next.smtpout.pools.at("backup").certificates.get());
    EXPECT_FALSE(trusts(next.smtpout.pools.at("fresh").certificates, pki.fileClient()));
    // next itself set no policies; the one here is the start-up configuration's.
    ASSERT_EQ(1u, next.smtpin.tls.policies.size());
    // Per-domain TLS requirements and trust stores survive the reload.
    EXPECT_EQ(tls::TLS_POLICY_VERIFIED, policyFor(next, "192.0.2.7", "r@a.example").requirement);
    EXPECT_TRUE(trusts(next.policy.certificates.getCertificates("a.example"), pki.fileClient()));
    // The start-up configuration is left as it was; no pool is added to it.
    EXPECT_EQ(1u, previous.smtpout.pools.count("backup"));
    EXPECT_EQ(0u, previous.smtpout.pools.count("fresh"));
}

// What a reload keeps from the start is named, so that the operator learns
// a restart is due; the same file under another spelling is no change.
TEST_F(ConfigFilesTest, AReloadNamesTheChangesOnlyARestartApplies)
{
    Config previous = withTlsFiles();
    previous.daemon.userId.user = "mail";
    previous.smtpin.tls.Certificate = io::Path(pki.serverCertificate());
    previous.smtpin.tls.PrivateKey = io::Path(pki.serverKey());
    previous.startup();

    Config same = withTlsFiles();
    same.daemon.userId.user = "mail";
    // The same file under another spelling, so no change.
    same.smtpin.tls.Certificate = io::Path(pki.path("hashed/../server.pem"));
    same.smtpin.tls.PrivateKey = io::Path(pki.serverKey());
    same.smtpout.pools["backup"].trustedCertificates = io::Path(pki.path("./a-ca.pem"));
    same.smtpin.listenAddresses.insert(net::SocketAddress(net::IpAddress::ANY, 25));
    same.reconfigure(previous);
    EXPECT_EQ(std::vector<std::string>(), same.unappliedChanges);

    Config changed = withTlsFiles();
    changed.daemon.userId.user = "mail";
    // A different certificate, and no private key where the start-up configuration had one, give
    // two names.
    changed.smtpin.tls.Certificate = io::Path(pki.fileClient());
    changed.smtpout.pools["backup"].trustedCertificates = io::Path(pki.hashedDirectory());
    changed.smtpin.listenAddresses.insert(net::SocketAddress(net::IpAddress::LOCALHOST, 2525));
    changed.reconfigure(previous);
    // The names come in this order: certificate, key, pool, listen address.
    EXPECT_EQ((std::vector<std::string>{"<tls> Certificate", "<tls> PrivateKey",
                                        "<smtprelay> TrustedCertificate of pool backup",
                                        "<smtpserver> ListenAddress"}),
              changed.unappliedChanges);

    // Files read again take effect; the listening sockets never change.
    Config privileged = withTlsFiles();
    privileged.startup();
    Config reread = withTlsFiles();
    reread.smtpin.tls.Certificate = io::Path(pki.serverCertificate());
    reread.smtpin.listenAddresses.insert(net::SocketAddress(net::IpAddress::LOCALHOST, 2525));
    // The start-up configuration did not drop privileges, so the changed certificate is loaded and
    // not named; only the address is.
    reread.reconfigure(privileged);
    EXPECT_EQ(std::vector<std::string>{"<smtpserver> ListenAddress"}, reread.unappliedChanges);
}

// After the privileges were dropped the whole <tls> section of the start
// stays in use, and user, group, root and pid file were set up once: each
// changed one is named. A file read again unchanged names nothing, though
// its default policy gains an all-domains entry per <tls> section.
TEST_F(ConfigFilesTest, AReloadNamesEveryStartUpSettingItKeeps)
{
    Config previous = withTlsFiles();
    previous.daemon.userId.user = "mail";
    previous.daemon.pidFile = io::Path("/run/sorvane.pid");
    previous.smtpin.tls.TlsVerificationException.set(net::Netmask(net::IpAddress("198.51.100.0"), 24), false);
    previous.startup();

    Config same = withTlsFiles();
    same.daemon.userId.user = "mail";
    same.daemon.pidFile = io::Path("/run/sorvane.pid");
    same.smtpin.tls.TlsVerificationException.set(net::Netmask(net::IpAddress("198.51.100.7"), 24), false);
    // The duplicate all-domains entry is not a change.
    same.smtpin.tls.defaultPolicy.recipients.emplace_back(net::ANY_DOMAIN, net::MATCH_BOTH);
    // A trailing "/." spells the same directory.
    same.smtpin.tls.defaultPolicy.TrustedCertificateDirectory = io::Path(pki.hashedDirectory() + "/.");
    same.reconfigure(previous);
    EXPECT_EQ(std::vector<std::string>(), same.unappliedChanges);

    // Starts each time from the start-up settings, applies one change, reconfigures, and returns
    // the names; the asserts inside show that the start-up values stay whatever the change was.
    const auto changedBy = [&](const std::function<void(Config&)>& change) {
        Config next = withTlsFiles();
        next.daemon.userId.user = "mail";
        next.daemon.pidFile = io::Path("/run/sorvane.pid");
        // Copied as is, so that only the change under test differs.
        next.smtpin.tls.TlsVerificationException = previous.smtpin.tls.TlsVerificationException;
        change(next);
        next.reconfigure(previous);
        // Whatever the file says, the start-up values stay.
        EXPECT_EQ(tls::TLS_POLICY_VERIFIED, policyFor(next, "192.0.2.7", "r@a.example").requirement);
        EXPECT_EQ("mail", next.daemon.userId.user);
        return next.unappliedChanges;
    };
    using Names = std::vector<std::string>;
    // A group change is reported under UserId.
    EXPECT_EQ(Names{"<general> UserId"}, changedBy([](Config& c) { c.daemon.userId.group = "mail"; }));
    EXPECT_EQ(Names{"<general> Changeroot"},
              changedBy([](Config& c) { c.daemon.chrootDirectory = io::Path("/srv/root"); }));
    EXPECT_EQ(Names{"<general> Pidfile"}, changedBy([](Config& c) { c.daemon.pidFile = io::Path("/run/x.pid"); }));
    EXPECT_EQ(Names{"<general> Daemonize"}, changedBy([](Config& c) { c.daemon.daemonize = true; }));
    EXPECT_EQ(Names{"<tls> TrustedCertificate"}, changedBy([&](Config& c) {
                  c.smtpin.tls.defaultPolicy.TrustedCertificate = io::Path(pki.fileAuthority());
              }));
    EXPECT_EQ(Names{"<tls> TrustedCertificateDirectory"}, changedBy([&](Config& c) {
                  c.smtpin.tls.defaultPolicy.TrustedCertificateDirectory = io::Path(pki.path("."));
              }));
    EXPECT_EQ(Names{"<tls> <Validation>"}, changedBy([](Config& c) {
                  smtpin::Validation validation;
                  validation.senders.emplace_back(net::DomainName("s.example"), net::MATCH_BOTH);
                  validation.encryption = sorvane::common::Encryption(sorvane::common::ENCRYPTION_ENFORCED, "");
                  c.smtpin.tls.defaultPolicy.validations.push_back(validation);
              }));
    // A policy's recipient domain, its validation's network or requirement,
    // its trusted certificates, or another policy.
    EXPECT_EQ(Names{"<tls> <Policy>"}, changedBy([](Config& c) {
                  c.smtpin.tls.policies.front().recipients.emplace_back(net::DomainName("b.example"), net::MATCH_BOTH);
              }));
    EXPECT_EQ(Names{"<tls> <Policy>"}, changedBy([](Config& c) {
                  c.smtpin.tls.policies.front().validations.front().clients.front() =
                      net::Netmask(net::IpAddress("192.0.2.0"), 25);
              }));
    EXPECT_EQ(Names{"<tls> <Policy>"}, changedBy([](Config& c) {
                  c.smtpin.tls.policies.front().validations.front().encryption =
                      sorvane::common::Encryption(sorvane::common::ENCRYPTION_VERIFIED, "other.a.example");
              }));
    EXPECT_EQ(Names{"<tls> <Policy>"}, changedBy([&](Config& c) {
                  c.smtpin.tls.policies.front().TrustedCertificate = io::Path(pki.path("missing.pem"));
              }));
    // Even an empty added policy counts as a change.
    EXPECT_EQ(Names{"<tls> <Policy>"}, changedBy([](Config& c) { c.smtpin.tls.policies.emplace_back(); }));
    EXPECT_EQ(Names{"<tls> <TlsVerificationException>"}, changedBy([](Config& c) {
                  c.smtpin.tls.TlsVerificationException.set(net::Netmask(net::IpAddress("203.0.113.0"), 24), false);
              }));

    // Kept also where the TLS files are read again.
    Config privileged;
    // No user, so no privilege drop: files are read again, yet the user is still one of the
    // settings kept.
    privileged.startup();
    Config reread;
    reread.daemon.userId.user = "mail";
    reread.reconfigure(privileged);
    EXPECT_EQ(Names{"<general> UserId"}, reread.unappliedChanges);
    // The start-up user, empty, stays in place of "mail".
    EXPECT_EQ("", reread.daemon.userId.user);
}

TEST_F(ConfigFilesTest, NewPoolWithCertificatesNeedsAlwaysReload)
{
    Config previous = withTlsFiles();
    // Only a group is set, yet a new pool with certificates is still refused below.
    previous.daemon.userId.group = "mail";
    previous.startup();

    Config refused = withTlsFiles();
    refused.smtpout.pools["fresh"].trustedCertificates = io::Path(pki.fileAuthority());
    try {
        refused.reconfigure(previous);
        FAIL() << "accepted";
    } catch (const ConfigException& e) {
        EXPECT_EQ("new SmtpRelay pool with certificates not allowed", e.message());
    }

    Config accepted = withTlsFiles();
    accepted.smtpout.pools["fresh"].trustedCertificates = io::Path(pki.fileAuthority());
    accepted.general.alwaysReload = true;
    // alwaysReload lets the new pool's store be loaded.
    accepted.reconfigure(previous);
    EXPECT_TRUE(trusts(accepted.smtpout.pools.at("fresh").certificates, pki.fileClient()));
}

TEST_F(ConfigFilesTest, AlwaysReloadReRootsUnderTheChangedRoot)
{
    Config previous;
    // The trailing slash does not stop paths under the root from matching.
    previous.daemon.chrootDirectory = io::Path("/srv/root/");
    previous.startup();

    Config next;
    next.general.alwaysReload = true;
    next.smtpin.tls.Certificate = io::Path("/srv/root/etc/cert.pem");
    // "/srv/rootold" shares the string start "/srv/root" but is not below the root, so it is left
    // unchanged, while the certificate loses its "/srv/root" prefix and becomes "/etc/cert.pem".
    next.smtpin.tls.PrivateKey = io::Path("/srv/rootold/key.pem");
    next.reconfigure(previous);
    EXPECT_EQ("/etc/cert.pem", next.smtpin.tls.Certificate.value().toString());
    EXPECT_EQ("/srv/rootold/key.pem", next.smtpin.tls.PrivateKey.value().toString());
}

TEST_F(ConfigFilesTest, CarriedOverTlsOnConnectNeedsTheCarriedCertificateAndKey)
{
    Config previous;
    previous.daemon.chrootDirectory = io::Path("/srv/root");
    // The chroot alone makes the start-up TLS material the one carried over.
    previous.startup();

    // Valid as read: the file brings both. The carried material has none,
    // and every handshake would fail.
    Config next;
    next.smtpin.protocol.tlsOnConnect = true;
    next.smtpin.tls.Certificate = io::Path(pki.serverCertificate());
    next.smtpin.tls.PrivateKey = io::Path(pki.serverKey());
    try {
        // Rejected because the carried material has no certificate, whatever this file names.
        next.reconfigure(previous);
        FAIL() << "accepted";
    } catch (const debug::Exception& e) {
        EXPECT_EQ("TLS on connect without server certificate", e.message());
    }

    // Set after startup, so that the carried configuration has a certificate and a key;
    // reconfigure then accepts TLS on connect.
    previous.smtpin.tls.Certificate = io::Path(pki.serverCertificate());
    previous.smtpin.tls.PrivateKey = io::Path(pki.serverKey());
    Config carried;
    carried.smtpin.protocol.tlsOnConnect = true;
    carried.smtpin.tls.Certificate = io::Path(pki.serverCertificate());
    carried.smtpin.tls.PrivateKey = io::Path(pki.serverKey());
    carried.reconfigure(previous);
    // The key is the carried one, the server key.
    EXPECT_EQ(pki.serverKey(), carried.smtpin.tls.PrivateKey.value().toString());
}
