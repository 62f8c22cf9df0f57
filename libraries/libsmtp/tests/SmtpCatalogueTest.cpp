/*
 * Pins down the SMTP reply and log-message catalogues: each entry's name, its reply code or log
 * level, and its default text, and how catalogues, responses and logs use them. Two static tables
 * list the expected entries. The catalogue tests register every row and then check each one, and
 * their size assertions fail until a new entry gets a row. Further tests write two replies onto a
 * string stream, run a log through the Recorder sink to see how bound variables fill a line, and
 * check the defaults of SmtpProtocolConfig.
 */
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpMessages.h"
#include "libsmtp/SmtpProtocolConfig.h"
#include "libsmtp/SmtpResponse.h"
#include "libsmtp/SmtpVariables.h"

#include "libbase/NamedVariableContainer.h"
#include "libbase/UndefinedVariable.h"
#include "liblog/Log.h"
#include "liblog/LogConfig.h"
#include "liblog/Sink.h"
#include "liblog/SinkConfig.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::smtp;

namespace {

// One expected reply: the catalogue entry, its name, its reply code and its default text with
// %(...) placeholders.
struct Reply {
    const SmtpMessageName* entry;
    const char* name;
    unsigned int code;
    const char* text;
};

// The reply catalogue in its order of initialisation.
const std::vector<Reply>& replies()
{
    // A text holding CR LF makes several reply lines, as in the EHLO and HELP rows; the formatting
    // test below shows how they are written.
    static const std::vector<Reply> table = {
        {&SMTP_MSG_BANNER, "banner", 220, "%(domain) ESMTP %(product-name) %(version)"},
        {&SMTP_MSG_OK, "ok", 250, "OK"},
        {&SMTP_MSG_HELO, "helo", 250, "%(domain)"},
        {&SMTP_MSG_EHLO, "ehlo", 250, "%(domain)\r\n%(extensions)"},
        {&SMTP_MSG_QUIT, "quit", 221, "Bye"},
        {&SMTP_MSG_RSET, "rset", 250, "OK"},
        {&SMTP_MSG_MAILFROM, "mailfrom", 250, "OK"},
        {&SMTP_MSG_RCPTTO, "rcptto", 250, "OK"},
        {&SMTP_MSG_XCLIENT, "xclient", 220, "%(domain) ESMTP Sorvane"},
        {&SMTP_MSG_XFORWARD, "xforward", 250, "OK"},
        {&SMTP_MSG_STARTTLS, "starttls", 220, "Ready to start TLS"},
        {&SMTP_MSG_VRFY, "vrfy", 252, "Cannot VRFY user, but will accept message and attempt delivery"},
        {&SMTP_MSG_HELP, "help", 214, "This server supports the following commands:\r\n%(commands)"},
        {&SMTP_MSG_AUTH, "auth", 235, "Authentication succeeded for %(authcid)"},
        {&SMTP_MSG_DATA, "data", 354, "End data with <CR><LF>.<CR><LF>"},
        {&SMTP_MSG_NOT_AVAILABLE, "not-available", 421,
         "%(domain) Service not available, closing transmission channel"},
        {&SMTP_MSG_SESSION_TIMEOUT, "session-timeout", 421, "Session timeout exceeded"},
        {&SMTP_MSG_COMMAND_TIMEOUT, "command-timeout", 421, "Command timeout exceeded"},
        {&SMTP_MSG_LOCAL_ERROR, "local-error", 451, "Requested action aborted: error in processing"},
        {&SMTP_MSG_RCPTTO_TOO_MANY, "rcptto-too-many", 452, "Too many recipients"},
        {&SMTP_MSG_INVALID_COMMAND, "invalid-command", 500, "Command not recognized"},
        {&SMTP_MSG_SYNTAX_ERROR, "syntax-error", 501, "Syntax error: %(error)"},
        {&SMTP_MSG_NOT_IMPLEMENTED, "not-implemented", 502, "Command not implemented"},
        {&SMTP_MSG_TLS_FAILED, "tls-failed", 554, "Command refused due to lack of security"},
        {&SMTP_MSG_HELO_FIRST, "helo-first", 503, "Send HELO/EHLO first"},
        {&SMTP_MSG_MAILFROM_NESTED_MAIL, "mailfrom-nested-mail", 503, "Nested MAIL command"},
        {&SMTP_MSG_RCPTTO_MAILFROM_NEEDED, "rcptto-mailfrom-needed", 503, "Need MAIL command"},
        {&SMTP_MSG_DATA_RCPTTO_NEEDED, "data-rcptto-needed", 503, "Need RCPT command"},
        {&SMTP_MSG_DATA_SIZE_EXCEEDED, "data-size-exceeded", 552, "Message size exceeds fixed limit"},
        {&SMTP_MSG_XCLIENT_IN_PROGRESS, "xclient-in-progress", 503, "Mail transaction in progress"},
        {&SMTP_MSG_PIPELINING, "pipelining", 554, "Pipelining not permitted"},
        {&SMTP_MSG_AUTH_IN_PROGRESS, "auth-in-progress", 503,
         "Authentication not permitted in mail transaction"},
        {&SMTP_MSG_AUTH_ALREADY, "auth-already", 503, "Already authenticated"},
        {&SMTP_MSG_AUTH_UNSUPPORTED, "auth-unsupported", 504, "Authentication mechanism not supported"},
        {&SMTP_MSG_AUTH_CANCELLED, "auth-cancelled", 501, "Authentication cancelled"},
        {&SMTP_MSG_AUTH_FAILED, "auth-failed", 501, "Authentication credentials invalid"},
        {&SMTP_MSG_AUTH_REQUIRED, "auth-required", 530, "Authentication required"},
        {&SMTP_MSG_RCPT_FAILED, "rcpt-failed", 550, "Requested action not taken: mailbox unavailable"},
        {&SMTP_MSG_PARAMETER_UNKNOWN, "parameter-unknown", 555, "Parameter not recognized or not implemented"},
        {&SMTP_MSG_DATA_LINE_TOO_LONG, "data-line-too-long", 550, "Line too long"},
    };
    return table;
}

// One expected log message: the entry, its name, its level and its default text.
struct Message {
    const log::MessageName* entry;
    const char* name;
    log::levels::Level level;
    const char* text;
};

const std::vector<Message>& messages()
{
    using namespace logging;
    // Every row except the exception warning logs at NOTICE.
    const log::levels::Level NOTICE = log::levels::NOTICE;
    // Lines about the connection start with the connection id, lines about a transaction with the
    // message id.
    static const std::vector<Message> table = {
        {&NOTICE_SMTP_CONNECT, "smtp-connect", NOTICE, "[%(connection-id)]   SMTP connect from %(peer)"},
        {&NOTICE_SMTP_DISCONNECT, "smtp-disconnect", NOTICE,
         "[%(connection-id)]   SMTP disconnect from %(peer)"},
        {&NOTICE_SMTP_HELO, "smtp-helo", NOTICE, "[%(connection-id)]   SMTP helo %(helo)"},
        {&NOTICE_SMTP_MAILFROM, "smtp-mailfrom", NOTICE, "[%(message-id)] SMTP mail from <%(mailfrom)>"},
        {&NOTICE_SMTP_RCPTTO, "smtp-rcptto", NOTICE, "[%(message-id)] SMTP rcpt to <%(rcptto)>"},
        {&NOTICE_SMTP_DATA, "smtp-data", NOTICE, "[%(message-id)] SMTP data"},
        {&NOTICE_SMTP_ENDOFDATA, "smtp-endofdata", NOTICE, "[%(message-id)] SMTP data complete"},
        {&NOTICE_SMTP_RESET, "smtp-reset", NOTICE, "[%(connection-id)]   SMTP rset"},
        {&NOTICE_SMTP_QUIT, "smtp-quit", NOTICE, "[%(connection-id)]   SMTP quit"},
        {&NOTICE_SMTP_XCLIENT, "smtp-xclient", NOTICE,
         "[%(connection-id)]   SMTP xclient name=%(xclient-name) addr=%(xclient-addr):%(xclient-port) "
         "proto=%(xclient-proto) helo=%(xclient-helo)"},
        {&NOTICE_SMTP_XFORWARD, "smtp-xforward", NOTICE,
         "[%(message-id)] SMTP xforward name=%(xforward-name) addr=%(xforward-addr):%(xforward-port) "
         "proto=\"%(xforward-proto)\" helo=%(xforward-helo) source=%(xforward-source)"},
        {&NOTICE_SMTP_AUTH, "smtp-auth", NOTICE, "[%(connection-id)]   SMTP auth as %(authcid)"},
        {&NOTICE_SMTP_STARTTLS, "smtp-starttls", NOTICE, "[%(connection-id)]   SMTP starttls"},
        {&NOTICE_SMTP_TLSUPGRADED, "smtp-tlsupgraded", NOTICE,
         "[%(connection-id)]   SMTP upgraded to %(tls-version) using %(cipher) subject \"%(subject)\""},
        {&NOTICE_SMTP_TLSUPGRADEFAILED, "smtp-tlsupgradefailed", NOTICE,
         "[%(connection-id)]   SMTP TLS upgrade failed error \"%(error)\""},
        {&NOTICE_SMTP_SYNTAX_ERROR, "smtp-syntax-error", NOTICE,
         "[%(message-id)] SMTP ill-formed command \"%(message)\" error \"%(error)\""},
        {&NOTICE_SMTP_SYNTAX_ERROR_CONNECTION, "smtp-syntax-error-connection", NOTICE,
         "[%(connection-id)]   SMTP ill-formed command \"%(message)\" error \"%(error)\""},
        {&NOTICE_SMTP_REJECT, "smtp-reject", NOTICE,
         "[%(message-id)] SMTP rejected command \"%(message)\" error \"%(error)\""},
        {&NOTICE_SMTP_REJECT_CONNECTION, "smtp-reject-connection", NOTICE,
         "[%(connection-id)]   SMTP rejected command \"%(message)\" error \"%(error)\""},
        {&NOTICE_SMTP_ABORT_CONNECTION, "smtp-abort-connection", NOTICE,
         "[%(connection-id)]   SMTP abort connection due to \"%(message)\""},
        {&WARNING_SMTP_EXCEPTION, "warning-smtp-exception", log::levels::WARNING,
         "[%(connection-id)]   Exception in SMTP protocol \"%(error)\""},
    };
    return table;
}

// A sink that keeps the texts it is given.
class Recorder : public log::Sink {
public:
    // The sink's range covers every level, so its own range holds back no line.
    Recorder() : log::Sink(log::SinkConfig(log::Range::ALL)) {}
    // Nothing to check for a sink that only records.
    void check() override {}
    // Keeps the formatted text only; the level is dropped.
    void write(log::levels::Level, const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

} // namespace

TEST(SmtpCatalogueTest, RepliesAreRegisteredUnderTheirNames)
{
    // 40 rows are expected, so an added reply stops the test here until it has a row.
    ASSERT_EQ(replies().size(), 40u);
    SmtpMessageCatalogue catalogue;
    // Each entry is registered first; after that, get returns its default text.
    for (const Reply& r : replies())
        catalogue.set(*r.entry);
    for (const Reply& r : replies()) {
        EXPECT_EQ(r.entry->info.name, r.name);
        EXPECT_EQ(r.entry->info.code, r.code) << r.name;
        EXPECT_EQ(r.entry->defaultValue, r.text) << r.name;
        EXPECT_EQ(catalogue.get(*r.entry), r.text) << r.name;
    }

    // A replacement text is given by name; the code stays the entry's.
    catalogue.set("banner", "%(domain) welcomes you");
    EXPECT_EQ(catalogue.get(SMTP_MSG_BANNER), "%(domain) welcomes you");
    EXPECT_EQ(SMTP_MSG_BANNER.info.code, 220u);
    // An unknown name throws UndefinedVariable.
    EXPECT_THROW(catalogue.set("no-such-reply", "x"), base::UndefinedVariable);
}

TEST(SmtpCatalogueTest, RepliesWriteAsTheServerSendsThem)
{
    // The reply text comes from the entry's default; its placeholders are filled from the
    // response's own bindings.
    SmtpResponse ehlo;
    ehlo.setReply(SMTP_MSG_EHLO.info.code, SMTP_MSG_EHLO.defaultValue);
    ehlo.bindings().set(variables::VAR_SMTP_DOMAIN, "localhost");
    // The bound extensions hold CR LF themselves, so with the domain line the reply has three
    // lines.
    ehlo.bindings().set(variables::VAR_SMTP_EXTENSIONS, "HELP\r\nPIPELINING");

    SmtpResponse syntax;
    syntax.setReply(SMTP_MSG_SYNTAX_ERROR.info.code, SMTP_MSG_SYNTAX_ERROR.defaultValue);
    syntax.bindings().set(variables::VAR_SMTP_ERROR, "invalid SIZE parameter");

    std::string text;
    io::StringDevice device(text, io::OPEN_WRITE);
    io::OutputStream stream(device);
    // Every line of a reply except the last is written as code and '-', the last as code and a
    // space, each ending in CR LF: 250-localhost, 250-HELP, 250 PIPELINING.
    stream << ehlo << syntax;
    EXPECT_EQ(text, "250-localhost\r\n250-HELP\r\n250 PIPELINING\r\n"
                    "501 Syntax error: invalid SIZE parameter\r\n");
}

TEST(SmtpCatalogueTest, LogMessagesAreRegisteredUnderTheirNames)
{
    using namespace logging;
    // The section's default range runs from DEBUG to EMERGENCY, while LOG_SECTION_SMTP_RANGE is
    // Range::ALL.
    EXPECT_EQ(LOG_SECTION_SMTP.info.name, "smtp");
    EXPECT_EQ(LOG_SECTION_SMTP.defaultValue, log::Range(log::levels::DEBUG, log::levels::EMERGENCY));
    EXPECT_EQ(LOG_SECTION_SMTP_RANGE, log::Range::ALL);

    // 21 rows are expected, so a new log message fails here until it is listed.
    ASSERT_EQ(messages().size(), 21u);
    log::MessageCatalogue catalogue;
    for (const Message& m : messages())
        catalogue.set(*m.entry);
    for (const Message& m : messages()) {
        EXPECT_EQ(m.entry->info.name, m.name);
        EXPECT_EQ(m.entry->info.level, m.level) << m.name;
        // Every message belongs to the one SMTP section, compared by address.
        EXPECT_EQ(&m.entry->info.section, &LOG_SECTION_SMTP) << m.name;
        EXPECT_EQ(catalogue.get(*m.entry), m.text) << m.name;
    }
}

TEST(SmtpCatalogueTest, LogLinesFillWhatIsBound)
{
    using namespace logging;
    Recorder sink;
    log::MessageCatalogue messageCatalogue;
    log::SectionCatalogue sectionCatalogue;
    // Only the two messages used below and the SMTP section are registered.
    messageCatalogue.set(NOTICE_SMTP_CONNECT);
    messageCatalogue.set(NOTICE_SMTP_DISCONNECT);
    sectionCatalogue.set(LOG_SECTION_SMTP);
    log::Log log(sink, messageCatalogue, sectionCatalogue);
    // Bindings set on the log apply to every line it writes.
    log.bindings().set(variables::VAR_SMTP_CONNECTION_ID, "c1");

    base::Bindings peer;
    peer.set(variables::VAR_SMTP_PEER, "192.0.2.1:25");
    // Per-call bindings add to the log's own: the connection id comes from the log, the peer from
    // this call.
    log.log(NOTICE_SMTP_CONNECT, peer);
    // Written without bindings, the line keeps %(peer) as literal text: the previous call's value
    // does not carry over, and an unbound placeholder stays unfilled.
    log << NOTICE_SMTP_DISCONNECT;
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0], "[c1]   SMTP connect from 192.0.2.1:25");
    EXPECT_EQ(sink.lines[1], "[c1]   SMTP disconnect from %(peer)");
}

TEST(SmtpCatalogueTest, ProtocolConfigDefaults)
{
    const SmtpProtocolConfig config;
    EXPECT_EQ(config.domain, "localhost");
    EXPECT_EQ(config.productName, "");
    EXPECT_EQ(config.version, "");
    // Both timeouts are doubles: 3600 for the session, 300 for each command.
    EXPECT_EQ(config.sessionTimeout, 3600.0);
    EXPECT_EQ(config.commandTimeout, 300.0);
    EXPECT_EQ(config.maxRecipients, 100u);
    // 262144000 is 250 × 1048576.
    EXPECT_EQ(config.maxMailsize, 262144000u);
    EXPECT_EQ(config.maxInvalidCommands, 5u);
    EXPECT_FALSE(config.tlsOnConnect);
    EXPECT_FALSE(config.auth.requireTls);
    EXPECT_EQ(config.auth.maxFailures, 3u);
    // No extensions by default, and the config's own reply catalogue already holds the default
    // texts.
    EXPECT_TRUE(config.extensions.empty());
    EXPECT_EQ(config.messages.get(SMTP_MSG_OK), "OK");
}
