/*
 * Hosts one generation's SNMP agent. Implementation holds the engine, built for UDP or TCP from
 * the settings, together with the thread that runs it and the generation's log. The constructor
 * registers every MIB object on the engine first, then either takes over the predecessor's socket
 * or listens anew. start runs the engine on its own thread, shutdown asks the engine to stop, and
 * wait releases the thread handle so the thread is joined. Every object reads the management
 * module's Monitor through one shared reference, and each table receives the row numbers that the
 * management module keeps for its variable.
 */
#include "snmp/SnmpModule.h"

#include "common/Logging.h"
#include "libbase/DateTime.h"
#include "libbase/SharedPtr.h"
#include "libmgmt/Monitor.h"
#include "libmgmt/snmp/RoScalarImpl.h"
#include "libmgmt/snmp/StructImpl.h"
#include "libmgmt/snmp/TableImpl.h"
#include "liblog/Log.h"
#include "libnet/SocketAddress.h"
#include "libsnmp/engine/Engine.h"
#include "libsnmp/tc/DateAndTimeEncoder.h"
#include "libsnmp/tc/SnmpAdminStringEncoder.h"
#include "libsnmp/tcp/ServerConfig.h"
#include "libsnmp/udp/ServerConfig.h"
#include "libthread/Thread.h"
#include "mgmt/MgmtModule.h"
#include "mgmt/Variables.h"
#include "snmp/Fridge.h"
#include "snmp/MailType.h"
#include "snmp/ObjectIds.h"
#include "snmp/Service.h"
#include "snmp/SmtpConnection.h"
#include "snmp/SmtpError.h"
#include "snmp/SmtpService.h"
#include "snmp/SnmpConfig.h"
#include "snmp/VcsId.h"

#include <string>
#include <utility>

namespace tamrix {
namespace sorvane {
namespace snmp {

namespace {

// Only equality with the predecessor's transport matters.
enum Transport { TRANSPORT_TCP = 0, TRANSPORT_UDP = 1 };

// Over TCP the agent keeps the TCP agent's own limits (a bounded number of
// connections, each dropped when idle), so no peer holds threads open
// without end.
base::UniquePtr<tamrix::snmp::engine::Engine> makeEngine(const SnmpConfig& config)
{
    // Only the community is copied into either config, so everything else stays at that config
    // type's defaults. No address is given here: the constructor binds one after registration, or
    // takes the predecessor's socket instead.
    if (config.useTcp) {
        tamrix::snmp::tcp::ServerConfig tcp;
        tcp.community = config.community;
        return base::UniquePtr<tamrix::snmp::engine::Engine>(new tamrix::snmp::engine::Engine(tcp));
    }
    tamrix::snmp::udp::ServerConfig udp;
    udp.community = config.community;
    return base::UniquePtr<tamrix::snmp::engine::Engine>(new tamrix::snmp::engine::Engine(udp));
}

} // namespace

// Kept behind a pointer so the header needs none of the engine, thread or log headers. transport
// and listenAddress are kept only so that a successor can compare its own settings with them.
struct SnmpModule::Implementation {
    Implementation(const SnmpConfig& config, const log::Log& log)
        : transport(config.useTcp ? TRANSPORT_TCP : TRANSPORT_UDP), listenAddress(config.listenAddress),
          engine(makeEngine(config)), log(log)
    {
    }

