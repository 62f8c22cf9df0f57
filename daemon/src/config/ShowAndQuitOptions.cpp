/*
 * Supplies the daemon's texts for the informational options; the base class registers and
 * evaluates them and calls these overrides to print.
 */
#include "config/ShowAndQuitOptions.h"

#include "common/Product.h"
#include "libbase/BuildInfo.h"
#include "libio/OutputStream.h"
#include "libsdkpp/Version.h"
#include "libutil/PrintHelp.h"

namespace tamrix {
namespace sorvane {
namespace config {

ShowAndQuitOptions::ShowAndQuitOptions(util::Getopt& getopt) : InfoOptions(getopt), m_getopt(getopt)
{
    // The markers explained here appear in the option help texts, such as "working directory (*)"
    // and "relay smtp server (+)".
    getopt.addExplanation("NOTE: Options marked with (*) are mandatory.\n"
                          "      Options marked with (+) may be used multiple times.");
}

ShowAndQuitOptions::~ShowAndQuitOptions() = default;

void ShowAndQuitOptions::showHelp(io::OutputStream& stream)
{
    // m_getopt is the parser given at construction, so the help lists every section registered on
    // it, including those added by groups built after this one.
    stream << "usage: " << common::SORVANE_PROGRAM_NAME << " [options]\n" << util::print_help(m_getopt);
}

void ShowAndQuitOptions::showVersion(io::OutputStream& stream)
{
    // The scan library's version is asked of the library itself and printed next to the daemon's
    // own constants.
    const sdkpp::Version sdk = sdkpp::version();
    stream << common::SORVANE_PRODUCT_NAME << " Version " << common::SORVANE_VERSION << " (SDK Version " << sdk.major
           << "." << sdk.minor << "." << sdk.revision << ")\n";
    stream << common::SORVANE_NOTICE << "\n\n";
    stream << "Built with " << base::COMPILER_NAME << " " << base::COMPILER_VERSION << " (" << base::COMPILATION_TIME
           << ")\n\n";
    stream << common::SORVANE_ADVERT << "\n";
}

void ShowAndQuitOptions::showVersionControl(io::OutputStream& stream)
{
    stream << sdkpp::vcsid() << "sorvane-smtp: " << common::SORVANE_VCSID << "\n";
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
