// The settings of a spooler: how many bytes a spool keeps in memory, and
// the directory, name prefix and permissions of the temporary file a spool
// moves to when it grows past that. A plain record copied by value; callers
// pass the DEFAULT_ constants for what they do not configure.
#pragma once

#include "libio/AccessPermissionFlags.h"
#include "libio/Path.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace io {

class SpoolerConfig {
public:
    static constexpr std::uint64_t DEFAULT_MAX_BUFFERSIZE = 8192;
    // Inline, so that static objects defined after this header may use them.
    static inline const Path DEFAULT_SPOOL_DIRECTORY = Path(".");
    static inline const std::string DEFAULT_FILE_PREFIX = std::string();
    static inline const AccessPermissions DEFAULT_FILE_PERMISSIONS = USER_READ | USER_WRITE;

    SpoolerConfig(std::uint64_t maxBufferSize, const Path& spoolDirectory,
                  const std::string& filePrefix, const AccessPermissions& filePermissions);

    // Bytes kept in memory; the write that would pass it moves the spool.
    std::uint64_t maxBufferSize;
    Path spoolDirectory;
    std::string filePrefix;
    AccessPermissions filePermissions;
};

} // namespace io
} // namespace tamrix
