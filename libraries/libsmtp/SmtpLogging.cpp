/*
 * Defines the SMTP log section and every message of the SMTP event log, all at static
 * initialisation. Each text is built by string concatenation, with var() turning a binding name
 * into its "%(name)" placeholder. connection() and transaction() put the scope prefix in front of
 * the text. The section must be built before the messages that refer to it.
 */
#include "libsmtp/SmtpLogging.h"

#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "libsmtp/SmtpVariables.h"

#include <string>

namespace tamrix {
namespace smtp {
namespace logging {

using namespace variables;
using log::levels::NOTICE;
using log::levels::WARNING;

namespace {

// "%(name)"
std::string var(const std::string& name)
{
    return "%(" + name + ")";
}

// Lines about the connection carry its id and three blanks, lines about a
// transaction the message id and one blank.
std::string connection(const std::string& text)
{
    // Example: connection("SMTP quit") gives "[", the connection-id placeholder, "]", three
    // blanks, then "SMTP quit".
    return "[" + var(VAR_SMTP_CONNECTION_ID) + "]   " + text;
}

std::string transaction(const std::string& text)
{
    return "[" + var(VAR_SMTP_MESSAGE_ID) + "] " + text;
}

} // namespace

const log::Range LOG_SECTION_SMTP_RANGE(log::levels::DEBUG, log::levels::EMERGENCY);

// Globals in one file are initialised in the order they are written, so the range above is built
// before this section, and this section before every message below that names it.
const log::SectionName LOG_SECTION_SMTP(LOG_SECTION_SMTP_RANGE,
                                        log::SectionInfo{log::impl::toSectionName("LOG_SECTION_SMTP")});

// Connect and disconnect are about the connection, not a message, so they take the connection
// prefix; the peer placeholder shows where the client came from.
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_CONNECT, LOG_SECTION_SMTP, NOTICE,
                   connection("SMTP connect from " + var(VAR_SMTP_PEER)));
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_DISCONNECT, LOG_SECTION_SMTP, NOTICE,
                   connection("SMTP disconnect from " + var(VAR_SMTP_PEER)));
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_HELO, LOG_SECTION_SMTP, NOTICE,
                   connection("SMTP helo " + var(VAR_SMTP_HELO)));
// MAIL and RCPT belong to a transaction and carry the message-id prefix; the address placeholder
// is wrapped in angle brackets, as the client writes it.
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_MAILFROM, LOG_SECTION_SMTP, NOTICE,
                   transaction("SMTP mail from <" + var(VAR_SMTP_MAILFROM) + ">"));
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_RCPTTO, LOG_SECTION_SMTP, NOTICE,
                   transaction("SMTP rcpt to <" + var(VAR_SMTP_RCPTTO) + ">"));
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_DATA, LOG_SECTION_SMTP, NOTICE, transaction("SMTP data"));
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_ENDOFDATA, LOG_SECTION_SMTP, NOTICE,
                   transaction("SMTP data complete"));
// RSET and QUIT end a transaction rather than belong to one, so they use the connection prefix.
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_RESET, LOG_SECTION_SMTP, NOTICE, connection("SMTP rset"));
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_QUIT, LOG_SECTION_SMTP, NOTICE, connection("SMTP quit"));
// ADDR and PORT are written as one "addr=...:..." pair, with a colon between the two placeholders.
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_XCLIENT, LOG_SECTION_SMTP, NOTICE,
                   connection("SMTP xclient name=" + var(VAR_SMTP_XCLIENT_NAME) +
                              " addr=" + var(VAR_SMTP_XCLIENT_ADDR) + ":" +
                              var(VAR_SMTP_XCLIENT_PORT) + " proto=" +
                              var(VAR_SMTP_XCLIENT_PROTO) + " helo=" +
                              var(VAR_SMTP_XCLIENT_HELO)));
// Unlike XCLIENT, this is transaction-scoped, puts PROTO in quotes and adds the SOURCE attribute.
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_XFORWARD, LOG_SECTION_SMTP, NOTICE,
                   transaction("SMTP xforward name=" + var(VAR_SMTP_XFORWARD_NAME) +
                               " addr=" + var(VAR_SMTP_XFORWARD_ADDR) + ":" +
                               var(VAR_SMTP_XFORWARD_PORT) + " proto=\"" +
                               var(VAR_SMTP_XFORWARD_PROTO) + "\" helo=" +
                               var(VAR_SMTP_XFORWARD_HELO) + " source=" +
                               var(VAR_SMTP_XFORWARD_SOURCE)));
// Only the authentication identity is logged, never a password.
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_AUTH, LOG_SECTION_SMTP, NOTICE,
                   connection("SMTP auth as " + var(VAR_SMTP_AUTHCID)));
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_STARTTLS, LOG_SECTION_SMTP, NOTICE, connection("SMTP starttls"));
// The certificate subject is quoted because it may contain blanks.
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_TLSUPGRADED, LOG_SECTION_SMTP, NOTICE,
                   connection("SMTP upgraded to " + var(VAR_SMTP_TLS_VERSION) + " using " +
                              var(VAR_SMTP_TLS_CIPHER) + " subject \"" +
                              var(VAR_SMTP_TLS_CERT_SUBJECT) + "\""));
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_TLSUPGRADEFAILED, LOG_SECTION_SMTP, NOTICE,
                   connection("SMTP TLS upgrade failed error \"" + var(VAR_SMTP_ERROR) + "\""));
// This message and the next share one text and differ only in the prefix, so a caller can log a
// malformed line with or without a current message id.
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_SYNTAX_ERROR, LOG_SECTION_SMTP, NOTICE,
                   transaction("SMTP ill-formed command \"" + var(VAR_SMTP_MESSAGE) +
                               "\" error \"" + var(VAR_SMTP_ERROR) + "\""));
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_SYNTAX_ERROR_CONNECTION, LOG_SECTION_SMTP, NOTICE,
                   connection("SMTP ill-formed command \"" + var(VAR_SMTP_MESSAGE) +
                              "\" error \"" + var(VAR_SMTP_ERROR) + "\""));
// This message and the next form the same transaction/connection pair for refused commands.
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_REJECT, LOG_SECTION_SMTP, NOTICE,
                   transaction("SMTP rejected command \"" + var(VAR_SMTP_MESSAGE) +
                               "\" error \"" + var(VAR_SMTP_ERROR) + "\""));
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_REJECT_CONNECTION, LOG_SECTION_SMTP, NOTICE,
                   connection("SMTP rejected command \"" + var(VAR_SMTP_MESSAGE) +
                              "\" error \"" + var(VAR_SMTP_ERROR) + "\""));
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_ABORT_CONNECTION, LOG_SECTION_SMTP, NOTICE,
                   connection("SMTP abort connection due to \"" + var(VAR_SMTP_MESSAGE) + "\""));
// This is the only entry at WARNING; every other message here is logged at NOTICE.
TAMRIX_LOG_MESSAGE(WARNING_SMTP_EXCEPTION, LOG_SECTION_SMTP, WARNING,
                   connection("Exception in SMTP protocol \"" + var(VAR_SMTP_ERROR) + "\""));

} // namespace logging
} // namespace smtp
} // namespace tamrix
