// The log catalogue of the SMTP library: the section "smtp" (every level by
// default) and the messages that the SMTP event log writes for the events
// of a server connection. The texts are templates over the binding names of
// SmtpVariables.h. Built at static initialisation; nothing fails at run time.
#pragma once

#include "liblog/MessageInfo.h"
#include "liblog/Range.h"
#include "liblog/SectionInfo.h"

namespace tamrix {
namespace smtp {
namespace logging {

// DEBUG to EMERGENCY.
extern const log::Range LOG_SECTION_SMTP_RANGE;
extern const log::SectionName LOG_SECTION_SMTP;

extern const log::MessageName NOTICE_SMTP_CONNECT;
extern const log::MessageName NOTICE_SMTP_DISCONNECT;
extern const log::MessageName NOTICE_SMTP_HELO;
extern const log::MessageName NOTICE_SMTP_MAILFROM;
extern const log::MessageName NOTICE_SMTP_RCPTTO;
extern const log::MessageName NOTICE_SMTP_DATA;
extern const log::MessageName NOTICE_SMTP_ENDOFDATA;
extern const log::MessageName NOTICE_SMTP_RESET;
extern const log::MessageName NOTICE_SMTP_QUIT;
extern const log::MessageName NOTICE_SMTP_XCLIENT;
extern const log::MessageName NOTICE_SMTP_XFORWARD;
extern const log::MessageName NOTICE_SMTP_AUTH;
extern const log::MessageName NOTICE_SMTP_STARTTLS;
extern const log::MessageName NOTICE_SMTP_TLSUPGRADED;
extern const log::MessageName NOTICE_SMTP_TLSUPGRADEFAILED;
extern const log::MessageName NOTICE_SMTP_SYNTAX_ERROR;
extern const log::MessageName NOTICE_SMTP_SYNTAX_ERROR_CONNECTION;
extern const log::MessageName NOTICE_SMTP_REJECT;
extern const log::MessageName NOTICE_SMTP_REJECT_CONNECTION;
extern const log::MessageName NOTICE_SMTP_ABORT_CONNECTION;
extern const log::MessageName WARNING_SMTP_EXCEPTION;

} // namespace logging
} // namespace smtp
} // namespace tamrix
