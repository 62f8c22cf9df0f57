/*
 * Registers the fridge's log section and its five messages in the catalogue. Each message binds
 * the mail id through VAR_SMTP_MESSAGE_ID, and most also bind VAR_MESSAGE for the error text. All
 * five are filed under the general section, not the fridge's own.
 */
#include "libfridge/Logging.h"

#include "libsmtp/SmtpVariables.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "liblog/Log.h"
#include "liblog/Sections.h"

namespace tamrix {
namespace fridge {
namespace logging {

using log::sections::LOG_SECTION_GENERAL;
using log::VAR_MESSAGE;
using smtp::variables::VAR_SMTP_MESSAGE_ID;

// Defines the section object that the header declares as LOG_SECTION_FRIDGE.
TAMRIX_LOG_SECTION(LOG_SECTION_FRIDGE);

TAMRIX_LOG_MESSAGE(ERROR_FRIDGE_REPROCESS_FAILED, LOG_SECTION_GENERAL, log::levels::ERROR,
                   "[%(" + VAR_SMTP_MESSAGE_ID + ")] reprocess error, %(" + VAR_MESSAGE + ")");
TAMRIX_LOG_MESSAGE(WARNING_FRIDGE_REMOVE_FAILED, LOG_SECTION_GENERAL, log::levels::WARNING,
                   "[%(" + VAR_SMTP_MESSAGE_ID + ")] reprocess error, %(" + VAR_MESSAGE + ")");
// Binds VAR_LIMIT, declared in the header, for the limit the refused mail ran into.
TAMRIX_LOG_MESSAGE(DEBUG_FRIDGE_MAX_FROZEN_MAILS, LOG_SECTION_GENERAL, log::levels::DEBUG,
                   "[%(" + VAR_SMTP_MESSAGE_ID + ")] refusing to freeze more than %(" + VAR_LIMIT + ") mails");
// The error text goes inside quotes so that an empty or padded message stays visible in the log
// line.
TAMRIX_LOG_MESSAGE(DEBUG_FRIDGE_REPROTASK_FAILED, LOG_SECTION_GENERAL, log::levels::DEBUG,
                   "[%(" + VAR_SMTP_MESSAGE_ID + ")] reprocess task died unexpectedly: \"%(" + VAR_MESSAGE + ")\"");
TAMRIX_LOG_MESSAGE(ERROR_FRIDGE_READ_FAILED, LOG_SECTION_GENERAL, log::levels::ERROR,
                   "[%(" + VAR_SMTP_MESSAGE_ID + ")] error reading frozen message: \"%(" + VAR_MESSAGE + ")\"");

} // namespace logging
} // namespace fridge
} // namespace tamrix
