// What a sanitizer build of the daemon prints when it finds a fault: every
// end-to-end test that runs the daemon stops it at its end (so that the
// leak check at its exit runs too) and fails on any such report in its
// output or log. In a build without sanitizers the check costs a string
// search.
#pragma once

#include <string>

namespace tamrix {
namespace sorvane {
namespace e2e {

// The first report, from the start of its line and cut after a few
// kilobytes (enough for its stacks); empty when there is none.
std::string sanitizerReport(const std::string& output);

// The leak check at the exit of a sanitizer build takes its time.
constexpr double SANITIZER_STOP_SECONDS = 60.0;

} // namespace e2e
} // namespace sorvane
} // namespace tamrix
