/*
 * Implements the inbound connection factory. The constructor prepares what a generation shares
 * (resolver, guardline pool, TLS contexts), the setters wire the policy queries, relay pool and
 * arbiter, and create() assembles a fresh engine for each accepted socket. Every listener but the
 * event log passes through AddListener, so adding order is registration order. cleanup() flushes
 * the two client pools, and refuse() writes the over-limit line without waiting.
 */
#include "smtpin/ProtocolFactory.h"

#include "libbase/Timeout.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libguardline/GuardlineClientPool.h"
#include "libnet/Socket.h"
#include "libnet/posix/DefaultResolver.h"
#include "libscheduler/SchedulerSelectFactory.h"
#include "libscheduler/SchedulerSocketFactory.h"
#include "libsmtp/SmtpClientPool.h"
#include "libsmtp/SmtpEventLog.h"
#include "libsmtp/SmtpProtocol.h"
#include "libssl/SecureSocketConfig.h"
#include "libssl/SecureSocketManager.h"
#include "libutil/DaemonConfig.h"
#include "mgmt/MgmtModule.h"
#include "mgmt/SmtpConnectionRecord.h"
#include "mgmt/SmtpServiceInRecord.h"
#include "smtpin/AclCheck.h"
#include "smtpin/AddressValidator.h"
#include "smtpin/AuthCheck.h"
#include "smtpin/BatvCheck.h"
#include "smtpin/BlacklistCheck.h"
#include "smtpin/ConnectionTable.h"
#include "smtpin/DataCollector.h"
#include "smtpin/DnsBlacklistCheck.h"
#include "smtpin/GuardlineCheck.h"
#include "smtpin/RecipientCheck.h"
#include "smtpin/RelayAddressCheck.h"
#include "smtpin/SmtpInConfig.h"
#include "smtpin/SpfCheck.h"
#include "smtpin/TlsRecipientCheck.h"
#include "smtpout/SmtpOutProxy.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

namespace {

// Both STARTTLS among the extensions and TLS on connect count; the constructor loads the contexts
// and create() demands them on this same test.
bool tlsOffered(const smtp::SmtpProtocolConfig& protocol)
{
    return protocol.extensions.isSet(smtp::EXTENSION_STARTTLS) || protocol.tlsOnConnect;
}

} // namespace

// Gives a listener of one connection its records, the log and counting,
// then puts it last in the engine's chain.
class ProtocolFactory::AddListener {
public:
    AddListener(base::SharedPtr<smtp::SmtpProtocol> protocol, base::SharedPtr<mgmt::SmtpServiceInRecord> service,
                base::SharedPtr<mgmt::SmtpConnectionRecord> connection, const log::Log& log, bool counters)
        : m_protocol(std::move(protocol)), m_service(std::move(service)), m_connection(std::move(connection)),
          m_log(log), m_counters(counters)
    {
    }

    // Records and log are attached before enregister, so the listener has them when the engine
    // first calls it; counters are switched on only when create() passes the SNMP flag.
    void operator()(base::SharedPtr<EventListener> listener) const
    {
        listener->setServiceRecord(m_service);
        listener->setConnectionRecord(m_connection);
        listener->setLog(m_log);
        if (m_counters)
            listener->enableCounters();
        m_protocol->enregister(listener);
    }

private:
    base::SharedPtr<smtp::SmtpProtocol> m_protocol;
    base::SharedPtr<mgmt::SmtpServiceInRecord> m_service;
    base::SharedPtr<mgmt::SmtpConnectionRecord> m_connection;
    const log::Log& m_log;
    const bool m_counters;
};

bool ProtocolFactory::mayReloadTls(bool alwaysReload, const util::DaemonConfig& daemon)
{
    // With alwaysReload false, any of chroot directory, user or group being non-empty gives false;
    // for example, a group alone still blocks reloading.
    return alwaysReload ||
           (daemon.chrootDirectory.empty() && daemon.userId.user.empty() && daemon.userId.group.empty());
}

