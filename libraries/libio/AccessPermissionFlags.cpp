/*
 * Translates between the permission flag set and the nine low mode bits, where flag k is bit 8 -
 * k: USER_READ (0) is 0400 and OTHERS_EXECUTE (8) is 01. Both directions loop over those nine
 * flags only, so higher mode bits are dropped.
 */
#include "libio/AccessPermissionFlags.h"

namespace tamrix {
namespace io {

namespace {

const unsigned int PERMISSION_BITS = 9;

// Flag k is mode bit 8 - k.
unsigned int modeBit(unsigned int flag)
{
    // For example, GROUP_WRITE (4) gives 1 << (9 - 1 - 4) = 1 << 4 = 020.
    return 1u << (PERMISSION_BITS - 1 - flag);
}

} // namespace

unsigned int toMode(const AccessPermissions& permissions)
{
    unsigned int mode = 0;
    for (unsigned int flag = 0; flag < PERMISSION_BITS; ++flag)
        if (permissions.isSet(static_cast<AccessPermissionFlags>(flag)))
            mode |= modeBit(flag);
    return mode;
}

AccessPermissions fromMode(unsigned int mode)
{
    AccessPermissions permissions;
    for (unsigned int flag = 0; flag < PERMISSION_BITS; ++flag)
        if (mode & modeBit(flag))
            permissions.set(static_cast<AccessPermissionFlags>(flag));
    return permissions;
}

} // namespace io
} // namespace tamrix
