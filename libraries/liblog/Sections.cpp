#include "liblog/Sections.h"

#include "liblog/Catalogue.h"

namespace tamrix {
namespace log {
namespace sections {

TAMRIX_LOG_SECTION(LOG_SECTION_GENERAL);

} // namespace sections
} // namespace log
} // namespace tamrix
