// The inbound service as the daemon runs it: a real SmtpInModule from the
// settings, listening on 127.0.0.1 at a free port (a successor on its
// predecessor's, which it takes over; the predecessor is then shut down
// with SHUTDOWN_LISTENERS, as a reconfiguration does) and running on its
// own thread until stop() or the harness's end. Queries, resolver and
// relay are given as for SmtpInHarness. Replies come from smtpDialogue().
#pragma once

#include "SmtpInHarness.h"
#include "libdns/tests/LocalResolverFiles.h"
#include "smtpin/SmtpInModule.h"


namespace tamrix {
namespace sorvane {
namespace smtpin {
namespace test {

class ModuleHarness {
public:
    struct Options : SmtpInHarness::Options {
        // A successor reads the TLS files again (as without chroot and user).
        bool reloadTls = true;
    };

    explicit ModuleHarness(const Options& options, ModuleHarness* previous = nullptr);
    ~ModuleHarness();

    const net::SocketAddress& address() const { return m_address; }
    SmtpInModule& module() { return *m_module; }
    mgmt::MgmtModule& mgmt() { return *m_mgmt; }
    FakeArbiter& arbiter() { return m_arbiter; }
    const KeepingSink& logged() const { return m_sink; }
    // Stops the module (mode given) and waits for its thread.
    void stop(server::ShutdownMode mode = server::SHUTDOWN_ALL);

    ModuleHarness(const ModuleHarness&) = delete;
    ModuleHarness& operator=(const ModuleHarness&) = delete;

private:
    Options m_options;
    KeepingSink m_sink;
    log::Log m_log;
    base::SharedPtr<mgmt::MgmtModule> m_mgmt;
    FakeArbiter m_arbiter;
    dns::test::LocalResolverFiles m_resolverFiles;
    ServiceWiring m_wiring;
    base::UniquePtr<SmtpInModule> m_module;
    net::SocketAddress m_address;
    bool m_stopped = false;
};

inline std::vector<std::string> smtpDialogue(const ModuleHarness& harness, const std::vector<std::string>& commands,
                                             const std::string& source = "127.0.0.1")
{
    return smtpDialogueAt(harness.address(), commands, source);
}

} // namespace test
} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
