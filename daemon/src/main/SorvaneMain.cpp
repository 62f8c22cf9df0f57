/*
 * Parses and evaluates the command line into a configuration, then either builds the daemon with
 * the given factory and runs the Unix start-up, or takes the exit status from the options' own
 * check. Any exception ends in one line on standard error, plus the hint line for a command-line
 * error, and status 1.
 */
#include "main/SorvaneMain.h"

#include "common/Product.h"
#include "config/Config.h"
#include "config/Options.h"
#include "libdebug/Exception.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"
#include "libutil/IllegalCommandline.h"
#include "main/SorvaneDaemon.h"

#include <cstring>
#include <string>

namespace tamrix {
namespace sorvane {

namespace {

// Options whose value is a secret; the parser always takes the following
// argument as the value, and two dashes alone end the options.
void scrubSecrets(int argc, char** argv)
{
    // The bound i + 1 < argc skips a secret option given last, which has no value to overwrite;
    // for {prog, --socks-pass, s3} with argc 3, i = 1 matches and i = 2 is overwritten.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--")
            return;
        if (argument == "--socks-pass" || argument == "--snmp-community") {
            ++i;
            std::memset(argv[i], 'x', std::strlen(argv[i]));
        }
    }
}

} // namespace

int sorvaneMain(int argc, char** argv, ModuleFactory& factory)
{
    bool failed = false;
    try {
        config::Options options;
        options.parse(argc, argv);
        config::Config config;
        if (options.evaluate(config, nullptr)) {
            SorvaneDaemon daemon(factory, config, argc, argv);
            // Only after the daemon object exists: its constructor keeps a deep copy of argv,
            // which every SIGHUP parses again, so scrubbing earlier would reload the overwritten
            // values.
            scrubSecrets(argc, argv);
            daemon.start(config.daemon);
            failed = daemon.lost();
        } else {
            failed = options.checkFailed();
        }
    } catch (const util::IllegalCommandline&) {
        io::g_stderr << debug::what() << "\n"
                     << "Try `" << common::SORVANE_PROGRAM_NAME << " --help' for more information.\n"
                     << io::output_shims::flush;
        return 1;
    } catch (...) {
        io::g_stderr << debug::what() << "\n" << io::output_shims::flush;
        return 1;
    }
    return failed ? 1 : 0;
}

} // namespace sorvane
} // namespace tamrix