ProtocolFactory::ProtocolFactory(io::Spooler& spooler, mgmt::MgmtModule& mgmt, const SmtpInConfig& settings,
                                 std::uint32_t connectionLimit, bool reloadTls, const log::Log& log,
                                 const ProtocolFactory* previous, const dns::DnsResolverConfig& resolverSettings)
    : m_spooler(spooler), m_mgmt(mgmt), m_settings(settings), m_connectionLimit(connectionLimit), m_arbiter(nullptr),
      m_log(log),
      m_resolver(resolverSettings, scheduler::SchedulerSocketFactory::instance(),
                 scheduler::SchedulerSelectFactory::instance())
{
    // Starts as the requesting context; the same config is reused with verification off for the
    // second one.
    ssl::SecureSocketConfig tls;
    tls.tlsParty = ssl::TLS_SERVER;
    // Any certificate lets the handshake go on: the TLS recipient check
    // judges it against the recipients' policies.
    tls.verifyPeer = ssl::VERIFY_REQUEST;
    tls.certificateChain = m_settings.tls.Certificate;
    tls.privateKey = m_settings.tls.PrivateKey;

    // Made before the early returns below, so the guardline pool exists whether TLS is borrowed,
    // skipped or loaded.
    if (m_settings.guardlineEnabled)
        m_guardline = base::make_shared<guardline::GuardlineClientPool>(
            scheduler::SchedulerSocketFactory::instance(), net::DefaultResolver::instance(), m_settings.guardline);

    // A predecessor without contexts has nothing to lend: TLS may have been
    // switched on by this reload, and then it must be loaded here.
    if (previous != nullptr && !reloadTls && !previous->m_sslManager.empty() &&
        !previous->m_sslManagerVerifyNone.empty()) {
        // Both contexts are shared with the predecessor, not rebuilt, so what they loaded stays
        // even if the files changed on disk.
        m_sslManager = previous->m_sslManager;
        m_sslManagerVerifyNone = previous->m_sslManagerVerifyNone;
        return;
    }
    // With TLS not offered, or certificate or key unset, both contexts stay empty.
    if (!tlsOffered(m_settings.protocol) || !m_settings.tls.Certificate.isSet() || !m_settings.tls.PrivateKey.isSet())
        return;
    try {
        m_sslManager = ssl::SecureSocketManager::create(tls);
        // Only peer verification differs between the two contexts; chain and key are the same.
        tls.verifyPeer = ssl::VERIFY_NONE;
        m_sslManagerVerifyNone = ssl::SecureSocketManager::create(tls);
    } catch (...) {
        // A failure from either create call is rethrown with this prefix, so the constructor never
        // completes with just one context.
        debug::rethrow("SMTP cannot load TLS certificate and key");
    }
}

ProtocolFactory::~ProtocolFactory() = default;

