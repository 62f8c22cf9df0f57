#include "libfridge/Logging.h"

#include "liblog/Catalogue.h"

namespace tamrix {
namespace fridge {
namespace logging {

TAMRIX_LOG_SECTION(LOG_SECTION_FRIDGE);

} // namespace logging
} // namespace fridge
} // namespace tamrix
