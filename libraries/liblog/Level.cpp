/*
 * Maps levels to names and back through one table whose index is the enumeration value, so NAMES
 * must stay in severity order.
 */
#include "liblog/Level.h"

#include "libbase/StringTools.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"

namespace tamrix {
namespace log {

namespace {
const char* const NAMES[] = {"DEBUG", "INFO",     "NOTICE", "WARNING",
                             "ERROR", "CRITICAL", "ALERT",  "EMERGENCY"};
const int NUMBER_OF_LEVELS = sizeof(NAMES) / sizeof(NAMES[0]);
} // namespace

std::string toString(levels::Level level)
{
    const int value = static_cast<int>(level);
    // Rejects integers cast outside the enumeration before they are used to index NAMES.
    if (value < 0 || value >= NUMBER_OF_LEVELS)
        TAMRIX_FAIL("invalid loglevel");
    return NAMES[value];
}

levels::Level toLevel(const std::string& text)
{
    // Matching ignores case: "warning" becomes WARNING and returns level 3, and the error message
    // shows the upper-cased text.
    const std::string name = base::uppercase(text);
    for (int i = 0; i < NUMBER_OF_LEVELS; ++i)
        if (name == NAMES[i])
            return static_cast<levels::Level>(i);
    throw debug::InvalidArgumentException("invalid loglevel: " + name, __FILE__, __LINE__);
}

} // namespace log
} // namespace tamrix
