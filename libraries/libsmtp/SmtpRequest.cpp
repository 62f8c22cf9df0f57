/*
 * Implements the command-line parsers declared with it. Each shim reads from an InputStream and
 * writes into references it was built with, so the caller reads its results from its own variables
 * after parse() returns. Helpers shared by several commands read paths, ESMTP parameter lists,
 * Base64 text and XCLIENT/XFORWARD attribute lists. Length limits are budgets that shrink as each
 * item is read, so a whole command stays within one bound. Failures are thrown through three
 * helpers that stamp the throwing source line: MatchFailed for a mismatch, SizeExceeded past a
 * limit and ParseFailed for the rest.
 */
#include "libsmtp/SmtpRequest.h"

#include "libbase/Convert.h"
#include "libbase/StringTools.h"
#include "libcodec/Base64Decoder.h"
#include "libcodec/InvalidCodecInput.h"
#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MailOutputShims.h"
#include "libio/RewindGuard.h"

#include <algorithm>
#include <cstdint>

namespace tamrix {
namespace smtp {

namespace in = io::input_shims;

namespace {

// Carries the item that was expected and the caller's line, not this helper's.
[[noreturn]] void mismatch(const char* item, unsigned int line)
{
    throw io::MatchFailed(item, __FILE__, line);
}

// The message reads "Size limit exceeded" followed by the item, e.g. "MAIL command".
[[noreturn]] void tooLong(const char* item, unsigned int line)
{
    io::SizeExceeded e(__FILE__, line);
    e.setMessage("Size limit exceeded", item);
    throw e;
}

[[noreturn]] void failed(const std::string& message, unsigned int line)
{
    throw io::ParseFailed(message, __FILE__, line);
}

// ASCII only and independent of the locale; peek() uses it to demand a word boundary after a verb.
bool isAlnum(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Folds only A to Z; every other byte comes back unchanged, so peek() compares letters without
// regard to case and all else exactly.
int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// What is left of a budget; never below 0.
std::size_t remaining(std::size_t budget, std::size_t used)
{
    // Keeps a budget from wrapping around: remaining(10, 12) is 0, not a huge std::size_t.
    return used < budget ? budget - used : 0;
}

// An atom or a quoted string, tried in that order. The first character
// decides: a quoted string needs its quote, an atom cannot start with one, so
// no branch is rewound.
void atomOrQuotedString(io::InputStream& stream, std::string& target)
{
    // The quoted-string shim's own failure passes out unchanged; only the atom's is renamed below.
    if (stream.peek() == '"') {
        in::rfc2821_quoted_string(target, MAX_ARGUMENT_LENGTH).parse(stream);
        return;
    }
    try {
        in::rfc2821_atom(target, MAX_ARGUMENT_LENGTH).parse(stream);
    } catch (const io::MatchFailed&) {
        // What the quoted-string branch would say here.
        mismatch("RFC 2821 Quoted-string", __LINE__);
    }
}

// A path in angle brackets, else a bare mailbox, else (when allowed) the
// null path "<>"; all else is MatchFailed "email address". A bare mailbox
// never begins with "<", and a path fails on "<>" right after its "<", so
// the first character picks the branch and a failed path is never rewound
// (it may have read more than the stream keeps). The mailbox has the
// path's size limit in both forms: the client relays every address in
// brackets, and one that only the bare form allowed could not be sent on.
void reversePath(io::InputStream& stream, std::string& localpart, std::string& domain,
                 std::size_t limit, bool nullPath)
{
    if (stream.peek() == '<') {
        // Lets the handler tell a path that failed right after its "<" from one that failed
        // further on.
        const std::int64_t start = stream.tell();
        try {
            in::rfc2821_path(localpart, domain, limit).parse(stream);
            return;
        } catch (const io::MatchFailed&) {
            // For "<>" the path shim reads "<" and stops at ">", so tell() is start + 1 and ">" is
            // next: the ">" is consumed and the null path accepted. RCPT passes nullPath false and
            // gets "email address".
            if (nullPath && stream.tell() == start + 1 && stream.peek() == '>') {
                stream.get();
                // The null path is stored as an empty local part and domain, whatever the failed
                // path left in them.
                localpart.clear();
                domain.clear();
                return;
            }
        }
        mismatch("email address", __LINE__);
    }
    try {
        in::rfc2821_mailbox(localpart, domain, std::min(limit, in::RFC2821_PATH_LIMIT)).parse(stream);
    } catch (const io::MatchFailed&) {
        mismatch("email address", __LINE__);
    }
}

// The ESMTP parameters of MAIL or RCPT within a budget, then the line end.
void parameterList(io::InputStream& stream, SmtpParameters& parameters, std::size_t budget,
                   const char* item)
{
    // Each parameter must follow a blank. Keywords are stored upper-cased, so "size" and "SIZE"
    // are one entry and a repeated keyword overwrites the earlier value, though both are charged.
    while (stream.peek() == ' ') {
        skip_sp().parse(stream);
        std::string keyword;
        std::string value;
        rfc2821_param(keyword, value, budget).parse(stream);
        // The 2 pays for the blank and the "="; " SIZE=1000" costs 4 + 4 + 2 = 10.
        const std::size_t charge = keyword.size() + value.size() + 2;
        parameters[base::uppercase(keyword)] = value;
        if (budget < charge)
            tooLong(item, __LINE__);
        budget -= charge;
    }
    // After the last parameter only the line end may follow; any other character fails here with
    // MatchFailed.
    rfc2821_crlf().parse(stream);
}

// Base64 text as read by base64_string: decoded unless empty or padding
// only, which leave the target empty.
void decodeBase64(const std::string& text, std::string& target)
{
    target.clear();
    if (text.empty() || text[0] == '=')
        return;
    codec::Base64Decoder decoder;
    try {
        // The output room is three bytes per four characters plus 3: eight characters get 9 bytes.
        target = codec::convert(decoder, text, text.size() / 4 * 3 + 3);
    } catch (const codec::InvalidCodecInput&) {
        // A decoder error becomes an ordinary mismatch, so the engine answers it like any other
        // syntax error.
        mismatch("Base64 string", __LINE__);
    }
}

// Decoded attribute values reach headers, log lines and downstream command
// lines: no line breaks and no NUL.
void checkValue(const std::string& value, const std::string& invalid)
{
    // A refusal reads, for example, "invalid XCLIENT parameter: value holds CR, LF or NUL".
    if (io::output_shims::hasLineBreakOrNul(value))
        failed(invalid + ": value holds CR, LF or NUL", __LINE__);
}

bool isUnavailable(const std::string& value)
{
    // Matched in any case; the callers then mark the attribute unavailable instead of setting a
    // value.
    return base::equalNoCase(value, "[UNAVAILABLE]");
}

void setAddress(Xparameter<net::IpAddress>& attribute, const std::string& value,
                const std::string& invalid)
{
    if (isUnavailable(value)) {
        attribute.setUnavailable();
        return;
    }
    // The prefix is stripped in any case: "IPv6:2001:db8::1" is parsed as "2001:db8::1"; IPv4 text
    // is passed on as is.
    const std::string text = base::startsWithNoCase(value, "IPv6:") ? value.substr(5) : value;
    try {
        attribute.set(net::IpAddress(text));
    } catch (const debug::Exception&) {
        // Any failure of the address parser is rethrown as ParseFailed with the "invalid ..."
        // text, so it gets the same syntax reply.
        debug::rethrow<io::ParseFailed>(invalid);
    }
}

void setPort(Xparameter<unsigned short>& attribute, const std::string& value,
             const std::string& invalid)
{
    if (isUnavailable(value)) {
        attribute.setUnavailable();
        return;
    }
    try {
        // Decimal only; a text that strtoi refuses with a debug::Exception becomes ParseFailed
        // below.
        attribute.set(base::strtoi<unsigned short>(value, 10));
    } catch (const debug::Exception&) {
        debug::rethrow<io::ParseFailed>(invalid);
    }
}

void setText(Xparameter<std::string>& attribute, const std::string& value)
{
    if (isUnavailable(value))
        attribute.setUnavailable();
    else
        attribute.set(value);
}

// The attribute list of XCLIENT or XFORWARD after the verb: (blanks NAME "="
// xtext)+ and the line end. For every attribute, store(index, value) is
// called with the index of its name in names and its decoded value; the
// value may be at most the smaller of 255 and the rest of the budget when
// the name's bit is in shortValues, else the rest of the budget.
template <class Store>
void attributeList(io::InputStream& stream, const std::string& verb, std::size_t budget,
                   const char* const names[], unsigned int count, unsigned int shortValues,
                   Store store)
{
    // E.g. "invalid XFORWARD parameter", shared by all the failures of one list.
    const std::string invalid = "invalid " + verb + " parameter";
    // At least one attribute is needed: a bare "XCLIENT" line fails with "missing XCLIENT
    // parameter".
    if (stream.peek() != ' ')
        failed("missing " + verb + " parameter", __LINE__);
    while (stream.peek() == ' ') {
        skip_sp().parse(stream);
        std::string name;
        rfc2821_keyword(name, budget).parse(stream);
        // Every attribute needs a value: "NAME" without "=" is refused.
        if (stream.peek() != '=')
            failed(invalid, __LINE__);
        stream.get();
        // The name is charged; the "=" is not.
        budget = remaining(budget, name.size());
        unsigned int index = 0;
        // Case-insensitive linear search; the position in names is the index the store function
        // switches on.
        while (index < count && !base::equalNoCase(name, names[index]))
            ++index;
        if (index == count)
            failed(invalid, __LINE__);
        // The bit at the name's index picks the short limit. With XCLIENT's mask 0x11 and a budget
        // of 504, "HELO" leaves 500, so its value may have 255 characters, while ADDR may use all
        // that is left.
        const std::size_t limit = (shortValues >> index) & 1
                                      ? std::min(MAX_XPARAMETER_TEXT_LENGTH, budget)
                                      : budget;
        std::string value;
        in::rfc3461_xtext(value, limit).parse(stream);
        budget = remaining(budget, value.size());
        // Tested after decoding because xtext can write CR as "+0D".
        checkValue(value, invalid);
        // The store function may itself throw ParseFailed, for a bad address, port or protocol.
        store(index, value, invalid);
    }
    rfc2821_crlf().parse(stream);
}

} // namespace

bool peek(io::InputStream& stream, const char* verb)
{
    // The guard puts the stream back when it goes out of scope, on a match as on a miss.
    io::RewindGuard guard(stream);
    for (const char* p = verb; *p; ++p) {
        const int c = stream.get();
        // A negative value is the end of input: too short for the verb.
        if (c < 0 || lower(c) != lower(static_cast<unsigned char>(*p)))
            return false;
    }
    // Verb "MAIL" matches "mail from" and a line ending after "MAIL", but not "MAILX"; the end of
    // input counts as a boundary because a negative value is no letter or digit.
    return !isAlnum(stream.peek());
}

void skip_sp::parse(io::InputStream& stream) const
{
    while (stream.peek() == ' ')
        stream.get();
}

void rfc2821_crlf::parse(io::InputStream& stream) const
{
    // Only peeked, so a character other than CR or LF stays unread when the mismatch is thrown.
    const int c = stream.peek();
    if (c < 0)
        failed("Premature EOF", __LINE__);
    if (c == '\r') {
        // A lone CR ends no line: a line that another system would cut at
        // it must not be read here as two commands, or as one.
        stream.get();
        const int next = stream.peek();
        if (next < 0)
            failed("Premature EOF", __LINE__);
        if (next != '\n')
            mismatch("SMTP line terminator", __LINE__);
        stream.get();
        return;
    }
    // A bare LF ends a line as well as CR LF.
    if (c != '\n')
        mismatch("SMTP line terminator", __LINE__);
    stream.get();
}

void skipline::parse(io::InputStream& stream) const
{
    for (;;) {
        const int c = stream.get();
        if (c < 0)
            failed("Premature EOF", __LINE__);
        if (c == '\n')
            return;
        // CR, other control bytes and bytes above 126 are dropped from the capture; past 512
        // characters the capture stops growing, but reading goes on to the LF.
        const bool printable = (c >= 32 && c <= 126) || c == '\t';
        if (m_capture && printable && m_capture->size() < MAX_REQUEST_CAPTURE)
            m_capture->push_back(static_cast<char>(c));
    }
}

void rfc2821_value::parse(io::InputStream& stream) const
{
    m_value.clear();
    // Stops at a blank, a control byte, DEL, a byte above 126 or "=". The size is tested after
    // each append: with a limit of 3, "123" passes and the fourth character fails.
    for (int c; (c = stream.peek()) >= 33 && c <= 126 && c != '=';) {
        stream.get();
        m_value.push_back(static_cast<char>(c));
        if (m_value.size() > m_limit)
            tooLong("RFC 2821 esmtp-value", __LINE__);
    }
    // "SIZE=" with nothing after the "=" fails here.
    if (m_value.empty())
        mismatch("RFC 2821 esmtp-value", __LINE__);
}

void rfc2821_param::parse(io::InputStream& stream) const
{
    rfc2821_keyword(m_keyword, m_limit).parse(stream);
    if (stream.peek() != '=')
        return;
    stream.get();
    // The keyword shim lets one character through a limit of 0, so it is charged here: limit 0 and
    // keyword "A" give SizeExceeded.
    if (m_limit < m_keyword.size())
        tooLong("RFC 2821 esmtp-param", __LINE__);
    // The value gets what the keyword left: limit 20 and "SIZE" leave 16.
    rfc2821_value(m_value, m_limit - m_keyword.size()).parse(stream);
}

void sasl_mechanism::parse(io::InputStream& stream) const
{
    std::string name;
    in::sequence_of(name, "-A-Za-z0-9_", 1, MAX_SASL_MECHANISM_LENGTH).parse(stream);
    // Only a name that fits the budget is looked up; an unknown name is refused below without
    // being charged.
    if (m_budget < name.size())
        tooLong("RFC 4422 sasl-mech", __LINE__);
    for (unsigned int i = 0; i < SASL_MECHANISM_COUNT; ++i) {
        if (base::equalNoCase(name, SASL_MECHANISM_NAMES[i])) {
            // The enum value is the name's index in SASL_MECHANISM_NAMES.
            m_mechanism = static_cast<SaslMechanism>(i);
            // The budget is the caller's variable: after "PLAIN", AUTH has 508 - 5 = 503 left for
            // the initial response.
            m_budget -= name.size();
            return;
        }
    }
    failed("unknown AUTH mechanism: " + name, __LINE__);
}

void smtp_simple_command::parse(io::InputStream& stream) const
{
    in::caseliteral::parse(stream);
    // "QUIT now" fails at the line end and is reported as ParseFailed instead of a mismatch.
    try {
        skip_sp().parse(stream);
        rfc2821_crlf().parse(stream);
    } catch (const io::MatchFailed&) {
        failed("command accepts no parameters", __LINE__);
    }
}

void smtp_command_with_optional_argument::parse(io::InputStream& stream) const
{
    // Cleared so that a bare "NOOP" yields an empty argument, not an earlier one.
    m_argument.clear();
    in::caseliteral::parse(stream);
    // An argument needs a blank before it; blanks alone before the line end are allowed.
    if (stream.peek() == ' ') {
        skip_sp().parse(stream);
        atomOrQuotedString(stream, m_argument);
    }
    skip_sp().parse(stream);
    rfc2821_crlf().parse(stream);
}

void smtp_command_with_argument::parse(io::InputStream& stream) const
{
    in::caseliteral::parse(stream);
    try {
        // The blank after the verb is required, so "VRFY" alone is MatchFailed "parameter"; the
        // catch renames any mismatch, but SizeExceeded passes through.
        in::literal(" ").parse(stream);
        skip_sp().parse(stream);
        atomOrQuotedString(stream, m_argument);
        skip_sp().parse(stream);
        rfc2821_crlf().parse(stream);
    } catch (const io::MatchFailed&) {
        mismatch("parameter", __LINE__);
    }
}

void smtp_domain_command::parse(io::InputStream& stream) const
{
    try {
        // Inside the try, so even a wrong verb is reported as "domain".
        m_verb.parse(stream);
        in::literal(" ").parse(stream);
        skip_sp().parse(stream);
        in::rfc2821_domain(m_domain, MAX_HELO_DOMAIN_LENGTH).parse(stream);
        skip_sp().parse(stream);
        rfc2821_crlf().parse(stream);
    } catch (const io::MatchFailed&) {
        mismatch("domain", __LINE__);
    }
}

smtp_mailfrom::smtp_mailfrom(net::EmailAddress& address, SmtpParameters& parameters)
    : m_prefix("MAIL FROM:"), m_address(address), m_parameters(parameters)
{
}

void smtp_mailfrom::parse(io::InputStream& stream) const
{
    // The map is emptied before anything is read; the address is written only once the path has
    // been read whole.
    m_parameters.clear();
    m_prefix.parse(stream);
    skip_sp().parse(stream);
    std::string localpart;
    std::string domain;
    reversePath(stream, localpart, domain, MAX_MAIL_ADDRESS_LENGTH, true);
    // RFC 5321 allows the bare Postmaster only as a recipient; a sender
    // without a domain could be taken but never relayed.
    if (!localpart.empty() && domain.empty())
        throw io::ParseFailed("sender address without domain", __FILE__, __LINE__);
    m_address.setLocalpart(localpart);
    m_address.setDomain(domain);
    // Brackets and "@" are not counted: a 64-character local part and a 255-character domain cost
    // 319 and leave 742 for the parameters.
    const std::size_t length = localpart.size() + domain.size();
    if (length > MAX_MAIL_LENGTH)
        tooLong("MAIL command", __LINE__);
    parameterList(stream, m_parameters, MAX_MAIL_LENGTH - length, "MAIL command");
}

smtp_recipient::smtp_recipient(net::EmailAddress& address, SmtpParameters& parameters)
    : m_prefix("RCPT TO:"), m_address(address), m_parameters(parameters)
{
}

void smtp_recipient::parse(io::InputStream& stream) const
{
    // Cleared before reading, so a failure before the path leaves the address empty; a failure in
    // the parameters leaves the new address in place.
    m_address.clear();
    m_parameters.clear();
    m_prefix.parse(stream);
    skip_sp().parse(stream);
    std::string localpart;
    std::string domain;
    // Without the null path "<>" is refused, and a bare local part such as "Postmaster" is
    // accepted without a domain.
    reversePath(stream, localpart, domain, MAX_RCPT_ADDRESS_LENGTH, false);
    m_address.setLocalpart(localpart);
    m_address.setDomain(domain);
    // A fixed budget, independent of the address length, unlike MAIL.
    parameterList(stream, m_parameters, MAX_RCPT_PARAMETERS_LENGTH, "RCPT command");
}

void smtp_auth::parse(io::InputStream& stream) const
{
    in::caseliteral("AUTH").parse(stream);
    // One budget is shared by the mechanism name and the Base64 text of the initial response.
    std::size_t budget = MAX_AUTH_LENGTH;
    // "AUTH" with no blank after it fails with "missing AUTH mechanism".
    if (stream.peek() != ' ')
        failed("missing AUTH mechanism", __LINE__);
    skip_sp().parse(stream);
    sasl_mechanism(m_mechanism, budget).parse(stream);
    m_response.clear();
    skip_sp().parse(stream);
    std::string text;
    // Gets what the mechanism left, and may read nothing, so an AUTH without an initial response
    // passes with an empty response.
    in::base64_string(text, budget).parse(stream);
    decodeBase64(text, m_response);
    rfc2821_crlf().parse(stream);
}

void smtp_auth_response::parse(io::InputStream& stream) const
{
    m_response.clear();
    // Both outputs are reset on every line, so nothing carries over from the previous step of the
    // exchange.
    m_cancelled = false;
    if (stream.peek() == '*') {
        // Only the line end may follow the "*": "*abc" fails at the line end.
        stream.get();
        m_cancelled = true;
    } else {
        std::string text;
        in::base64_string(text, MAX_SASL_RESPONSE_LENGTH).parse(stream);
        // An empty line is refused, unlike a missing initial response on AUTH; "=" passes and
        // decodes to empty.
        if (text.empty())
            failed("empty AUTH response line", __LINE__);
        decodeBase64(text, m_response);
    }
    rfc2821_crlf().parse(stream);
}

void smtp_xclient::parse(io::InputStream& stream) const
{
    // The order of names matches the enum, so the index from attributeList selects the case below.
    static const char* const names[] = {"NAME", "ADDR", "PORT", "PROTO", "HELO"};
    enum { NAME, ADDR, PORT, PROTO, HELO };
    in::caseliteral("XCLIENT").parse(stream);
    Xclient& xclient = m_xclient;
    attributeList(
        stream, "XCLIENT", MAX_XCLIENT_LENGTH, names, 5, (1u << NAME) | (1u << HELO),
        [&xclient](unsigned int index, const std::string& value, const std::string& invalid) {
            switch (index) {
            case NAME:
                // NAME has three forms: "[UNAVAILABLE]", "[TEMPUNAVAIL]" (a host name holding
                // nothing) or a host name.
                if (isUnavailable(value))
                    xclient.name.setUnavailable();
                else if (base::equalNoCase(value, "[TEMPUNAVAIL]"))
                    xclient.name.set(XclientHostName(base::nothing_type()));
                else
                    xclient.name.set(XclientHostName(value));
                break;
            case ADDR:
                setAddress(xclient.addr, value, invalid);
                break;
            case PORT:
                setPort(xclient.port, value, invalid);
                break;
            case PROTO:
                // Only SMTP or ESMTP, in any case; anything else is "invalid XCLIENT parameter:
                // unknown protocol".
                if (base::equalNoCase(value, "SMTP"))
                    xclient.proto.set(XCLIENT_SMTP);
                else if (base::equalNoCase(value, "ESMTP"))
                    xclient.proto.set(XCLIENT_ESMTP);
                else
                    failed(invalid + ": unknown protocol", __LINE__);
                break;
            // Index 4 is HELO, the only one left.
            default:
                setText(xclient.helo, value);
                break;
            }
        });
}

void smtp_xforward::parse(io::InputStream& stream) const
{
    static const char* const names[] = {"NAME", "ADDR", "PORT", "PROTO", "HELO", "SOURCE"};
    enum { NAME, ADDR, PORT, PROTO, HELO, SOURCE };
    in::caseliteral("XFORWARD").parse(stream);
    Xforward& xforward = m_xforward;
    attributeList(
        stream, "XFORWARD", MAX_XFORWARD_LENGTH, names, 6, 0x3f,
        [&xforward](unsigned int index, const std::string& value, const std::string& invalid) {
            switch (index) {
            case NAME:
                setText(xforward.name, value);
                break;
            case ADDR:
                setAddress(xforward.addr, value, invalid);
                break;
            case PORT:
                setPort(xforward.port, value, invalid);
                break;
            case PROTO:
                setText(xforward.proto, value);
                break;
            case HELO:
                setText(xforward.helo, value);
                break;
            // Index 5 is SOURCE.
            default:
                if (isUnavailable(value))
                    xforward.source.setUnavailable();
                else if (base::equalNoCase(value, "LOCAL"))
                    xforward.source.set(XFORWARD_LOCAL);
                else if (base::equalNoCase(value, "REMOTE"))
                    xforward.source.set(XFORWARD_REMOTE);
                else
                    failed(invalid + ": SOURCE must be LOCAL or REMOTE", __LINE__);
                break;
            }
        });
}

} // namespace smtp
} // namespace tamrix
