/*
 * Routes each outbound transaction to a relay pool and builds those pools. execute finds a pool by
 * name, or makes a fresh one for a single server, and decides whether the sender's HELO name
 * survives. It then runs the pool and, with SNMP, counts the delivery report against the relay's
 * service record. create builds a client factory over the given socket factory and the
 * process-wide resolver, adds the SNMP hooks and STARTTLS steps the settings call for, and wraps
 * it in a pool.
 */
#include "smtpout/SvSmtpOutProxy.h"

#include "common/SmtpOutPoolConfig.h"
#include "libdebug/Exception.h"
#include "libnet/HostPort.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsmtp/SmtpClientFactory.h"
#include "libsmtp/SmtpClientPool.h"
#include "libsmtp/SmtpCommand.h"
#include "libsmtp/SmtpDeliveryReport.h"
#include "libsmtp/SmtpTransaction.h"
#include "mgmt/MgmtModule.h"
#include "mgmt/ServiceInfo.h"
#include "mgmt/SmtpServiceInfo.h"
#include "mgmt/SmtpServiceRecord.h"
#include "smtpout/EventSubscriber.h"
#include "smtpout/SmtpOutConfig.h"
#include "smtpout/SocketDecorator.h"
#include "smtpout/StartTls.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace smtpout {

namespace {

// Before the connect event, so that the row sees the whole connection.
const int SUBSCRIBER_PRIORITY = -1;
// After the factory's own connect event and greeting, in the order added.
const int TLS_PRIORITY = 0;

} // namespace

SvSmtpOutProxy::SvSmtpOutProxy(const SmtpOutConfig& config, mgmt::MgmtModule& mgmt)
    : m_config(config), m_mgmt(mgmt)
{
}

SvSmtpOutProxy::~SvSmtpOutProxy() = default;

void SvSmtpOutProxy::addPool(const std::string& name, const common::SmtpOutPoolConfig& settings)
{
    // operator[] inserts or overwrites, so the map holds exactly one pool per name.
    m_pools[name] = create(settings);
}

base::SharedPtr<smtp::SmtpClientPool> SvSmtpOutProxy::create(const common::SmtpOutPoolConfig& settings)
{
    return create(settings, net::DefaultSocketFactory::instance());
}

base::SharedPtr<smtp::SmtpClientPool> SvSmtpOutProxy::create(const common::SmtpOutPoolConfig& settings,
                                                             net::SocketFactory& socketFactory)
{
    const base::SharedPtr<smtp::SmtpClientFactory> factory = base::make_shared<smtp::SmtpClientFactory>(
        socketFactory, net::DefaultResolver::instance(), settings.factory);
    if (m_config.snmpEnabled) {
        factory->addSocketDecorator(base::make_shared<SocketDecorator>(m_mgmt));
        factory->addCommand(base::make_shared<EventSubscriber>(m_mgmt), SUBSCRIBER_PRIORITY);
    }
    if (settings.encryption.mode != common::ENCRYPTION_NONE) {
        // STARTTLS must be followed by a fresh EHLO, since the session starts over once encrypted;
        // both steps share one priority, so they run in the order added, StartTls first.
        factory->addCommand(base::make_shared<StartTls>(settings.encryption, settings.certificates), TLS_PRIORITY);
        factory->addCommand(base::make_shared<smtp::Helo>(), TLS_PRIORITY);
    }
    return base::make_shared<smtp::SmtpClientPool>(factory, settings.pool);
}

base::SharedPtr<smtp::SmtpClientPool> SvSmtpOutProxy::acquire(const std::string& pool) const
{
    const auto found = m_pools.find(pool);
    // The lookup is exact: "default" or "B" does not find "DEFAULT" or "b".
    if (found == m_pools.end())
        throw debug::Exception("smtp relay pool does not exist", __FILE__, __LINE__);
    return found->second;
}

base::SharedPtr<smtp::SmtpClientPool> SvSmtpOutProxy::acquire(const net::HostPort& server)
{
    // Only the one server at priority 0 is set; a new pool is built on every call, so its
    // connections serve this transaction alone.
    common::SmtpOutPoolConfig settings;
    settings.factory.servers[0].push_back(server);
    return create(settings);
}

void SvSmtpOutProxy::execute(smtp::SmtpTransaction& transaction, const std::string& pool)
{
    // With the option empty, the relay is greeted only with the pool's configured name.
    if (!heloPassthrough(pool))
        transaction.options().helo.clear();
    run(*acquire(pool), transaction);
}

void SvSmtpOutProxy::execute(smtp::SmtpTransaction& transaction, const net::HostPort& server)
{
    transaction.options().helo.clear();
    run(*acquire(server), transaction);
}

void SvSmtpOutProxy::run(smtp::SmtpClientPool& pool, smtp::SmtpTransaction& transaction)
{
    pool.execute(transaction);
    // A pool failure propagates out of execute before this line, so such a transaction is never
    // recorded.
    if (m_config.snmpEnabled)
        record(transaction.report());
}

bool SvSmtpOutProxy::heloPassthrough(const std::string& pool) const
{
    const auto found = m_config.pools.find(pool);
    // Reads the configuration, not m_pools, so a pool added only through addPool never passes the
    // name through.
    return found != m_config.pools.end() && found->second.heloPassthrough;
}

void SvSmtpOutProxy::flushPools()
{
    for (auto& pool : m_pools)
        pool.second->flush();
}

void SvSmtpOutProxy::record(const smtp::SmtpDeliveryReport& report)
{
    const base::SharedPtr<mgmt::SmtpServiceRecord> service = m_mgmt.createServiceOut(report.server);
    // Only a 2xx final reply counts as delivered; 4xx and 5xx replies leave the mail, recipient
    // and byte counters alone.
    const bool delivered = report.response.type() == smtp::SmtpResponse::PositiveCompletion;
    if (delivered) {
        const base::SharedPtr<mgmt::SmtpServiceInfo> info = service->smtpInfo();
        info->mails.increment(1);
        info->recipients.increment(report.accepted.size());
        info->bytes.increment(static_cast<std::uint64_t>(report.size));
    }
    // Each rejected recipient is one error, and a failed final reply is one more: three recipients
    // with one refused and a 250 give 1, while a single recipient answered 451 gives 0 + 1 = 1.
    const std::uint64_t failures = report.rejected.size() + (delivered ? 0 : 1);
    if (failures != 0)
        service->info()->errors.increment(failures);
}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
