/*
 * Checks, completes and reloads the daemon configuration. validate() enforces fixed rules, and
 * startup() loads certificate and key files (loadFiles) before filling in derived and default
 * settings (finalize). On a reload, reconfigure() keeps the user, group and changed root from
 * before, and records each setting it cannot apply in unappliedChanges. File paths are re-read
 * only with alwaysReload or when the daemon runs without user, group or root; otherwise the
 * start-up's loaded material is carried over.
 */
#include "config/Config.h"

#include "config/ChrootPath.h"
#include "config/ConfigException.h"
#include "config/DefaultPorts.h"
#include "libdebug/Exception.h"
#include "libdns/Reload.h"
#include "libio/posix/DiskFilesystem.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "libsdkpp/SvdbKeyFile.h"
#include "policy/Feature.h"
#include "smtpin/Policy.h"
#include "smtpin/TlsSettings.h"
#include "smtpin/Validation.h"

#include <algorithm>
#include <list>
#include <string>

namespace tamrix {
namespace sorvane {
namespace config {

namespace {

namespace features = ::tamrix::sorvane::policy;
namespace queries = ::tamrix::sorvane::velocitor::queries;

// The relay a configuration without one delivers to.
const char* const DEFAULT_RELAY_HOST = "127.0.0.1";

// Every validation failure is a debug::Exception carrying the message and this file's position.
[[noreturn]] void refuse(const std::string& message)
{
    throw debug::Exception(message, __FILE__, __LINE__);
}

// Unset settings are left alone; set ones are canonicalised and moved under the root.
void reroot(base::Maybe<io::Path>& path, const io::Path& root)
{
    if (path.isSet())
        makeChrootPath(path.value(), root);
}

// Whether two settings name the same file: the start-up configuration's
// paths lie outside a changed root, a reload's inside it.
bool sameFile(base::Maybe<io::Path> a, base::Maybe<io::Path> b, const io::Path& root)
{
    // a and b are copies, so rerooting them here changes nothing in the caller's configuration.
    // Unset on both sides counts as the same; unset on only one side counts as different.
    if (a.isSet() != b.isSet())
        return false;
    if (!a.isSet())
        return true;
    // With root /srv/root, a start-up /srv/root/etc/key.pem and a reloaded /etc/key.pem both
    // become /etc/key.pem and compare equal.
    makeChrootPath(a.value(), root);
    makeChrootPath(b.value(), root);
    return a.value() == b.value();
}

bool sameDirectory(io::Path a, io::Path b)
{
    // An empty directory equals only another empty one, and empty paths are never canonicalised.
    if (a.empty() || b.empty())
        return a.empty() == b.empty();
    a.canonicalize();
    b.canonicalize();
    return a == b;
}

bool sameNetwork(const net::Netmask& a, const net::Netmask& b)
{
    // Two netmasks count as the same when neither orders before the other under operator<.
    return !(a < b) && !(b < a);
}

bool sameValidation(const smtpin::Validation& a, const smtpin::Validation& b)
{
    // Clients are compared in order and by count, so a reordered client list counts as a change.
    return a.senders == b.senders && a.encryption == b.encryption &&
           std::equal(a.clients.begin(), a.clients.end(), b.clients.begin(), b.clients.end(), sameNetwork);
}

bool sameValidations(const std::list<smtpin::Validation>& a, const std::list<smtpin::Validation>& b)
{
    // The four-iterator std::equal also demands equal lengths, so an added or removed validation
    // is a change.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameValidation);
}

// Whether a policy read now says what the start-up one said, its trust
// stores compared as files.
bool samePolicy(const smtpin::Policy& a, const smtpin::Policy& b, const io::Path& root)
{
    // Recipients are compared as values, validations in order, and trust files under the root.
    return a.recipients == b.recipients && sameValidations(a.validations, b.validations) &&
           sameFile(a.TrustedCertificate, b.TrustedCertificate, root) &&
           sameFile(a.TrustedCertificateDirectory, b.TrustedCertificateDirectory, root);
}

void reroot(smtpin::Policy& policy, const io::Path& root)
{
    reroot(policy.TrustedCertificate, root);
    reroot(policy.TrustedCertificateDirectory, root);
}

// One key without the other could never open a session.
void readSvdbKeys(const SvdbKeyFiles& files, sdkpp::Config& sdk)
{
    if (!files.client.isSet() && !files.server.isSet())
        return;
    // Exactly one key file set is refused; none set leaves the SDK keys untouched.
    if (!files.client.isSet() || !files.server.isSet())
        refuse("clientkeyfile and serverkeyfile must be given together");
    // The client's first, so that a failure names the same file every time.
    const std::string client = sdkpp::readSvdbKeyFile(files.client.value(), sdkpp::SVDB_CLIENT_PRIVATE_KEY);
    sdk.setSvdbKeys(client, sdkpp::readSvdbKeyFile(files.server.value(), sdkpp::SVDB_SERVER_PUBLIC_KEY));
}

} // namespace

// Each rule throws through refuse() at the first violation, so only one problem is reported per
// run.
void Config::validate() const
{
    if (sdk.svdbs().empty())
        refuse("Invalid configuration: missing Svdb server");
    if (!isSet.workingDirectory)
        refuse("Invalid configuration: missing working directory");
    if (!sdk.workDirectory().isAbsolute())
        refuse("Invalid configuration: do not set a relative path for the working directory");
    // Every name in referencedPools must be a defined relay pool.
    for (const std::string& name : referencedPools)
        if (smtpout.pools.find(name) == smtpout.pools.end())
            refuse("SMTP relay pool '" + name + "' not defined");
    checkTlsOnConnect();
    if (arbiter.arbiterThreads == 0)
        refuse("number of threads must be greater than 0");
    // The SNMP, fridge, LDAP and Velocitor rules apply only when that part is enabled or has
    // queries.
    if (isSet.snmp && snmp.listenAddress.port() == 0)
        refuse("please provide an port number for SNMP in the range from 1 to 65535");
    if (isSet.freezing && fridge.directory == io::Path())
        refuse("fridge directory is not defined");
    // Without a thaw worker the reprocessor never counts as alive, and the
    // generation would be rebuilt every second.
    if (isSet.freezing && arbiter.thawThreads == 0)
        refuse("number of thaw threads must be greater than 0");
    if (isSet.ldap && ldap.connections == 0)
        refuse("the number of LDAP connections must be greater than 0");
    if (isSet.ldap && ldap.search.filter.empty())
        refuse("the LDAP search filter must be defined");
    if (!velocitor.queries.empty() && velocitor.clientPool.maxPoolSize == 0)
        refuse("the number of Velocitor connections must be greater than 0");
}

void Config::checkTlsOnConnect() const
{
    // Only TLS on connect demands a certificate and key up front; without them, finalize() simply
    // does not offer STARTTLS.
    if (!smtpin.protocol.tlsOnConnect)
        return;
    if (!smtpin.tls.Certificate.isSet())
        refuse("TLS on connect without server certificate");
    if (!smtpin.tls.PrivateKey.isSet())
        refuse("TLS on connect without server private key");
}

void Config::startup()
{
    // Files are loaded before finalize(), which copies the SDK keys into svdb and so needs them
    // read first.
    loadFiles();
    finalize();
}

void Config::loadFiles()
{
    // Each TLS policy, the default one first, is evaluated into the shared certificates and
    // tlsPolicy objects.
    smtpin.tls.defaultPolicy.evaluate(policy.certificates);
    smtpin.tls.defaultPolicy.evaluate(policy.tlsPolicy);
    for (const smtpin::Policy& tlsPolicy : smtpin.tls.policies) {
        tlsPolicy.evaluate(policy.certificates);
        tlsPolicy.evaluate(policy.tlsPolicy);
    }
    for (auto& pool : smtpout.pools) {
        const base::Maybe<io::Path>& trusted = pool.second.trustedCertificates;
        if (!trusted.isSet())
            continue;
        // A trusted-certificate path naming a directory is loaded as a directory; anything else, a
        // missing path included, is read as one file.
        if (io::DiskFilesystem::instance().isDirectory(trusted.value()))
            pool.second.certificates->loadDirectory(trusted.value());
        else
            pool.second.certificates->loadFile(trusted.value());
    }
    readSvdbKeys(svdbKeyFiles, sdk);
}

void Config::finalize()
{
    // operator[] creates the default pool when it is absent. A pool with no servers gets the local
    // relay at priority 0.
    smtpout::SmtpOutPoolConfig& relay = smtpout.pools[smtpout::DEFAULT_POOL_NAME];
    if (relay.factory.servers.empty())
        relay.factory.servers[0].push_back(net::HostPort(DEFAULT_RELAY_HOST, DEFAULT_SMTP_RELAY_PORT));

    const std::string& hostname = smtpin.protocol.domain;
    // Pools that pass the HELO through keep an empty name; the others, when they have no name, use
    // the SMTP domain.
    for (auto& pool : smtpout.pools)
        if (!pool.second.heloPassthrough && pool.second.factory.client.helo.empty())
            pool.second.factory.client.helo = hostname;

    smtpout.snmpEnabled = isSet.snmp;
    sdk.setWorkDirectory(general.workingDirectory);

    // These five features form the default feature set for policies.
    features::Feature defaults[] = {features::FEATURE_SPAM, features::FEATURE_VIRUS, features::FEATURE_OUTBREAK,
                                    features::FEATURE_FREEZING, features::FEATURE_HI};
    config::policy::FeatureConfig::Features set;
    for (features::Feature feature : defaults)
        set.set(feature);
    policy.features.setDefaultFeatures(set);

    // The svdb client settings mirror the SDK's servers, keys and identity as they stand at this
    // point.
    svdb.servers = sdk.svdbs();
    svdb.clientKey = sdk.svdbClientKey();
    svdb.serverKey = sdk.svdbServerKey();
    svdb.clientIdentity = sdk.svdbClientIdentity();
    fridge.snmpEnabled = isSet.snmp;

    arbiter.freezingEnabled = isSet.freezing;
    arbiter.heloHostname = hostname;
    arbiter.addStandardHeaders = smtpin.addStandardHeaders;
    arbiter.snmpEnabled = isSet.snmp;
    arbiter.autoXforward = smtpout.autoXforward;
    arbiter.autoXclient = smtpout.autoXclient;

    smtpin.spooler.spoolDirectory = general.workingDirectory;
    // The default pool's settings are assigned into the base part of smtpin.relay, and
    // heloPassthrough is then copied on its own.
    static_cast<common::SmtpOutPoolConfig&>(smtpin.relay) = relay;
    smtpin.relay.heloPassthrough = relay.heloPassthrough;
    smtpin.protocol.productName = common::SORVANE_PRODUCT_NAME;
    smtpin.protocol.version = common::SORVANE_VERSION;
    // Without listen addresses, the server listens on every address at the default SMTP port.
    if (smtpin.listenAddresses.empty())
        smtpin.listenAddresses.insert(net::SocketAddress(net::IpAddress::ANY, DEFAULT_SMTP_SERVER_PORT));
    // STARTTLS is advertised only when both files are set and TLS on connect is off.
    if (smtpin.tls.Certificate.isSet() && smtpin.tls.PrivateKey.isSet() && !smtpin.protocol.tlsOnConnect)
        smtpin.protocol.extensions.set(smtp::EXTENSION_STARTTLS);
    smtpin.snmpEnabled = isSet.snmp;
    // The SPF host domain defaults to the SMTP domain.
    if (smtpin.spf.hostDomain.empty())
        smtpin.spf.hostDomain = net::DomainName(hostname);
    // A BATV policy query switches BATV on; nothing here switches it off.
    if (velocitor.queries.isSet(queries::BATV_POLICY))
        smtpin.batv.enable = true;
}

void Config::reconfigure(const Config& previous)
{
    // DNS is reloaded and the unapplied list started afresh before anything is compared.
    dns::reload();
    unappliedChanges.clear();
    // This must run before the three assignments below, which overwrite the new user, group and
    // root with the previous ones and would hide the change.
    noteUnappliedDaemonSettings(previous);
    daemon.userId.user = previous.daemon.userId.user;
    daemon.userId.group = previous.daemon.userId.group;
    daemon.chrootDirectory = previous.daemon.chrootDirectory;

    // Because the previous values were just copied in, this is true only when the running daemon
    // has no user, group or changed root.
    const bool privileged =
        daemon.userId.user.empty() && daemon.userId.group.empty() && daemon.chrootDirectory.empty();
    // In this branch every file path is moved under the canonical root and the files are read
    // again; with an empty root, paths are only canonicalised.
    if (general.alwaysReload || privileged) {
        io::Path root(daemon.chrootDirectory);
        root.canonicalize();
        reroot(smtpin.tls.Certificate, root);
        reroot(smtpin.tls.PrivateKey, root);
        reroot(smtpin.tls.defaultPolicy, root);
        for (smtpin::Policy& tlsPolicy : smtpin.tls.policies)
            reroot(tlsPolicy, root);
        for (auto& pool : smtpout.pools)
            reroot(pool.second.trustedCertificates, root);
        reroot(svdbKeyFiles.client, root);
        reroot(svdbKeyFiles.server, root);
        loadFiles();
        finalize();
        noteUnappliedListenAddresses(previous);
        return;
    }

    const io::Path& root = daemon.chrootDirectory;
    const struct {
        const char* name;
        const base::Maybe<io::Path>& now;
        const base::Maybe<io::Path>& before;
    } files[] = {
        {"<tls> Certificate", smtpin.tls.Certificate, previous.smtpin.tls.Certificate},
        {"<tls> PrivateKey", smtpin.tls.PrivateKey, previous.smtpin.tls.PrivateKey},
        {"<spamengine> ClientKeyFile", svdbKeyFiles.client, previous.svdbKeyFiles.client},
        {"<spamengine> ServerKeyFile", svdbKeyFiles.server, previous.svdbKeyFiles.server},
    };
    // Otherwise nothing is re-read, and a changed key or certificate path is only recorded as
    // unapplied.
    for (const auto& file : files)
        if (!sameFile(file.now, file.before, root))
            unappliedChanges.push_back(file.name);
    noteUnappliedTlsPolicies(previous);

    // The files may no longer be readable: what the start-up configuration
    // loaded stays in use.
    smtpin.tls = previous.smtpin.tls;
    // Together with the TLS settings copied above, the loaded policy table and certificate store
    // stay those of the start-up.
    policy.tlsPolicy = previous.policy.tlsPolicy;
    policy.certificates = previous.policy.certificates;
    for (auto& pool : smtpout.pools) {
        // A pool kept from before keeps its loaded certificates. A new pool is accepted only
        // without a trusted-certificate setting, since nothing here would load it.
        const auto old = previous.smtpout.pools.find(pool.first);
        if (old != previous.smtpout.pools.end()) {
            pool.second.certificates = old->second.certificates;
            if (!sameFile(pool.second.trustedCertificates, old->second.trustedCertificates, root))
                unappliedChanges.push_back("<smtprelay> TrustedCertificate of pool " + pool.first);
        } else if (pool.second.trustedCertificates.isSet())
            throw ConfigException("new SmtpRelay pool with certificates not allowed", __FILE__, __LINE__);
    }
    svdbKeyFiles = previous.svdbKeyFiles;
    // The SDK keys are carried over only when the previous run had a client key.
    if (!previous.sdk.svdbClientKey().empty())
        sdk.setSvdbKeys(previous.sdk.svdbClientKey(), previous.sdk.svdbServerKey());
    // The carried certificate and key replace what validate() saw.
    checkTlsOnConnect();
    // finalize() runs without loadFiles(), so it works on the carried certificates and keys.
    finalize();
    noteUnappliedListenAddresses(previous);
}

void Config::noteUnappliedDaemonSettings(const Config& previous)
{
    const util::DaemonConfig& before = previous.daemon;
    // A difference in user, group or both is one entry, and each of the four checks adds at most
    // one line.
    if (daemon.userId.user != before.userId.user || daemon.userId.group != before.userId.group)
        unappliedChanges.push_back("<general> UserId");
    // The directories are compared after canonicalisation, so only a different resulting path
    // counts.
    if (!sameDirectory(daemon.chrootDirectory, before.chrootDirectory))
        unappliedChanges.push_back("<general> Changeroot");
    if (!(daemon.pidFile == before.pidFile))
        unappliedChanges.push_back("<general> Pidfile");
    if (daemon.daemonize != before.daemonize)
        unappliedChanges.push_back("<general> Daemonize");
}

void Config::noteUnappliedTlsPolicies(const Config& previous)
{
    const smtpin::TlsSettings& before = previous.smtpin.tls;
    const io::Path& root = daemon.chrootDirectory;
    const smtpin::Policy& defaults = smtpin.tls.defaultPolicy;
    // Trust files are compared under the running root, through sameFile.
    if (!sameFile(defaults.TrustedCertificate, before.defaultPolicy.TrustedCertificate, root))
        unappliedChanges.push_back("<tls> TrustedCertificate");
    if (!sameFile(defaults.TrustedCertificateDirectory, before.defaultPolicy.TrustedCertificateDirectory, root))
        unappliedChanges.push_back("<tls> TrustedCertificateDirectory");
    // The default policy's recipients are every domain, once per <tls>
    // section: only its validations are the file's.
    if (!sameValidations(defaults.validations, before.defaultPolicy.validations))
        unappliedChanges.push_back("<tls> <Validation>");
    const auto samePolicyUnderRoot = [&](const smtpin::Policy& a, const smtpin::Policy& b) {
        return samePolicy(a, b, root);
    };
    // Named policies are compared pairwise in order, so a different count or order is reported as
    // a change.
    if (!std::equal(smtpin.tls.policies.begin(), smtpin.tls.policies.end(), before.policies.begin(),
                    before.policies.end(), samePolicyUnderRoot))
        unappliedChanges.push_back("<tls> <Policy>");
    if (smtpin.tls.TlsVerificationException != before.TlsVerificationException)
        unappliedChanges.push_back("<tls> <TlsVerificationException>");
}

void Config::noteUnappliedListenAddresses(const Config& previous)
{
    // This is called after finalize(), so this configuration's default listen address is in place
    // before the comparison.
    if (smtpin.listenAddresses != previous.smtpin.listenAddresses)
        unappliedChanges.push_back("<smtpserver> ListenAddress");
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
