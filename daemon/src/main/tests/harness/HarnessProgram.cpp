// The daemon program over the real SNMP module, the harness's SMTP server
// and fakes for the kinds not built yet: the same main as the daemon's, so
// the tests can run it across signals with real clients.
#include "../FakeModules.h"
#include "HarnessSmtpIn.h"

#include "main/ProductionFactory.h"
#include "main/SorvaneMain.h"

namespace tamrix {
namespace sorvane {
namespace test {
namespace {

class HarnessFactory : public FakeFactory {
public:
    HarnessFactory() { realLogs = true; }

    base::SharedPtr<common::Module> createSnmp(const snmp::SnmpConfig& config, const log::Log& log,
                                               mgmt::MgmtModule& mgmt, const common::Module* predecessor) override
    {
        return m_production.createSnmp(config, log, mgmt, predecessor);
    }

    base::SharedPtr<SmtpInKind> createSmtpIn(mgmt::MgmtModule&, const log::Log&, const config::Config& config,
                                             const SmtpInKind* predecessor) override
    {
        return base::SharedPtr<SmtpInKind>(
            new HarnessSmtpIn(config, dynamic_cast<const HarnessSmtpIn*>(predecessor)));
    }

private:
    ProductionFactory m_production;
};

} // namespace
} // namespace test
} // namespace sorvane
} // namespace tamrix

int main(int argc, char** argv)
{
    tamrix::sorvane::test::HarnessFactory factory;
    return tamrix::sorvane::sorvaneMain(argc, argv, factory);
}
