/*
 * Defines the eight catalogue messages that the engine's log levels map to, and the callback that
 * turns each engine line into one of them. The callback indexes a table by level, binds the
 * engine's text to the message variable and hands both to the log passed as context.
 */
#include "libsdkpp/SdkppLogging.h"

#include "libbase/Bindings.h"
#include "libdebug/Assert.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "liblog/Log.h"
#include "liblog/Sections.h"

namespace tamrix {
namespace sdkpp {

TAMRIX_LOG_MESSAGE(LOG_SDKPP_DEBUG, log::sections::LOG_SECTION_GENERAL, log::levels::DEBUG,
                   "%(message)");
TAMRIX_LOG_MESSAGE(LOG_SDKPP_INFO, log::sections::LOG_SECTION_GENERAL, log::levels::INFO,
                   "%(message)");
TAMRIX_LOG_MESSAGE(LOG_SDKPP_NOTICE, log::sections::LOG_SECTION_GENERAL, log::levels::NOTICE,
                   "%(message)");
TAMRIX_LOG_MESSAGE(LOG_SDKPP_WARNING, log::sections::LOG_SECTION_GENERAL, log::levels::WARNING,
                   "%(message)");
TAMRIX_LOG_MESSAGE(LOG_SDKPP_ERROR, log::sections::LOG_SECTION_GENERAL, log::levels::ERROR,
                   "%(message)");
TAMRIX_LOG_MESSAGE(LOG_SDKPP_CRITICAL, log::sections::LOG_SECTION_GENERAL, log::levels::CRITICAL,
                   "%(message)");
TAMRIX_LOG_MESSAGE(LOG_SDKPP_ALERT, log::sections::LOG_SECTION_GENERAL, log::levels::ALERT,
                   "%(message)");
TAMRIX_LOG_MESSAGE(LOG_SDKPP_EMERGENCY, log::sections::LOG_SECTION_GENERAL, log::levels::EMERGENCY,
                   "%(message)");

void logFromEngine(void* context, SvLogLevel level, const char* message)
{
    TAMRIX_ASSERT(context != 0);
    TAMRIX_ASSERT(message != 0);
    // Table order is the level number: level 3 picks byLevel[3], LOG_SDKPP_WARNING, so reordering
    // entries would shift every level.
    static const log::MessageName* const byLevel[] = {&LOG_SDKPP_DEBUG,    &LOG_SDKPP_INFO,  &LOG_SDKPP_NOTICE,
                                                      &LOG_SDKPP_WARNING,  &LOG_SDKPP_ERROR, &LOG_SDKPP_CRITICAL,
                                                      &LOG_SDKPP_ALERT,    &LOG_SDKPP_EMERGENCY};
    const int index = static_cast<int>(level);
    // Checked before indexing, so a value below 0 or past 7 fails instead of reading outside the
    // table.
    if (index < 0 || index >= static_cast<int>(sizeof byLevel / sizeof byLevel[0]))
        TAMRIX_FAIL("invalid log level");
    base::Bindings bindings;
    bindings.set(log::VAR_MESSAGE, std::string(message));
    // The context must be the log::Log that the configuration registered with the engine; its type
    // cannot be checked here.
    static_cast<const log::Log*>(context)->log(*byLevel[index], bindings);
}

} // namespace sdkpp
} // namespace tamrix
