/*
 * Builds every option group on one shared parser and runs the start-up sequence: parse the
 * arguments, handle informational options, evaluate the groups over the file in a fixed order,
 * validate, complete and run the checks.
 */
#include "config/Options.h"

#include "config/Config.h"
#include "config/parser/LoggingSectionShim.h"
#include "libdebug/Exception.h"

#include <vector>

namespace tamrix {
namespace sorvane {
namespace config {

Options::Options()
    : m_showAndQuit(m_getopt),
      m_checkAndQuit(m_getopt),
      m_general(m_getopt),
      m_daemon(m_getopt),
      m_log(m_getopt, parser::logging_section_shim::syslogDefaults()),
      m_smtpServer(m_getopt),
      m_smtpClient(m_getopt),
      m_scanEngine(m_getopt),
      m_antivir(m_getopt),
      m_snmp(m_getopt),
      m_freezing(m_getopt)
{
}

void Options::parse(int argc, const char* const* argv)
{
    // parseCommand takes a writable vector and a pointer to argc, so it gets a copy with its
    // terminating null entry and the caller's argv stays untouched.
    std::vector<const char*> copy(argv, argv + argc);
    copy.push_back(nullptr);
    m_getopt.parseCommand(&argc, copy.data(), util::GetoptFlags(util::GETOPT_BUNDLE));
}

bool Options::evaluate(Config& config, const Config* previous)
{
    if (m_showAndQuit.evaluate())
        return false;
    config.general.installDir = m_daemon.installDir();
    // Only a reconfiguration has a root: previous's chroot directory, used to find the
    // configuration file again inside it.
    const io::Path root = previous != nullptr ? previous->daemon.chrootDirectory : io::Path();
    m_general.evaluate(config, root);
    m_smtpServer.evaluate(config);
    m_smtpClient.evaluate(config);
    m_scanEngine.evaluate(config);
    m_antivir.evaluate(config.sdk);
    m_snmp.evaluate(config);
    m_freezing.evaluate(config);
    m_log.evaluate(config.log);
    m_daemon.evaluate(config.daemon);
    try {
        config.validate();
    } catch (debug::Exception& e) {
        // What is missing or wrong is most often mended in the file (an
        // empty one included), so the error names it as the file's own
        // errors do.
        const std::string file = m_general.configFile(root);
        if (!file.empty())
            e.setMessage(e.message() + ", in '" + file + "'");
        throw;
    }
    // reconfigure() needs the running configuration to carry settings over from it; the first
    // start uses startup() instead.
    if (previous != nullptr)
        config.reconfigure(*previous);
    else
        config.startup();
    m_checkOutcome = m_checkAndQuit.evaluate(config);
    return m_checkOutcome == CheckOutcome::NO_CHECK;
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
