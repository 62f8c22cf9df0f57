// The nine POSIX permission bits of files and directories as a flag set,
// and the named sets callers pass when they create files (PERM_USER_RW is
// mode 0600, PERM_ALL_RWX 0777 ...). toMode/fromMode translate to and from
// the system's mode bits.
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace io {

enum AccessPermissionFlags {
    USER_READ = 0,      // 0400
    USER_WRITE = 1,     // 0200
    USER_EXECUTE = 2,   // 0100
    GROUP_READ = 3,     // 040
    GROUP_WRITE = 4,    // 020
    GROUP_EXECUTE = 5,  // 010
    OTHERS_READ = 6,    // 04
    OTHERS_WRITE = 7,   // 02
    OTHERS_EXECUTE = 8  // 01
};

typedef base::BitFlags<AccessPermissionFlags, 32> AccessPermissions;

inline AccessPermissions operator|(AccessPermissionFlags a, AccessPermissionFlags b)
{
    AccessPermissions permissions(a);
    permissions.set(b);
    return permissions;
}

// The mode bits 0777 of the set, and back (other bits are ignored).
unsigned int toMode(const AccessPermissions& permissions);
AccessPermissions fromMode(unsigned int mode);

// Inline, so that every static object defined after this header may use
// them in its initialiser.
inline const AccessPermissions PERM_USER_RO = fromMode(0400);
inline const AccessPermissions PERM_GROUP_RO = fromMode(0440);
inline const AccessPermissions PERM_ALL_RO = fromMode(0444);
inline const AccessPermissions PERM_USER_RW = fromMode(0600);
inline const AccessPermissions PERM_GROUP_RW = fromMode(0660);
inline const AccessPermissions PERM_ALL_RW = fromMode(0666);
inline const AccessPermissions PERM_USER_RWX = fromMode(0700);
inline const AccessPermissions PERM_GROUP_RWX = fromMode(0770);
inline const AccessPermissions PERM_ALL_RWX = fromMode(0777);

} // namespace io
} // namespace tamrix