    // Compared together with listenAddress by a successor. Only when both are equal does it take
    // over this engine's socket.
    Transport transport;
    net::SocketAddress listenAddress; // as configured, not as bound
    base::UniquePtr<tamrix::snmp::engine::Engine> engine;
    // Empty until start. It is declared after engine, so even without wait the thread handle is
    // released before the engine it runs is destroyed.
    base::SharedPtr<thread::Thread> thread;
    log::Log log;
};

SnmpModule::SnmpModule(const SnmpConfig& config, const log::Log& log, mgmt::MgmtModule& management,
                       const SnmpModule* predecessor)
    : m_impl(new Implementation(config, log))
{
    // Registration runs before the socket is taken over or bound, so the MIB is complete before
    // the engine has a socket.
    enregister(management);
    // A new address or port must take effect now, not at the next restart.
    if (predecessor != nullptr && predecessor->m_impl->transport == m_impl->transport &&
        predecessor->m_impl->listenAddress == m_impl->listenAddress)
        m_impl->engine->takeover(*predecessor->m_impl->engine);
    else
        m_impl->engine->listen(config.listenAddress);
}

// Defined here, where Implementation is a complete type, so the UniquePtr can destroy it.
SnmpModule::~SnmpModule() = default;

// The new thread runs the engine, which Implementation keeps owning. wait or destruction releases
// the thread handle before the engine goes away.
void SnmpModule::start()
{
    m_impl->log.log(common::INFO_SNMP_START, base::Bindings());
    m_impl->thread = thread::Thread::create(*m_impl->engine);
}

// Logs before signalling, so this message always comes before the completion message that wait
// writes.
void SnmpModule::shutdown()
{
    m_impl->log.log(common::INFO_SNMP_SHUTDOWN, base::Bindings());
    m_impl->engine->shutdown();
}

// Swapping the handle into a local empties m_impl->thread before the join. A repeated wait, or a
// wait without start, therefore joins nothing and only logs.
void SnmpModule::wait()
{
    base::SharedPtr<thread::Thread> thread;
    thread.swap(m_impl->thread);
    thread.reset(); // the last reference joins
    m_impl->log.log(common::INFO_SNMP_SHUTDOWN_COMPLETE, base::Bindings());
}

// Each table continues the row numbers that the management module keeps
// for its map, so a manager's history stays with its row across reloads.
void SnmpModule::enregister(mgmt::MgmtModule& management)
{
    namespace impl = tamrix::mgmt::snmp::impl;
    namespace data = tamrix::snmp::data;
    using tamrix::snmp::tc::DateAndTimeEncoder;
    using tamrix::snmp::tc::SnmpAdminStringEncoder;
    using TextScalar = impl::RoScalar<std::string, SnmpAdminStringEncoder>;
    using ServiceTable = impl::Table<net::SocketAddress, mgmt::ServiceInfo>;
    using SmtpServiceTable = impl::Table<net::SocketAddress, mgmt::SmtpServiceInfo>;
    using ConnectionTable = impl::Table<std::string, mgmt::SmtpConnectionInfo>;
    tamrix::snmp::engine::Engine& engine = *m_impl->engine;
    // One reference to the Monitor is shared by every registered object, and each reads it when a
    // request arrives.
    const base::ReferenceWrapper<tamrix::mgmt::Monitor> shared(management.monitor);
    // The two lambdas only select the scalar or the table overload of engine.add, so each
    // make_shared result converts to the matching base pointer.
    const auto scalar = [&](const data::ObjectId& id, base::SharedPtr<tamrix::snmp::scalar::Scalar> object) {
        engine.add(id, std::move(object));
    };
    const auto table = [&](const data::ObjectId& id, base::SharedPtr<tamrix::snmp::table::Table> object) {
        engine.add(id, std::move(object));
    };

    // Product name and version are text scalars. The VCS id below is a table and gets its own row
    // numbers like every other table.
    scalar(OID_PRODUCT_NAME, base::make_shared<TextScalar>(mgmt::VAR_PRODUCT_NAME, shared));
    scalar(OID_PRODUCT_VERSION, base::make_shared<TextScalar>(mgmt::VAR_PRODUCT_VERSION, shared));
    table(OID_PRODUCT_VCSID, base::make_shared<impl::Table<std::string, std::string>>(
                                 shared, mgmt::VAR_PRODUCT_VCSID, base::make_shared<VcsId>(),
                                 management.rowNumbers(mgmt::VAR_PRODUCT_VCSID)));
    // The last start time is published through DateAndTimeEncoder as a DateAndTime octet string.
    scalar(OID_LAST_START,
           base::make_shared<impl::RoScalar<base::DateTime, DateAndTimeEncoder>>(mgmt::VAR_LAST_START, shared));
    // Inbound and outbound tables share converter types and differ only in the variable and row
    // numbers they are given.
    table(OID_SERVICE_IN, base::make_shared<ServiceTable>(shared, mgmt::VAR_SERVICE_IN, base::make_shared<Service>(),
                                                          management.rowNumbers(mgmt::VAR_SERVICE_IN)));
    table(OID_SMTP_SERVICE_IN,
          base::make_shared<SmtpServiceTable>(shared, mgmt::VAR_SMTP_SERVICE_IN, base::make_shared<SmtpService>(),
                                              management.rowNumbers(mgmt::VAR_SMTP_SERVICE_IN)));
    // Only the connection converter is told its direction, because it reads the local address from
    // a different field of the connection id in each direction.
    table(OID_SMTP_CONNECTION_IN,
          base::make_shared<ConnectionTable>(shared, mgmt::VAR_SMTP_CONNECTION_IN,
                                             base::make_shared<SmtpConnection>(mgmt::DIRECTION_IN),
                                             management.rowNumbers(mgmt::VAR_SMTP_CONNECTION_IN)));
    table(OID_SMTP_ERROR_IN,
          base::make_shared<impl::Table<mgmt::SmtpErrorKey, mgmt::SmtpErrorInfo>>(
              shared, mgmt::VAR_SMTP_ERROR_IN, base::make_shared<SmtpError>(),
              management.rowNumbers(mgmt::VAR_SMTP_ERROR_IN)));
    table(OID_MAILTYPE_IN, base::make_shared<impl::Table<mgmt::MailTypeKey, mgmt::MailTypeInfo>>(
                               shared, mgmt::VAR_MAILTYPE_IN, base::make_shared<MailType>(),
                               management.rowNumbers(mgmt::VAR_MAILTYPE_IN)));
    table(OID_SERVICE_OUT, base::make_shared<ServiceTable>(shared, mgmt::VAR_SERVICE_OUT, base::make_shared<Service>(),
                                                           management.rowNumbers(mgmt::VAR_SERVICE_OUT)));
    table(OID_SMTP_SERVICE_OUT,
          base::make_shared<SmtpServiceTable>(shared, mgmt::VAR_SMTP_SERVICE_OUT, base::make_shared<SmtpService>(),
                                              management.rowNumbers(mgmt::VAR_SMTP_SERVICE_OUT)));
    table(OID_SMTP_CONNECTION_OUT,
          base::make_shared<ConnectionTable>(shared, mgmt::VAR_SMTP_CONNECTION_OUT,
                                             base::make_shared<SmtpConnection>(mgmt::DIRECTION_OUT),
                                             management.rowNumbers(mgmt::VAR_SMTP_CONNECTION_OUT)));
    // The fridge is a group of scalars, not a table, so it gets no row numbers. It is passed
    // through the generic Object pointer to reach that add overload.
    engine.add(OID_FRIDGE, base::SharedPtr<tamrix::snmp::object::Object>(base::make_shared<impl::Struct<mgmt::Fridge>>(
                               shared, mgmt::VAR_FRIDGE, base::make_shared<Fridge>())));
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
