/*
 * Wraps the C interface's version and build queries as C++ values. The three version numbers
 * become a Version, and each text query is copied into a std::string.
 */
#include "libsdkpp/Version.h"

#include "libdebug/Assert.h"
#include "libsdk/sorvane_sdk.h"

namespace tamrix {
namespace sdkpp {

Version version()
{
    return Version{static_cast<std::uint32_t>(sv_majorVersion()), static_cast<std::uint32_t>(sv_minorVersion()),
                   static_cast<std::uint32_t>(sv_revision())};
}

std::string vcsid()
{
    const char* rv = sv_vcsid();
    // Building a std::string from a null pointer is undefined, so the assertion checks each text
    // query before the copy.
    TAMRIX_ASSERT(rv != 0);
    return rv;
}

std::string compiler()
{
    const char* rv = sv_compilerName();
    TAMRIX_ASSERT(rv != 0);
    return rv;
}

std::string compilerVersion()
{
    const char* rv = sv_compilerVersion();
    TAMRIX_ASSERT(rv != 0);
    return rv;
}

} // namespace sdkpp
} // namespace tamrix
