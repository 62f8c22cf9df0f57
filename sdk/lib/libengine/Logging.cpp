/*
 * Registers the engine's four log messages in the general section, each with its level and a
 * format whose placeholder takes the bound message variable.
 */
#include "libengine/Logging.h"

#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "liblog/Log.h"
#include "liblog/Sections.h"

namespace tamrix {
namespace engine {

// Failures of a dynamic data update and of the GTUBE check log as errors.
TAMRIX_LOG_MESSAGE(LOG_UPDATE_FAILED, log::sections::LOG_SECTION_GENERAL, log::levels::ERROR,
                   "Dynamic data update failed: %(" + log::VAR_MESSAGE + ")");
TAMRIX_LOG_MESSAGE(LOG_GTUBE_FAILED, log::sections::LOG_SECTION_GENERAL, log::levels::ERROR,
                   "GTUBE: %(" + log::VAR_MESSAGE + ")");
// A refused link pattern and an ignored structure finding of a part log only as warnings.
TAMRIX_LOG_MESSAGE(LOG_LINK_PATTERN_REFUSED, log::sections::LOG_SECTION_GENERAL, log::levels::WARNING,
                   "Link pattern refused: %(" + log::VAR_MESSAGE + ")");
TAMRIX_LOG_MESSAGE(LOG_NESTED_STRUCTURE_IGNORED, log::sections::LOG_SECTION_GENERAL, log::levels::WARNING,
                   "Structure finding of a nested answer ignored: %(" + log::VAR_MESSAGE + ")");

} // namespace engine
} // namespace tamrix
