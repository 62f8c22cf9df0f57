#include "config/CheckAndQuitOptions.h"

#include "config/Checks.h"
#include "config/Config.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"
#include "libutil/Getopt.h"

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
    bool passed = true;
    if (m_svdbs.value())
        passed = checkSvdb(config);
    else if (m_relays.value())
        passed = checkSmtpRelay(config);
    else if (m_tls.value())
        passed = checkTls(config);
    else if (m_guardline.value())
        passed = checkGuardline(config);
    else if (m_config.value())
        io::g_stdout << "The configuration is valid.\n" << io::output_shims::flush;
    else
        return CheckOutcome::NO_CHECK;
    return passed ? CheckOutcome::CHECK_PASSED : CheckOutcome::CHECK_FAILED;
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
