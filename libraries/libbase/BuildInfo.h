// What the program was built with, for the informational command-line
// options: the compiler family and version, and the build's date and time
// ("Mmm dd yyyy hh:mm:ss"). Fixed when this library is compiled.
#pragma once

namespace tamrix {
namespace base {

extern const char* const COMPILER_NAME;
extern const char* const COMPILER_VERSION;
extern const char* const COMPILATION_TIME;

} // namespace base
} // namespace tamrix
