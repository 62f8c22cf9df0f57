/*
 * Each shim's parse() reads from an io::InputStream into the target it was built with and throws
 * io::MatchFailed when nothing fits, so callers can rewind to a saved tell() and try another form.
 * Small pieces (tokens, atoms, quoted strings, words) compose into phrases, mailboxes, groups and
 * address lists, partly through the generic alternate, sequential and list shims. Encoded words
 * use a lookahead to decide whether the white space after them belongs to the text. Header names
 * are read with a bounded length, and raw values are read to the end of their line.
 */
#include "libmime/MimeShims.h"

#include "libbase/Ascii.h"
#include "libio/InputShims.h"
#include "libio/IoException.h"
#include "libio/MailInputShims.h"

#include <cctype>
#include <cstring>

namespace tamrix {
namespace mime {

namespace is = io::input_shims;

namespace {

bool isTokenChar(int c)
{
    // Negative values (the end of the stream) and non-ASCII values are rejected first, so the
    // ctype calls get valid input. After that, blanks, controls and the listed specials are
    // excluded.
    if (c < 0 || c >= 128 || std::isspace(c) || std::iscntrl(c))
        return false;
    return std::strchr("()<>@,;:\\\"/[]?.=", c) == nullptr;
}

bool isEncodedTextChar(int c)
{
    // Encoded text stops at "?", so the closing "?=" ends it, and it also stops at any blank or
    // control character.
    return c >= 0 && c < 128 && std::isprint(c) && c != '?' && !std::isspace(c);
}

[[noreturn]] void doubleQuoteExpected()
{
    throw io::ParseFailed("Double-Quote expected", __FILE__, __LINE__);
}

[[noreturn]] void nameTooLong()
{
    io::SizeExceeded e(__FILE__, __LINE__);
    e.setMessage("Size limit exceeded", "rfc 2822 header name");
    throw e;
}

// An atom value or key: up to a semicolon, white space, the end, or one of
// the extra stop characters; a backslash takes the next character literally.
void readAtom(io::InputStream& stream, std::string& target, const char* stops)
{
    target.clear();
    for (;;) {
        const int c = stream.peek();
        // The c != 0 test keeps strchr from matching the terminator, which every stops string
        // contains, the empty one included.
        if (c < 0 || c == ';' || base::ascii::isSpace(c) || (c != 0 && std::strchr(stops, c)))
            return;
        stream.get();
        if (c == '\\') {
            const int next = stream.get();
            if (next >= 0)
                target.push_back(static_cast<char>(next));
            continue;
        }
        target.push_back(static_cast<char>(c));
    }
}

// One encoded word without the white space after it; false on a mismatch,
// with the stream anywhere inside the word.
bool readEncodedWord(io::InputStream& stream, std::string& charset, std::string& encoding, std::string& text)
{
    try {
        stream >> is::literal("=?") >> rfc2047_token(charset) >> is::literal("?") >> rfc2047_token(encoding) >>
            is::literal("?") >> rfc2047_encoded_text(text) >> is::literal("?=");
    } catch (const io::MatchFailed&) {
        return false;
    }
    return true;
}

} // namespace

const rfc2822_skip_ws_shim rfc2822_skip_ws;

void rfc2047_token::parse(io::InputStream& stream) const
{
    m_target.clear();
    while (isTokenChar(stream.peek()))
        m_target.push_back(static_cast<char>(stream.get()));
    // An empty run is a mismatch, as with a "?" right after "=?".
    if (m_target.empty())
        throw io::MatchFailed("rfc2047 token", __FILE__, __LINE__);
}

void rfc2047_encoded_text::parse(io::InputStream& stream) const
{
    m_target.clear();
    while (isEncodedTextChar(stream.peek()))
        m_target.push_back(static_cast<char>(stream.get()));
    if (m_target.empty())
        throw io::MatchFailed("rfc2047 encoded text", __FILE__, __LINE__);
}

void rfc2047_encoded_word::parse(io::InputStream& stream) const
{
    m_charset.clear();
    m_encoding.clear();
    m_text.clear();
    // Saved so that a failed word leaves the stream at its "=" for the caller's fallback.
    const std::int64_t start = stream.tell();
    if (!readEncodedWord(stream, m_charset, m_encoding, m_text)) {
        stream.rewind(start);
        throw io::MatchFailed("rfc2047 encoded word", __FILE__, __LINE__);
    }
    // White space between two encoded words is not part of the text; before
    // anything else, a "=?" that begins no word included, it is.
    const std::int64_t end = stream.tell();
    // The blanks are consumed tentatively and rewound unless a second encoded word follows them.
    while (base::ascii::isSpace(stream.peek()))
        stream.get();
    const std::int64_t next = stream.tell();
    // next != end requires at least one blank; two words written back to back are simply read by
    // successive calls.
    if (next != end && stream.peek() == '=') {
        std::string charset;
        std::string encoding;
        std::string text;
        if (readEncodedWord(stream, charset, encoding, text)) {
            // Rewinds to the start of the second word, so the blanks are skipped and the next call
            // reads that word again.
            stream.rewind(next);
            return;
        }
    }
    // With no second word, the stream returns to just after this word, so the blanks are read as
    // plain text.
    stream.rewind(end);
}

void rfc2047_plain_text::parse(io::InputStream& stream) const
{
    m_target.clear();
    // Stops at "=" so the caller can try an encoded word there, and returns empty text when it
    // starts on one.
    for (int c; (c = stream.peek()) >= 0 && c != '=';)
        m_target.push_back(static_cast<char>(stream.get()));
}

void mime_quoted_value::parse(io::InputStream& stream) const
{
    m_target.clear();
    if (stream.peek() != '"')
        throw io::MatchFailed("Quoted String", __FILE__, __LINE__);
    stream.get();
    for (;;) {
        const int c = stream.get();
        // The end of the stream inside the quotes is ParseFailed, distinct from the MatchFailed
        // thrown when no quote starts the value.
        if (c < 0)
            doubleQuoteExpected();
        if (c == '"')
            return;
        if (c == '\\') {
            const int next = stream.get();
            if (next < 0)
                doubleQuoteExpected();
            m_target.push_back(static_cast<char>(next));
            continue;
        }
        m_target.push_back(static_cast<char>(c));
    }
}

void mime_atom_value::parse(io::InputStream& stream) const
{
    readAtom(stream, m_target, "");
    if (m_target.empty())
        throw io::MatchFailed("Value", __FILE__, __LINE__);
}

void mime_key::parse(io::InputStream& stream) const
{
    // Keys also stop at "=" and a quote, so "name=value" splits at the sign.
    readAtom(stream, m_target, "=\"");
    if (m_target.empty())
        throw io::MatchFailed("Key", __FILE__, __LINE__);
}

void mime_value::parse(io::InputStream& stream) const
{
    if (stream.peek() == '"')
        mime_quoted_value(m_target).parse(stream);
    else
        mime_atom_value(m_target).parse(stream);
    is::skip_ws.parse(stream);
}

void mime_kvp::parse(io::InputStream& stream) const
{
    // Blanks are allowed around "=", so "charset = utf-8" gives key charset and value utf-8.
    stream >> mime_key(m_key) >> is::skip_ws >> is::literal("=") >> is::skip_ws >> mime_value(m_value);
}

void rfc2822_atom::parse(io::InputStream& stream) const
{
    while (is::rfc2821_isatext(stream.peek()))
        m_target.push_back(static_cast<char>(stream.get()));
    if (m_target.empty())
        throw io::MatchFailed("rfc 2822 atom", __FILE__, __LINE__);
}

void rfc2822_word::parse(io::InputStream& stream) const
{
    if (stream.peek() == '"')
        mime_quoted_value(m_target).parse(stream);
    else
        rfc2822_atom(m_target).parse(stream);
    is::skip_ws.parse(stream);
}

void rfc2822_phrase::parse(io::InputStream& stream) const
{
    is::skip_ws.parse(stream);
    m_target.clear();
    // Words are collected until one fails to parse. The stream returns to that word's start, and
    // the words so far are joined with single blanks, so John "Q." Public gives John Q. Public.
    while (stream.peek() >= 0) {
        const std::int64_t start = stream.tell();
        std::string word;
        try {
            rfc2822_word(word).parse(stream);
        } catch (const io::MatchFailed&) {
            stream.rewind(start);
            break;
        }
        if (!m_target.empty())
            m_target.push_back(' ');
        m_target += word;
    }
    // An empty phrase is a mismatch, which lets name_addr fall back to having no display name.
    if (m_target.empty())
        throw io::MatchFailed("rfc 2822 phrase", __FILE__, __LINE__);
}

void rfc2822_addr_spec::parse(io::InputStream& stream) const
{
    std::string localPart;
    std::string domain;
    is::rfc2821_mailbox(localPart, domain, MAX_ADDRESS_LENGTH).parse(stream);
    // Joined again with "@" after the mailbox shim split it, with MAX_ADDRESS_LENGTH passed as the
    // bound.
    m_target = localPart + "@" + domain;
}

void rfc2822_name_addr::parse(io::InputStream& stream) const
{
    m_displayName.clear();
    const std::int64_t start = stream.tell();
    try {
        // The display name is optional: on a mismatch the stream goes back, and the angle-bracket
        // address must follow directly.
        rfc2822_phrase(m_displayName).parse(stream);
    } catch (const io::MatchFailed&) {
        stream.rewind(start);
    }
    stream >> is::skip_ws >> is::literal("<") >> rfc2822_addr_spec(m_address) >> is::literal(">") >>
        is::skip_ws;
}

void rfc2822_mailbox::parse(io::InputStream& stream) const
{
    std::string displayName;
    const rfc2822_addr_spec addrSpec(m_target);
    const rfc2822_name_addr nameAddr(displayName, m_target);
    const is::fail failure("rfc 2822 mailbox");
    const is::alternate second(nameAddr, failure);
    // A bare addr-spec is tried first, then a name with an angle-bracket address, and last the
    // fail shim names "rfc 2822 mailbox".
    is::alternate(addrSpec, second).parse(stream);
}

void rfc2822_group::parse(io::InputStream& stream) const
{
    const is::literal comma(",");
    const is::sequential separator(comma, is::skip_ws);
    stream >> rfc2822_phrase(m_displayName) >> is::literal(":") >> is::skip_ws;
    // Members are mailboxes separated by a comma and optional blanks. Each lambda call builds a
    // mailbox shim for a new list element.
    is::list_shim(m_list, [](std::string& member) { return rfc2822_mailbox(member); }, separator)
        .parse(stream);
    stream >> is::skip_ws >> is::literal(";") >> is::skip_ws;
}

void rfc2822_address::parse(io::InputStream& stream) const
{
    // A mailbox is tried first and appended as one entry. Only on a mismatch, after rewinding, is
    // the input parsed as a group whose members are all appended.
    const std::int64_t start = stream.tell();
    std::string mailbox;
    try {
        rfc2822_mailbox(mailbox).parse(stream);
        m_list.push_back(mailbox);
        return;
    } catch (const io::MatchFailed&) {
        stream.rewind(start);
    }
    std::string displayName;
    const rfc2822_group group(displayName, m_list);
    const is::fail failure("rfc 2822 address");
    is::alternate(group, failure).parse(stream);
}

void rfc2822_address_list::parse(io::InputStream& stream) const
{
    const is::literal comma(",");
    const is::sequential separator(comma, is::skip_ws);
    std::vector<AddressList> addresses;
    is::list_shim(addresses, [](AddressList& list) { return rfc2822_address(list); }, separator)
        .parse(stream);
    // A group can yield several entries, so the entries are flattened in order. The list is
    // cleared only after the whole parse succeeded, so a failure leaves the old contents.
    m_list.clear();
    for (const AddressList& address : addresses)
        m_list.insert(m_list.end(), address.begin(), address.end());
}

void rfc2822_skip_ws_shim::parse(io::InputStream& stream) const
{
    // Only blanks and tabs are skipped; a line break stops it.
    for (int c; (c = stream.peek()) == ' ' || c == '\t';)
        stream.get();
}

void rfc2822_header_name::parse(io::InputStream& stream) const
{
    if (m_flags & PARSER_LENIENT_HEADER_NAMES) {
        // Lenient mode takes any run without tab, CR, LF, blank or ":", up to the length limit.
        is::sequence_not_of(m_target, "\t\r\n :", 1, MAX_HEADER_NAME_LENGTH).parse(stream);
        return;
    }
    static const char* const NAME_CHARACTERS = "a-zA-Z0-9";
    // Strict names are alphanumeric groups joined by single hyphens. A leading, trailing or
    // doubled hyphen makes a group read fail.
    is::sequence_of(m_target, NAME_CHARACTERS, 1, MAX_HEADER_NAME_LENGTH).parse(stream);
    std::string group;
    while (stream.peek() == '-') {
        stream.get();
        is::sequence_of(group, NAME_CHARACTERS, 1, MAX_HEADER_NAME_LENGTH).parse(stream);
        // Each group was bounded only on its own, so the joined length, counting the hyphen, is
        // checked here.
        if (m_target.size() + 1 + group.size() > MAX_HEADER_NAME_LENGTH)
            nameTooLong();
        m_target.push_back('-');
        m_target += group;
    }
}

void rfc2822_header_value::parse(io::InputStream& stream) const
{
    m_target.clear();
    for (;;) {
        // Reads to the end of the line. LF or CR LF ends it and is consumed, a lone CR stays in
        // the value, and the end of the stream also ends it. No unfolding happens here.
        const int c = stream.get();
        if (c < 0 || c == '\n')
            return;
        if (c == '\r' && stream.peek() == '\n') {
            stream.get();
            return;
        }
        m_target.push_back(static_cast<char>(c));
    }
}

} // namespace mime
} // namespace tamrix
