/*
 * Defines each named reply of the SMTP server with TAMRIX_SMTP_MESSAGE: a reply code and a default
 * text. Placeholders are built as "%(" + binding name + ")". The engine fills the domain, product,
 * version and peer bindings in flushResponse before a reply is sent, and the command handlers set
 * the others before they choose the entry.
 */
#include "libsmtp/SmtpMessages.h"

#include "libsmtp/SmtpVariables.h"

namespace tamrix {
namespace smtp {

using namespace variables;

// All three placeholders are filled by flushResponse, which runs for every reply, including the
// greeting.
TAMRIX_SMTP_MESSAGE(SMTP_MSG_BANNER, 220,
                    "%(" + VAR_SMTP_DOMAIN + ") ESMTP %(" + VAR_SMTP_PRODUCT_NAME + ") %("
                        + VAR_SMTP_VERSION + ")");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_OK, 250, "OK");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_HELO, 250, "%(" + VAR_SMTP_DOMAIN + ")");
// A two-line reply: the domain, then the EHLO keywords, which helo() joins with CR LF, so each
// keyword goes out as its own reply line.
TAMRIX_SMTP_MESSAGE(SMTP_MSG_EHLO, 250,
                    "%(" + VAR_SMTP_DOMAIN + ")\r\n%(" + VAR_SMTP_EXTENSIONS + ")");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_QUIT, 221, "Bye");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_RSET, 250, "OK");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_MAILFROM, 250, "OK");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_RCPTTO, 250, "OK");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_XCLIENT, 220, "%(" + VAR_SMTP_DOMAIN + ") ESMTP Sorvane");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_XFORWARD, 250, "OK");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_STARTTLS, 220, "Ready to start TLS");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_VRFY, 252,
                    "Cannot VRFY user, but will accept message and attempt delivery");
// The command list is likewise joined with CR LF by help(), one command per line.
TAMRIX_SMTP_MESSAGE(SMTP_MSG_HELP, 214,
                    "This server supports the following commands:\r\n%(" + VAR_SMTP_COMMANDS + ")");
// authVerdict sets the authcid binding just before it chooses this entry.
TAMRIX_SMTP_MESSAGE(SMTP_MSG_AUTH, 235, "Authentication succeeded for %(" + VAR_SMTP_AUTHCID + ")");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_DATA, 354, "End data with <CR><LF>.<CR><LF>");
// abort() sets the domain binding itself, so the text is complete even when no later flush fills
// it.
TAMRIX_SMTP_MESSAGE(SMTP_MSG_NOT_AVAILABLE, 421,
                    "%(" + VAR_SMTP_DOMAIN
                        + ") Service not available, closing transmission channel");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_SESSION_TIMEOUT, 421, "Session timeout exceeded");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_COMMAND_TIMEOUT, 421, "Command timeout exceeded");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_LOCAL_ERROR, 451, "Requested action aborted: error in processing");
// A 452 is transient, and recipient() rejects with it uncounted, so a long recipient list does not
// use up the invalid-command limit.
TAMRIX_SMTP_MESSAGE(SMTP_MSG_RCPTTO_TOO_MANY, 452, "Too many recipients");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_INVALID_COMMAND, 500, "Command not recognized");
// handleCommand fills the error with the parser's message, whitespace normalised.
TAMRIX_SMTP_MESSAGE(SMTP_MSG_SYNTAX_ERROR, 501, "Syntax error: %(" + VAR_SMTP_ERROR + ")");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_NOT_IMPLEMENTED, 502, "Command not implemented");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_TLS_FAILED, 554, "Command refused due to lack of security");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_HELO_FIRST, 503, "Send HELO/EHLO first");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_MAILFROM_NESTED_MAIL, 503, "Nested MAIL command");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_RCPTTO_MAILFROM_NEEDED, 503, "Need MAIL command");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_DATA_RCPTTO_NEEDED, 503, "Need RCPT command");
// Used both for a SIZE parameter above the limit and for message data that grows past it.
TAMRIX_SMTP_MESSAGE(SMTP_MSG_DATA_SIZE_EXCEEDED, 552, "Message size exceeds fixed limit");
// XFORWARD also uses this entry when a transaction is open.
TAMRIX_SMTP_MESSAGE(SMTP_MSG_XCLIENT_IN_PROGRESS, 503, "Mail transaction in progress");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_PIPELINING, 554, "Pipelining not permitted");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_AUTH_IN_PROGRESS, 503,
                    "Authentication not permitted in mail transaction");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_AUTH_ALREADY, 503, "Already authenticated");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_AUTH_UNSUPPORTED, 504, "Authentication mechanism not supported");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_AUTH_CANCELLED, 501, "Authentication cancelled");
// Serves for malformed credentials and for a listener refusal that sets no negative reply of its
// own.
TAMRIX_SMTP_MESSAGE(SMTP_MSG_AUTH_FAILED, 501, "Authentication credentials invalid");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_AUTH_REQUIRED, 530, "Authentication required");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_RCPT_FAILED, 550, "Requested action not taken: mailbox unavailable");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_PARAMETER_UNKNOWN, 555, "Parameter not recognized or not implemented");
TAMRIX_SMTP_MESSAGE(SMTP_MSG_DATA_LINE_TOO_LONG, 550, "Line too long");

} // namespace smtp
} // namespace tamrix
