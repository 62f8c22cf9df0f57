/* The public header as the first and only include of a C99 unit. */
#include "libsdk/sorvane_sdk.h"

int headerAloneMajor(void);

int headerAloneMajor(void)
{
    return SV_VERSION_MAJOR;
}
