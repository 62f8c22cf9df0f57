#include "config/CheckAndQuitOptions.h"

#include "config/Checks.h"
#include "config/Config.h"
#include "libdebug/Exception.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"
#include "libutil/Getopt.h"

#include <utility>

namespace tamrix {
namespace sorvane {
namespace config {

CheckAndQuitOptions::CheckAndQuitOptions(util::Getopt& getopt)
    : m_config(util::OptionHelp("validate configuration"), false),
      m_svdbs(util::OptionHelp("check availability of all configured svdb servers"), false),
      m_relays(util::OptionHelp("check availability of all configured SMTP relay servers"), false),
      m_tls(util::OptionHelp("check TLS private key and/or certificate"), false),
      m_guardline(util::OptionHelp("check Guardline configuration"), false)
{
    util::Getopt::Section& section = getopt.getSection("Checking options (program exits after output)");
    section.add(m_config, "test-config");
    section.add(m_svdbs, "test-svdbs");
    section.add(m_relays, "test-relays");
    section.add(m_tls, "test-tls");
    section.add(m_guardline, "test-guardline");
}

CheckOutcome CheckAndQuitOptions::evaluate(const Config& config) const
{
    // Every check that was asked for runs, in this fixed order, so that a
    // script gets all the findings in one run and one status for them.
    typedef bool (*Check)(const Config&);
    const std::pair<const util::BoolOption*, Check> checks[] = {
        {&m_svdbs, &checkSvdb},
        {&m_relays, &checkSmtpRelay},
        {&m_tls, &checkTls},
        {&m_guardline, &checkGuardline},
    };
    bool any = false;
    bool passed = true;
    for (const auto& check : checks) {
        if (!check.first->value())
            continue;
        any = true;
        try {
            passed = check.second(config) && passed;
        } catch (const debug::Exception& e) {
            // A check that cannot go on (a proxy that does not resolve,
            // say) says why where the program's errors go, and the checks
            // after it still run.
            io::g_stdout << io::output_shims::flush;
            io::g_stderr << e.what() << "\n" << io::output_shims::flush;
            passed = false;
        }
    }
    if (!any) {
        if (!m_config.value())
            return CheckOutcome::NO_CHECK;
        // The configuration has been validated to come this far; with a
        // check beside it, that check's findings say so instead.
        io::g_stdout << "The configuration is valid.\n" << io::output_shims::flush;
    }
    return passed ? CheckOutcome::CHECK_PASSED : CheckOutcome::CHECK_FAILED;
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
