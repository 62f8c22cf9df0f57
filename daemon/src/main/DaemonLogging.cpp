/*
 * Defines each message the header declares, with its section, level and text. Each text is joined
 * from literals and %(name) placeholders, which the bindings passed to the log fill by variable
 * name.
 */
#include "main/DaemonLogging.h"

#include "common/Logging.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "liblog/Log.h"
#include "liblog/Sections.h"

namespace tamrix {
namespace sorvane {

using log::levels::CRITICAL;
using log::levels::ERROR;
using log::levels::NOTICE;
using log::levels::WARNING;
using log::sections::LOG_SECTION_GENERAL;

namespace {

// Wraps a variable name as a placeholder: placeholder("nfiles") gives "%(nfiles)".
std::string placeholder(const std::string& name)
{
    return "%(" + name + ")";
}

// Suffix naming the generation's module; it is defined above the messages, so within this file it
// is built before them.
const std::string OF_MODULE = " (module #" + placeholder(common::VAR_GENERAL_SVMODULEID) + ")";

} // namespace

TAMRIX_LOG_MESSAGE(ERROR_GENERAL_NERRORS, LOG_SECTION_GENERAL, ERROR,
                   "SMTP server encountered " + placeholder(VAR_GENERAL_NERRORS) + " errors" + OF_MODULE);
// Needs the module's name and the failure's text bound, plus the module id of the suffix.
TAMRIX_LOG_MESSAGE(ERROR_GENERAL_MODULE_ABORTED, LOG_SECTION_GENERAL, ERROR,
                   placeholder(VAR_GENERAL_MODULE) + " has aborted, error was \"" + placeholder(log::VAR_ERROR) +
                       "\"" + OF_MODULE);
TAMRIX_LOG_MESSAGE(CRITICAL_RECONFIGURE_ERROR, LOG_SECTION_GENERAL, CRITICAL,
                   "Reconfigure failed with error \"" + placeholder(log::VAR_ERROR) + "\"");
TAMRIX_LOG_MESSAGE(CRITICAL_BROKEN_MODULE, LOG_SECTION_GENERAL, CRITICAL,
                   "Detected broken Sorvane module, trying to reconfigure");
TAMRIX_LOG_MESSAGE(CRITICAL_DEAD_MODULE, LOG_SECTION_GENERAL, CRITICAL,
                   "Detected dead Sorvane module, trying to resuscitate");
TAMRIX_LOG_MESSAGE(ERROR_GENERAL_INVALID_CONFIG, LOG_SECTION_GENERAL, ERROR,
                   "Invalid configuration: " + placeholder(log::VAR_ERROR));
// Needs the name of the changed setting bound under VAR_GENERAL_SETTING.
TAMRIX_LOG_MESSAGE(WARNING_GENERAL_RESTART_NEEDED, LOG_SECTION_GENERAL, WARNING,
                   "Reconfigure cannot apply the changed " + placeholder(VAR_GENERAL_SETTING) +
                       ": the start-up value stays in use until a restart");
// The message CleanupTask logs when a supervision pass throws.
TAMRIX_LOG_MESSAGE(ERROR_GENERAL_FATAL, LOG_SECTION_GENERAL, ERROR, "Fatal error: " + placeholder(log::VAR_ERROR));
// The notice takes the count of removed files; the two warnings below take the failure's text, and
// the second also takes the file's path.
TAMRIX_LOG_MESSAGE(NOTICE_GENERAL_SPOOL_LEFTOVERS, LOG_SECTION_GENERAL, NOTICE,
                   "Removed " + placeholder(VAR_GENERAL_NFILES) + " spool files left by an earlier run");
TAMRIX_LOG_MESSAGE(WARNING_GENERAL_SPOOL_LEFTOVERS, LOG_SECTION_GENERAL, WARNING,
                   "Cannot remove spool files left by an earlier run: " + placeholder(log::VAR_ERROR));
TAMRIX_LOG_MESSAGE(WARNING_GENERAL_SPOOL_LEFTOVER_KEPT, LOG_SECTION_GENERAL, WARNING,
                   "Cannot remove the spool file '" + placeholder(VAR_GENERAL_FILE) +
                       "' left by an earlier run: " + placeholder(log::VAR_ERROR));

} // namespace sorvane
} // namespace tamrix
