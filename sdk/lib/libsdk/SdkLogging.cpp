/*
 * Defines the warning declared in the header, logged in the general section at warning level.
 */
#include "libsdk/SdkLogging.h"

#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "liblog/Sections.h"

namespace tamrix {
namespace sdk {

TAMRIX_LOG_MESSAGE(WARNING_SDK_NO_SVDB_KEYS, log::sections::LOG_SECTION_GENERAL, log::levels::WARNING,
                   "There are no Svdb keys configured");

} // namespace sdk
} // namespace tamrix
