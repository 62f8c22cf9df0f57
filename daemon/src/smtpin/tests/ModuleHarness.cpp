/*
 * Builds a real SmtpInModule for one test, on a free localhost port or on its predecessor's
 * address, with the predecessor's MgmtModule. It wires the fakes, then starts the module, and
 * stops it once. A successor is constructed around the predecessor's module, and the predecessor's
 * listeners are shut down only after that.
 */
#include "ModuleHarness.h"

#include "libdns/tests/LocalPorts.h"
#include "mgmt/MgmtModule.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {
namespace test {

// m_log is built from m_sink in the initialiser list. This works only because the header declares
// m_sink before m_log.
ModuleHarness::ModuleHarness(const Options& options, ModuleHarness* previous)
    : m_options(options), m_log(harnessLog(m_sink)),
      m_mgmt(previous != nullptr ? previous->m_mgmt : base::make_shared<mgmt::MgmtModule>("engine test", "daemon test"))
{
    SmtpInConfig& settings = m_options.settings;
    // A successor listens where its predecessor does, whatever it is told.
    m_address = previous != nullptr ? previous->m_address
                                    : net::SocketAddress(net::IpAddress::LOCALHOST, dns::test::freePort());
    settings.listenAddresses = {m_address};
    m_module = base::UniquePtr<SmtpInModule>(new SmtpInModule(
        *m_mgmt, m_log, settings, m_options.reloadTls, previous != nullptr ? previous->m_module.get() : nullptr,
        localResolverSettings(m_resolverFiles, m_options.dnsPort)));
    m_wiring.wire(*m_module, m_options, m_arbiter);
    // The predecessor stops listening only after the successor is built and wired. This leaves no
    // moment without a listener, which the hand-over test checks by counting refusals.
    if (previous != nullptr)
        previous->m_module->shutdown(server::SHUTDOWN_LISTENERS);
    m_module->start();
}

ModuleHarness::~ModuleHarness()
{
    stop();
}

void ModuleHarness::stop(server::ShutdownMode mode)
{
    // m_stopped makes stop idempotent. After an explicit stop, the destructor's call does nothing,
    // so a module already stopped with SHUTDOWN_LISTENERS is not shut down again with
    // SHUTDOWN_ALL.
    if (m_stopped)
        return;
    m_stopped = true;
    m_module->shutdown(mode);
    m_module->wait();
}

} // namespace test
} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
