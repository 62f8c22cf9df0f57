// The daemon program over the real SNMP module, the harness's SMTP server
// and fakes for the kinds not built yet: the same main as the daemon's, so
// the tests can run it across signals with real clients. Started with
// --real-smtpin as its first argument it serves SMTP with the production
// SMTP-in module instead (STARTTLS and all), whose mails nothing takes yet:
// the fake arbiter decides none, so those clients stop short of DATA.
#include "../FakeModules.h"
#include "HarnessSmtpIn.h"

#include "main/ProductionFactory.h"
#include "main/SorvaneMain.h"

#include <cstring>

namespace tamrix {
namespace sorvane {
namespace test {
namespace {

const char REAL_SMTP_IN[] = "--real-smtpin";

class HarnessFactory : public FakeFactory {
public:
    explicit HarnessFactory(bool realSmtpIn) : m_realSmtpIn(realSmtpIn) { realLogs = true; }

    base::SharedPtr<common::Module> createSnmp(const snmp::SnmpConfig& config, const log::Log& log,
                                               mgmt::MgmtModule& mgmt, const common::Module* predecessor) override
    {
        return m_production.createSnmp(config, log, mgmt, predecessor);
    }

    base::SharedPtr<SmtpInKind> createSmtpIn(mgmt::MgmtModule& mgmt, const log::Log& log,
                                             const config::Config& config, const SmtpInKind* predecessor) override
    {
        if (m_realSmtpIn)
            return m_production.createSmtpIn(mgmt, log, config, predecessor);
        return base::SharedPtr<SmtpInKind>(
            new HarnessSmtpIn(config, dynamic_cast<const HarnessSmtpIn*>(predecessor)));
    }

private:
    const bool m_realSmtpIn;
    ProductionFactory m_production;
};

} // namespace
} // namespace test
} // namespace sorvane
} // namespace tamrix

int main(int argc, char** argv)
{
    using tamrix::sorvane::test::REAL_SMTP_IN;
    const bool realSmtpIn = argc > 1 && std::strcmp(argv[1], REAL_SMTP_IN) == 0;
    tamrix::sorvane::test::HarnessFactory factory(realSmtpIn);
    if (!realSmtpIn)
        return tamrix::sorvane::sorvaneMain(argc, argv, factory);
    // The program's own strings stay in place: the daemon overwrites the
    // secret ones among them.
    argv[1] = argv[0];
    return tamrix::sorvane::sorvaneMain(argc - 1, argv + 1, factory);
}
