// Runs a call with the process's standard output going to a file, or with
// its standard input read from a file, for the tests of what the option
// set and the checks print and read. The output is flushed before the
// descriptor goes back, on every path.
#pragma once

#include <functional>
#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace test {

// What the call printed; an exception of the call passes through.
std::string printed(const std::function<void()>& call);
// What the call printed before it failed with a debug::Exception, whose
// message goes to failure ("" when it did not fail).
std::string printed(const std::function<void()>& call, std::string& failure);
// The call reads standard input from the text.
void withInput(const std::string& text, const std::function<void()>& call);

} // namespace test
} // namespace config
} // namespace sorvane
} // namespace tamrix
