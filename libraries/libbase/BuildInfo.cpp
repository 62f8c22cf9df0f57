#include "libbase/BuildInfo.h"

#define TAMRIX_TEXT(x) #x
#define TAMRIX_VERSION_TEXT(a, b, c) TAMRIX_TEXT(a) "." TAMRIX_TEXT(b) "." TAMRIX_TEXT(c)

namespace tamrix {
namespace base {

// clang defines the GNU macros too, so it is tested first.
#if defined(__clang__)
const char* const COMPILER_NAME = "LLVM clang";
const char* const COMPILER_VERSION =
    TAMRIX_VERSION_TEXT(__clang_major__, __clang_minor__, __clang_patchlevel__);
#elif defined(__GNUC__)
const char* const COMPILER_NAME = "GNU gcc";
const char* const COMPILER_VERSION =
    TAMRIX_VERSION_TEXT(__GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
#else
const char* const COMPILER_NAME = "unknown";
const char* const COMPILER_VERSION = "unknown";
#endif

const char* const COMPILATION_TIME = __DATE__ " " __TIME__;

} // namespace base
} // namespace tamrix
