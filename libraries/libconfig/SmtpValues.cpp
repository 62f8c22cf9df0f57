/*
 * Value grammars of SMTP section lines: a HELO host name, one extension switch, and the messages
 * block of reply texts. The host name tries a domain first and the bare word only after that
 * fails; the extension word is matched case-insensitively against a fixed list after its boolean
 * has been read; the messages block registers every server reply before reading its lines, so the
 * lines can only change known replies.
 */
#include "libconfig/SmtpValues.h"

#include "libbase/Ascii.h"
#include "libbase/Format.h"
#include "libconfig/Boolean.h"
#include "libconfig/CatalogueValue.h"
#include "libconfig/Domain.h"
#include "libconfig/Keyword.h"
#include "libconfig/MessagesSection.h"
#include "libconfig/QuotedString.h"
#include "libconfig/ValueLine.h"
#include "libconfig/Whitespace.h"
#include "libdebug/Exception.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libsmtp/SmtpMessages.h"

namespace tamrix {
namespace config {
namespace input_shims {

namespace shims = io::input_shims;

namespace {

// Longest extension word accepted; the longest known one has 9 letters.
constexpr std::size_t MAX_EXTENSION_LENGTH = 64;

// The server replies the <messages> block may replace.
const smtp::SmtpMessageName* const REPLIES[] = {
    &smtp::SMTP_MSG_BANNER,
    &smtp::SMTP_MSG_HELO,
    &smtp::SMTP_MSG_EHLO,
    &smtp::SMTP_MSG_QUIT,
    &smtp::SMTP_MSG_RSET,
    &smtp::SMTP_MSG_MAILFROM,
    &smtp::SMTP_MSG_RCPTTO,
    &smtp::SMTP_MSG_XCLIENT,
    &smtp::SMTP_MSG_XFORWARD,
    &smtp::SMTP_MSG_STARTTLS,
    &smtp::SMTP_MSG_VRFY,
    &smtp::SMTP_MSG_HELP,
    &smtp::SMTP_MSG_AUTH,
    &smtp::SMTP_MSG_DATA,
    &smtp::SMTP_MSG_NOT_AVAILABLE,
    &smtp::SMTP_MSG_SESSION_TIMEOUT,
    &smtp::SMTP_MSG_COMMAND_TIMEOUT,
    &smtp::SMTP_MSG_LOCAL_ERROR,
    &smtp::SMTP_MSG_RCPTTO_TOO_MANY,
    &smtp::SMTP_MSG_INVALID_COMMAND,
    &smtp::SMTP_MSG_SYNTAX_ERROR,
    &smtp::SMTP_MSG_NOT_IMPLEMENTED,
    &smtp::SMTP_MSG_TLS_FAILED,
    &smtp::SMTP_MSG_HELO_FIRST,
    &smtp::SMTP_MSG_MAILFROM_NESTED_MAIL,
    &smtp::SMTP_MSG_RCPTTO_MAILFROM_NEEDED,
    &smtp::SMTP_MSG_DATA_RCPTTO_NEEDED,
    &smtp::SMTP_MSG_DATA_SIZE_EXCEEDED,
    &smtp::SMTP_MSG_XCLIENT_IN_PROGRESS,
    &smtp::SMTP_MSG_AUTH_IN_PROGRESS,
    &smtp::SMTP_MSG_AUTH_ALREADY,
    &smtp::SMTP_MSG_AUTH_UNSUPPORTED,
    &smtp::SMTP_MSG_AUTH_CANCELLED,
    &smtp::SMTP_MSG_AUTH_FAILED,
    &smtp::SMTP_MSG_AUTH_REQUIRED,
};

} // namespace

void smtp_helohostname::parse(io::InputStream& stream) const
{
    m_target.clear();
    std::string name;
    std::string word;
    // The keyword is tried only when no domain matched, so at most one of name and word is filled.
    if (!io::tryparse(stream, domain(name)))
        io::tryparse(stream, keyword(word));
    std::string result;
    // Any word other than "localhost", and an empty result from both tries, fail as one mismatch;
    // e.g. "mail" alone is refused while "mx.example.org" is kept as read.
    if (word == "localhost")
        result = "localhost";
    else if (!word.empty() || name.empty())
        throw io::MatchFailed("domain name or 'localhost'", __FILE__, __LINE__);
    else
        result = name;
    m_target = result;
}

void smtp_extension::parse(io::InputStream& stream) const
{
    std::string word;
    try {
        // Renamed so the caller's error names the extension rather than the character class; at
        // most 64 characters are taken.
        stream >> shims::sequence_of(word, "a-zA-Z0-9", 1, MAX_EXTENSION_LENGTH);
    } catch (const io::MatchFailed&) {
        throw io::MatchFailed("smtp extension", __FILE__, __LINE__);
    }
    // Once a word stands there, the blanks and the boolean are required: their failures are hard.
    stream >> shims::commit(ws) >> shims::commit(boolean(m_enabled));
    // Lower-cased first, so "8BITMIME" and "Pipelining" are recognised.
    word = base::ascii::lowercase(word);
    if (word == "8bitmime")
        m_extension = smtp::EXTENSION_8BITMIME;
    else if (word == "vrfy")
        m_extension = smtp::EXTENSION_VRFY;
    else if (word == "xclient")
        m_extension = smtp::EXTENSION_XCLIENT;
    else if (word == "xforward")
        m_extension = smtp::EXTENSION_XFORWARD;
    else if (word == "auth")
        m_extension = smtp::EXTENSION_AUTH;
    else if (word == "pipelining")
        m_extension = smtp::EXTENSION_PIPELINING;
    else if (word == "dsn")
        m_extension = smtp::EXTENSION_DSN;
    else
        throw io::ParseFailed("'vrfy', '8bitmime', 'xclient', 'xforward', 'auth', 'pipelining' or 'dsn'",
                              __FILE__, __LINE__);
}

void smtp_messages_section::parse(io::InputStream& stream) const
{
    // Registered before the block's lines are read, so a line may replace any of these replies but
    // a key outside the list is rejected.
    for (const smtp::SmtpMessageName* reply : REPLIES)
        m_target.set(*reply);
    // Each body line starts with a key word, and its quoted template text replaces that reply.
    readBlock(stream, "messages", "</Messages>", [&](const std::string& word) {
        readTemplateLine(stream, word, "Syntax error in SMTP message",
                         [&](const std::string& text) { m_target.set(word, text); });
    });
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