base::SharedPtr<server::Protocol> ProtocolFactory::create(base::SharedPtr<net::Socket> socket)
{
    const SmtpInConfig& settings = m_settings;
    auto protocol = base::make_shared<smtp::SmtpProtocol>(socket, settings.protocol);
    if (tlsOffered(settings.protocol)) {
        TAMRIX_ASSERT(!m_sslManager.empty());
        TAMRIX_ASSERT(!m_sslManagerVerifyNone.empty());
        // Matched on the peer's IP; a match picks the context that does not request a certificate.
        const bool exempt = settings.tls.TlsVerificationException.match(socket->peerAddress().ip()).isSet();
        protocol->add(exempt ? m_sslManagerVerifyNone : m_sslManager);
    }
    // Both records come from the management module: the service record by the local address the
    // client reached, the connection record by the engine's id.
    const AddListener add(protocol, m_mgmt.getServiceIn(socket->localAddress()),
                          m_mgmt.createConnectionIn(protocol->connectionId()), m_log, settings.snmpEnabled);

    add(base::make_shared<AclCheck>(settings.acl, m_localDomainQuery));
    add(base::make_shared<BlacklistCheck>(m_blacklistQuery));
    if (!settings.dnsbl.blacklists.empty())
        add(base::make_shared<DnsBlacklistCheck>(settings.dnsbl, m_resolver));
    if (settings.spf.enable)
        add(base::make_shared<SpfCheck>(settings.spf, m_resolver));
    if (settings.batv.enable)
        add(base::make_shared<BatvCheck>(settings.batv, m_batvPolicyQuery));
    // Depends on whether a recipient query was set, not on a setting, so setRecipientQuery must
    // come before the first create().
    if (!m_recipientQuery.empty())
        add(base::make_shared<RecipientCheck>(m_recipientQuery));
    if (settings.protocol.extensions.isSet(smtp::EXTENSION_AUTH)) {
        // AUTH and address call-outs both use the relay pool that setSmtpOut makes under the same
        // two settings.
        TAMRIX_ASSERT(!m_relay.empty());
        add(base::make_shared<AuthCheck>(*m_relay));
    }
    if (!settings.allowRelayAddresses)
        add(base::make_shared<RelayAddressCheck>());
    if (settings.validateAddresses) {
        TAMRIX_ASSERT(!m_relay.empty());
        add(base::make_shared<AddressValidator>(*m_relay, settings.relay.heloPassthrough,
                                                settings.protocol.extensions.isSet(smtp::EXTENSION_DSN)));
    }
    add(base::make_shared<TlsRecipientCheck>(m_tlsPolicyQuery, m_certificateQuery, m_resolver));
    if (settings.guardlineEnabled) {
        TAMRIX_ASSERT(!m_guardline.empty());
        add(base::make_shared<GuardlineCheck>(*m_guardline, base::Timeout(settings.protocol.sessionTimeout),
                                              m_connectionLimit));
    }
    // Registered directly, bypassing AddListener: it gets no records, no log setter and no
    // counters.
    protocol->enregister(base::make_shared<smtp::SmtpEventLog>(m_log));
    if (settings.snmpEnabled)
        add(base::make_shared<ConnectionTable>());
    // setArbiter must have run before the first connection, since the data collector, added last,
    // takes the arbiter.
    TAMRIX_ASSERT(m_arbiter != 0);
    add(base::make_shared<DataCollector>(m_spooler, *m_arbiter, settings.receivedHeader, settings.protocol.domain));
    return protocol;
}

void ProtocolFactory::cleanup()
{
    // Flushes only the pools this generation made; either may be absent by configuration.
    if (!m_relay.empty())
        m_relay->flush();
    if (!m_guardline.empty())
        m_guardline->flush();
}

void ProtocolFactory::refuse(net::Socket& socket)
{
    // A client that starts with its TLS handshake would read the text as a
    // broken one: it only sees the connection closed.
    if (m_settings.protocol.tlsOnConnect)
        return;
    const std::string reply = "421 " + m_settings.protocol.domain + " Too many connections, come back later\r\n";
    // A fresh connection's send buffer is empty: the line never waits.
    socket.send(reply.data(), reply.size(), base::Timeout(0.0));
}

void ProtocolFactory::setArbiter(arbiter::ArbiterProxy& arbiter)
{
    // Kept as a pointer and dereferenced on every create(), so the arbiter must outlive the
    // factory.
    m_arbiter = &arbiter;
}

void ProtocolFactory::setSmtpOut(smtpout::SmtpOutProxy& proxy)
{
    // Made for either of its two users, AUTH and address call-outs; otherwise m_relay stays empty
    // and create() adds neither check.
    if (m_settings.validateAddresses || m_settings.protocol.extensions.isSet(smtp::EXTENSION_AUTH))
        m_relay = proxy.create(m_settings.relay, scheduler::SchedulerSocketFactory::instance());
}

void ProtocolFactory::setLocalDomainQuery(base::SharedPtr<policy::LocalDomainQuery> query)
{
    m_localDomainQuery = std::move(query);
}

void ProtocolFactory::setRecipientQuery(base::SharedPtr<policy::RecipientQuery> query)
{
    m_recipientQuery = std::move(query);
}

void ProtocolFactory::setBlacklistQuery(base::SharedPtr<policy::BlacklistQuery> query)
{
    m_blacklistQuery = std::move(query);
}

void ProtocolFactory::setBatvPolicyQuery(base::SharedPtr<policy::BatvPolicyQuery> query)
{
    m_batvPolicyQuery = std::move(query);
}

void ProtocolFactory::setTlsPolicyQuery(base::SharedPtr<policy::TlsPolicyQuery> query)
{
    m_tlsPolicyQuery = std::move(query);
}

void ProtocolFactory::setCertificateQuery(base::SharedPtr<policy::CertificateQuery> query)
{
    m_certificateQuery = std::move(query);
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
