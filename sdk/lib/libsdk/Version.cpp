// The version functions of the C interface: fixed for the life of the
// process, never null.
#include "libsdk/sorvane_sdk.h"

#include "libbase/BuildInfo.h"

// The commit the build was configured from, for every component (they
// share one repository); 40 zeros outside a checkout.
#ifndef TAMRIX_SDK_VCS_REVISION
#define TAMRIX_SDK_VCS_REVISION "0000000000000000000000000000000000000000"
#endif

extern "C" {

int sv_majorVersion(void)
{
    return SV_VERSION_MAJOR;
}

int sv_minorVersion(void)
{
    return SV_VERSION_MINOR;
}

int sv_revision(void)
{
    return SV_VERSION_REVISION;
}

const char* sv_vcsid(void)
{
    return "3rd-party: " TAMRIX_SDK_VCS_REVISION "\n"
           "libraries: " TAMRIX_SDK_VCS_REVISION "\n"
           "sorvane-sdk: " TAMRIX_SDK_VCS_REVISION "\n";
}

const char* sv_compilerName(void)
{
    return tamrix::base::COMPILER_NAME;
}

const char* sv_compilerVersion(void)
{
    return tamrix::base::COMPILER_VERSION;
}

} // extern "C"
