// What a sanitizer build of the daemon prints when it finds a fault: the
// end-to-end tests stop the daemon (so that the leak check at its exit
// runs too) and fail on any such report in its output or log. In a build
// without sanitizers the check costs a string search.
#pragma once

#include <string>

namespace tamrix {
namespace sorvane {
namespace e2e {

class Daemon;

// The first report, from the start of its line and cut after a few
// kilobytes (enough for its stacks); empty when there is none.
std::string sanitizerReport(const std::string& output);

// Stops the daemon with SIGTERM (unless it has ended already), waits for
// its end, bounded, and gives the first report in all it printed and
// logged.
std::string stopForSanitizerReport(Daemon& daemon);

} // namespace e2e
} // namespace sorvane
} // namespace tamrix
