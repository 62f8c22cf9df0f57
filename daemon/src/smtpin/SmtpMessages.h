// The inbound service's own named replies: refusals of its checks and the
// end-of-data verdicts. Each entry carries its code and default text; the
// configuration may replace a text (never a code) for a generation through
// the connection's message table. Built at static initialisation in this
// order; nothing fails at run time. The texts bind "rcptto", "message",
// "limit" and "sorvane-id" where they show them.
#pragma once

#include "libsmtp/SmtpMessageInfo.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

extern const smtp::SmtpMessageName SMTP_MSG_ACL_CONNECT_DENIED;
extern const smtp::SmtpMessageName SMTP_MSG_ACL_RELAY_DENIED;
extern const smtp::SmtpMessageName SMTP_MSG_ACL_XCLIENT_DENIED;
extern const smtp::SmtpMessageName SMTP_MSG_ACL_XFORWARD_DENIED;
extern const smtp::SmtpMessageName SMTP_MSG_BATV_DENIED;
extern const smtp::SmtpMessageName SMTP_MSG_BATV_DELAYED_DENY;
extern const smtp::SmtpMessageName SMTP_MSG_TLS_NOT_ENCRYPTED;
extern const smtp::SmtpMessageName SMTP_MSG_TLS_VERIFICATION_FAILED;
extern const smtp::SmtpMessageName SMTP_MSG_CHECK_MAILFROM_TEMPORARY_ERROR;
extern const smtp::SmtpMessageName SMTP_MSG_CHECK_MAILFROM_PERMANENT_ERROR;
extern const smtp::SmtpMessageName SMTP_MSG_CHECK_RCPTTO_TEMPORARY_ERROR;
extern const smtp::SmtpMessageName SMTP_MSG_CHECK_RCPTTO_PERMANENT_ERROR;
extern const smtp::SmtpMessageName SMTP_MSG_GUARDLINE_THROTTLED;
extern const smtp::SmtpMessageName SMTP_MSG_GUARDLINE_BLACKLISTED;
extern const smtp::SmtpMessageName SMTP_MSG_GUARDLINE_INVALID;
extern const smtp::SmtpMessageName SMTP_MSG_GUARDLINE_HIGHLOAD;
extern const smtp::SmtpMessageName SMTP_MSG_GUARDLINE_GREYLISTED;
extern const smtp::SmtpMessageName SMTP_MSG_BLACKLIST_IP;
extern const smtp::SmtpMessageName SMTP_MSG_BLACKLIST_MAILFROM;
extern const smtp::SmtpMessageName SMTP_MSG_ENDOFDATA_ACCEPT;
extern const smtp::SmtpMessageName SMTP_MSG_ENDOFDATA_REJECT;
extern const smtp::SmtpMessageName SMTP_MSG_ENDOFDATA_TEMPORARY_ERROR;
extern const smtp::SmtpMessageName SMTP_MSG_ENDOFDATA_PERMANENT_ERROR;
extern const smtp::SmtpMessageName SMTP_MSG_SPF_TEMPORARY_ERROR;
extern const smtp::SmtpMessageName SMTP_MSG_SPF_PERMANENT_ERROR;
extern const smtp::SmtpMessageName SMTP_MSG_SPF_UNKNOWN;
extern const smtp::SmtpMessageName SMTP_MSG_INVALID_RECIPIENT;

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
