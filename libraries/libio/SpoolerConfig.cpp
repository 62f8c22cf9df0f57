/*
 * Builds a spooler's settings record by copying each of the four arguments into the member of the
 * same name; no argument is checked.
 */
#include "libio/SpoolerConfig.h"

namespace tamrix {
namespace io {

SpoolerConfig::SpoolerConfig(std::uint64_t maxBufferSize, const Path& spoolDirectory,
                             const std::string& filePrefix,
                             const AccessPermissions& filePermissions)
    : maxBufferSize(maxBufferSize), spoolDirectory(spoolDirectory), filePrefix(filePrefix),
      filePermissions(filePermissions)
{
}

} // namespace io
} // namespace tamrix
