/*
 * Registers the informational flags and, after parsing, prints each report that was requested.
 * evaluate() without an argument writes to standard output. The stream version checks the flags in
 * the order help, version, repository, compiler. It calls the virtual show methods, so subclasses
 * supply the version texts, and flushes at the end.
 */
#include "libconfig/options/InfoOptions.h"

#include "libbase/BuildInfo.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"
#include "libutil/PrintHelp.h"

namespace tamrix {
namespace config {
namespace options {

InfoOptions::InfoOptions(util::Getopt& getopt)
    : m_getopt(getopt),
      m_section(getopt.getSection("Informational options (program exits after output)")),
      m_help(util::OptionHelp("show this help"), false),
      m_version(util::OptionHelp("show version information"), false),
      m_vcsid(util::OptionHelp("show source code repository information"), false),
      m_compiler(util::OptionHelp("show the used compiler"), false)
{
    m_section.add(m_help, "help", 'h');
    m_section.add(m_version, "version", 'V');
    m_section.add(m_vcsid, "vcsid");
    m_section.add(m_compiler, "compiler");
}

InfoOptions::~InfoOptions() = default;

bool InfoOptions::evaluate()
{
    return evaluate(io::g_stdout);
}

bool InfoOptions::evaluate(io::OutputStream& stream)
{
    bool shown = false;
    if (m_help.value()) {
        showHelp(stream);
        shown = true;
    }
    if (m_version.value()) {
        showVersion(stream);
        shown = true;
    }
    if (m_vcsid.value()) {
        showVersionControl(stream);
        shown = true;
    }
    if (m_compiler.value()) {
        showCompiler(stream);
        shown = true;
    }
    // Flushed even when nothing was shown, so all output is written before the caller acts on the
    // result.
    stream.flush();
    return shown;
}

void InfoOptions::showHelp(io::OutputStream& stream)
{
    stream << util::print_help(m_getopt);
}

void InfoOptions::showCompiler(io::OutputStream& stream)
{
    // The compiler name and version come from build constants, separated by a blank and ending in
    // a newline.
    stream << base::COMPILER_NAME << " " << base::COMPILER_VERSION << "\n";
}

} // namespace options
} // namespace config
} // namespace tamrix
