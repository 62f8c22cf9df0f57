// The named replies of the SMTP server engine and of its event listeners:
// each entry carries its reply code and a default text template whose
// %(name) placeholders are the binding names of SmtpVariables.h. Built at
// static initialisation in this order; configuration replaces texts (never
// codes) by entry name through an SmtpMessageCatalogue. Nothing fails at run
// time.
#pragma once

#include "libsmtp/SmtpMessageInfo.h"

namespace tamrix {
namespace smtp {

extern const SmtpMessageName SMTP_MSG_BANNER;
extern const SmtpMessageName SMTP_MSG_OK;
extern const SmtpMessageName SMTP_MSG_HELO;
extern const SmtpMessageName SMTP_MSG_EHLO;
extern const SmtpMessageName SMTP_MSG_QUIT;
extern const SmtpMessageName SMTP_MSG_RSET;
extern const SmtpMessageName SMTP_MSG_MAILFROM;
extern const SmtpMessageName SMTP_MSG_RCPTTO;
extern const SmtpMessageName SMTP_MSG_XCLIENT;
extern const SmtpMessageName SMTP_MSG_XFORWARD;
extern const SmtpMessageName SMTP_MSG_STARTTLS;
extern const SmtpMessageName SMTP_MSG_VRFY;
extern const SmtpMessageName SMTP_MSG_HELP;
extern const SmtpMessageName SMTP_MSG_AUTH;
extern const SmtpMessageName SMTP_MSG_DATA;
extern const SmtpMessageName SMTP_MSG_NOT_AVAILABLE;
extern const SmtpMessageName SMTP_MSG_SESSION_TIMEOUT;
extern const SmtpMessageName SMTP_MSG_COMMAND_TIMEOUT;
extern const SmtpMessageName SMTP_MSG_LOCAL_ERROR;
extern const SmtpMessageName SMTP_MSG_RCPTTO_TOO_MANY;
extern const SmtpMessageName SMTP_MSG_INVALID_COMMAND;
extern const SmtpMessageName SMTP_MSG_SYNTAX_ERROR;
extern const SmtpMessageName SMTP_MSG_NOT_IMPLEMENTED;
extern const SmtpMessageName SMTP_MSG_TLS_FAILED;
extern const SmtpMessageName SMTP_MSG_HELO_FIRST;
extern const SmtpMessageName SMTP_MSG_MAILFROM_NESTED_MAIL;
extern const SmtpMessageName SMTP_MSG_RCPTTO_MAILFROM_NEEDED;
extern const SmtpMessageName SMTP_MSG_DATA_RCPTTO_NEEDED;
extern const SmtpMessageName SMTP_MSG_DATA_SIZE_EXCEEDED;
extern const SmtpMessageName SMTP_MSG_XCLIENT_IN_PROGRESS;
extern const SmtpMessageName SMTP_MSG_PIPELINING;
extern const SmtpMessageName SMTP_MSG_AUTH_IN_PROGRESS;
extern const SmtpMessageName SMTP_MSG_AUTH_ALREADY;
extern const SmtpMessageName SMTP_MSG_AUTH_UNSUPPORTED;
extern const SmtpMessageName SMTP_MSG_AUTH_CANCELLED;
extern const SmtpMessageName SMTP_MSG_AUTH_FAILED;
extern const SmtpMessageName SMTP_MSG_AUTH_REQUIRED;
extern const SmtpMessageName SMTP_MSG_RCPT_FAILED;
extern const SmtpMessageName SMTP_MSG_PARAMETER_UNKNOWN;
extern const SmtpMessageName SMTP_MSG_DATA_LINE_TOO_LONG;

} // namespace smtp
} // namespace tamrix
