// Naming and definition of log catalogue entries. Section names are the
// identifier without "LOG_SECTION_" (an identifier without it is an
// assertion failure); message names drop a leading "LOG_", "DEBUG_",
// "INFO_", "NOTICE_", "ERROR_", "CRITICAL_", "ALERT_" or "EMERGENCY_" (but
// keep "WARNING_"); in both "_" becomes "-" and letters are lower-cased.
//
// A source file that logs defines its entries as globals, and declares them
// in its header where others use them:
//   TAMRIX_LOG_SECTION(LOG_SECTION_SMTP_IN);        // named smtp-in, range ALL
//   TAMRIX_LOG_MESSAGE(NOTICE_SMTP_LISTEN, LOG_SECTION_SMTP_IN, log::levels::NOTICE,
//                      "Listening on %(" + VAR_ADDRESS + ")");  // named smtp-listen
// A message refers to its section by address, so the order in which source
// files are initialised does not matter.
#pragma once

#include "liblog/MessageInfo.h"
#include "liblog/Range.h"
#include "liblog/SectionInfo.h"

#include <string>

namespace tamrix {
namespace log {
namespace impl {

std::string toSectionName(const std::string& identifier);
std::string toMessageName(const std::string& identifier);

} // namespace impl
} // namespace log
} // namespace tamrix

#define TAMRIX_LOG_SECTION(identifier)                                      \
    extern const ::tamrix::log::SectionName identifier(                     \
        ::tamrix::log::Range::ALL,                                          \
        ::tamrix::log::SectionInfo{::tamrix::log::impl::toSectionName(#identifier)})

#define TAMRIX_LOG_MESSAGE(identifier, section, level, text)                                 \
    extern const ::tamrix::log::MessageName identifier(                                      \
        text, ::tamrix::log::MessageInfo{::tamrix::log::impl::toMessageName(#identifier),    \
                                         section, level})
