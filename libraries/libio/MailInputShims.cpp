/*
 * Parses SMTP mail paths and their parts, xtext and base64 text from an InputStream by recursive
 * descent. Each shim object is built on the output strings and a size limit, and parse() fills
 * them. A mismatch throws MatchFailed and leaves the consumed bytes consumed; a choice point
 * records tell() and rewinds before trying another alternative, as rfc2821_domain and
 * ipv6_address_literal do. Passing a limit throws SizeExceeded, and bad xtext hex throws
 * ParseFailed. Address literals are only shape-checked while they are parsed; checkAddressLiteral
 * then checks their values, reparsing IPv6 text through a stream of its own.
 */
#include "libio/MailInputShims.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <algorithm>

namespace tamrix {
namespace io {
namespace input_shims {

namespace {

// The item becomes the text returned by expected(); callers pass __LINE__ so the exception records
// where the mismatch arose.
[[noreturn]] void mismatch(const char* item, unsigned int line)
{
    throw MatchFailed(item, __FILE__, line);
}

// SizeExceeded is a ParseFailed but not a MatchFailed, so choice points that catch MatchFailed let
// it through.
[[noreturn]] void tooLong(const char* item, unsigned int line)
{
    SizeExceeded e(__FILE__, line);
    e.setMessage("Size limit exceeded", item);
    throw e;
}

// What is left of a limit; never wraps below 0.
std::size_t remaining(std::size_t limit, std::size_t used)
{
    return used < limit ? limit - used : 0;
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool isAlnum(int c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Returns -1 for any other value, the end-of-input value -1 included.
int hexValue(int c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The backslash is next: consumes it and stores the quoted byte, which must
// be printable so that no CR, LF, NUL or other control byte gets through.
void quotedPair(InputStream& stream, std::string& target)
{
    stream.get();
    const int c = stream.peek();
    // The end of input (-1) also fails here, after the backslash has already been consumed.
    if (c < 32 || c > 126)
        mismatch("RFC 2821 Quoted-pair", __LINE__);
    stream.get();
    target.push_back(static_cast<char>(c));
}

// lowerCase must be lower case, since only ASCII letters in text are folded. Example: "PostMaster"
// matches "postmaster", but "postmasters" does not.
bool equalsNoCase(const std::string& text, const char* lowerCase)
{
    std::size_t i = 0;
    for (; i < text.size() && lowerCase[i]; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
        if (c != lowerCase[i])
            return false;
    }
    return i == text.size() && !lowerCase[i];
}

// Four groups of one to three digits, each 0 to 255, separated by dots.
bool isIpv4Address(const std::string& text)
{
    std::size_t i = 0;
    for (int group = 0; group < 4; ++group) {
        if (group != 0) {
            if (i == text.size() || text[i] != '.')
                return false;
            ++i;
        }
        unsigned int value = 0;
        std::size_t digits = 0;
        // Digits stop at three, so "1234.0.0.0" fails on the fourth digit where a dot is needed;
        // leading zeros such as "01" pass.
        for (; i < text.size() && digits < 3 && isDigit(text[i]); ++i, ++digits)
            value = value * 10 + static_cast<unsigned int>(text[i] - '0');
        if (digits == 0 || value > 255)
            return false;
    }
    return i == text.size();
}

// The whole text is an IPv6 address: groups of one to four hexadecimal
// digits, at most one "::", a dotted IPv4 ending with parts 0 to 255.
bool isIpv6Address(const std::string& text)
{
    MemoryDevice device(text);
    InputStream stream(device);
    std::string read;
    try {
        // The literal parser checks only the shape of the text and does not range-check an IPv4
        // ending, hence the check below.
        ipv6_address_literal(read).parse(stream);
    } catch (const MatchFailed&) {
        return false;
    }
    // The parser may stop early: "1::2x" stops before the x, after 4 of its 5 bytes, and is
    // refused.
    if (stream.tell() != static_cast<std::int64_t>(text.size()))
        return false;
    if (text.find('.') == std::string::npos)
        return true;
    return isIpv4Address(text.substr(text.rfind(':') + 1));
}

// A domain as rfc2821_domain stores it: a literal in square brackets must
// hold a valid address (an IPv4 address, or an IPv6 address after the tag
// IPv6, in any case); literals with other tags are taken as they are.
void checkAddressLiteral(const std::string& domain)
{
    if (domain.empty() || domain.front() != '[')
        return;
    // rfc2821_domain stores literals with their brackets; both brackets are stripped here.
    const std::string inner = domain.substr(1, domain.size() - 2);
    const std::size_t colon = inner.find(':');
    bool valid = true;
    // No colon means no tag, so an IPv4 address is required. Any tag other than IPv6 leaves valid
    // true, so "[x-tag:abc]" passes.
    if (colon == std::string::npos)
        valid = isIpv4Address(inner);
    else if (equalsNoCase(inner.substr(0, colon), "ipv6"))
        valid = isIpv6Address(inner.substr(colon + 1));
    if (!valid)
        mismatch("RFC 2821 Domain", __LINE__);
}

} // namespace

bool rfc2821_isatext(int c)
{
    if (c < 33 || c > 126)
        return false;
    switch (c) {
    case '"': case '\\': case '(': case ')': case '<': case '>': case '[': case ']':
    case ',': case '.': case ':': case ';': case '@':
        return false;
    default:
        return true;
    }
}

bool rfc2821_isqtext(int c)
{
    return c >= 32 && c <= 126 && c != '"' && c != '\\';
}

bool rfc2821_isdtext(int c)
{
    return c >= 33 && c <= 126 && c != '[' && c != ']' && c != '\\';
}

void rfc2821_path::parse(InputStream& stream) const
{
    try {
        if (stream.peek() != '<')
            mismatch("<", __LINE__);
        stream.get();
        // A source route: "@" domain, more of them after ",", and ":" before
        // the mailbox.
        std::string route;
        // Route domains are parsed into a scratch string and checked, then discarded; only the
        // mailbox is kept.
        if (stream.peek() == '@') {
            for (;;) {
                stream.get();
                rfc2821_domain(route, m_limit).parse(stream);
                checkAddressLiteral(route);
                const int c = stream.peek();
                if (c == ':') {
                    stream.get();
                    break;
                }
                if (c != ',')
                    mismatch("RFC 2821 Path", __LINE__);
                stream.get();
                // A comma must be followed by another "@" domain, so "<@a,b:x@y>" fails here.
                if (stream.peek() != '@')
                    mismatch("RFC 2821 Path", __LINE__);
            }
        }
        // The mailbox is capped at 256 bytes, whatever larger limit the path was given.
        rfc2821_mailbox(m_localpart, m_domain, std::min<std::size_t>(m_limit, 256)).parse(stream);
        if (stream.peek() != '>')
            mismatch(">", __LINE__);
        stream.get();
    } catch (...) {
        m_localpart.clear();
        m_domain.clear();
        throw;
    }
}

void rfc2821_mailbox::parse(InputStream& stream) const
{
    rfc2821_localpart(m_localpart, m_limit).parse(stream);
    const int c = stream.peek();
    // A bare "postmaster" in any case, as in "<Postmaster>", is accepted without a domain, and no
    // domain is parsed.
    if (c != '@' && equalsNoCase(m_localpart, "postmaster"))
        return;
    if (c != '@')
        mismatch("@", __LINE__);
    stream.get();
    // The domain gets what the local part left: a limit of 256 with a 10-byte local part leaves
    // 246.
    rfc2821_domain(m_domain, remaining(m_limit, m_localpart.size())).parse(stream);
    checkAddressLiteral(m_domain);
}

void rfc2821_localpart::parse(InputStream& stream) const
{
    const std::size_t limit = std::min<std::size_t>(m_limit, 256);
    // Without the opening quote the quoted string would fail at once, having
    // touched nothing; skipping it spares an exception per ordinary address.
    if (stream.peek() != '"') {
        rfc2821_dot_string(m_target, limit).parse(stream);
        return;
    }
    // A dot-string cannot start with a double quote, so when the quoted
    // string fails the dot-string's failure is known without going back:
    // the outcome is the same however far the quoted string read.
    try {
        rfc2821_quoted_string(m_target, limit).parse(stream);
    } catch (const MatchFailed&) {
        // Only mismatches are renamed; a SizeExceeded from the quoted string passes through
        // unchanged.
        mismatch("RFC 2821 Atom", __LINE__);
    }
}

void rfc2821_dot_string::parse(InputStream& stream) const
{
    m_target.clear();
    std::string atom;
    for (;;) {
        // Only a dot can have taken the text past the limit; the atom after
        // it then has no room at all.
        const bool full = m_target.size() > m_limit;
        try {
            // Example with limit 5 and "abcde.f": "abcde" fills the limit and the dot makes 6. The
            // atom "f" then gets room 0, and its SizeExceeded is reported as Dot-string.
            rfc2821_atom(atom, remaining(m_limit, m_target.size())).parse(stream);
        } catch (const SizeExceeded&) {
            if (full)
                tooLong("RFC 2821 Dot-string", __LINE__);
            throw;
        }
        m_target += atom;
        if (m_target.size() > m_limit)
            tooLong("RFC 2821 Dot-string", __LINE__);
        if (stream.peek() != '.')
            return;
        stream.get();
        m_target.push_back('.');
    }
}

void rfc2821_atom::parse(InputStream& stream) const
{
    m_target.clear();
    for (;;) {
        const int c = stream.peek();
        if (rfc2821_isatext(c)) {
            stream.get();
            m_target.push_back(static_cast<char>(c));
        } else if (c == '\\') {
            // A quoted pair stores its byte without the backslash, so "a\@b" gives "a@b".
            quotedPair(stream, m_target);
        } else {
            break;
        }
        // The check follows each stored byte, so with limit 3 the fourth byte of "abcd" is
        // consumed before SizeExceeded is thrown.
        if (m_target.size() > m_limit)
            tooLong("RFC 2821 Atom", __LINE__);
    }
    if (m_target.empty())
        mismatch("RFC 2821 Atom", __LINE__);
}

void rfc2821_quoted_string::parse(InputStream& stream) const
{
    if (stream.peek() != '"')
        mismatch("RFC 2821 Quoted-string", __LINE__);
    stream.get();
    rfc2821_quoted_string_content(m_target, m_limit).parse(stream);
    // The content stops at any byte that is neither qtext nor a backslash, so a CR or the end of
    // input before the closing quote mismatches here.
    if (stream.peek() != '"')
        mismatch("RFC 2821 Quoted-string", __LINE__);
    stream.get();
}

void rfc2821_quoted_string_content::parse(InputStream& stream) const
{
    m_target.clear();
    for (;;) {
        const int c = stream.peek();
        if (rfc2821_isqtext(c)) {
            stream.get();
            m_target.push_back(static_cast<char>(c));
        } else if (c == '\\') {
            quotedPair(stream, m_target);
        } else {
            return;
        }
        if (m_target.size() > m_limit)
            tooLong("RFC 2821 Quoted-string content", __LINE__);
    }
}

void rfc2821_domain::parse(InputStream& stream) const
{
    if (stream.peek() != '[') {
        rfc2821_domain_name(m_target, std::min<std::size_t>(m_limit, 255)).parse(stream);
        return;
    }
    stream.get();
    std::string tag;
    // tell() marks the byte after the bracket, so a failed IPv4 attempt (for example "[IPv6:::1]"
    // failing at "I") can be undone before the general form is tried.
    const std::int64_t start = stream.tell();
    try {
        ipv4_address_literal(m_target).parse(stream);
    } catch (const MatchFailed&) {
        stream.rewind(start);
        general_address_literal(tag, m_target, m_limit).parse(stream);
    }
    if (stream.peek() != ']')
        mismatch("RFC 2821 Domain", __LINE__);
    std::string literal;
    // The literal is reassembled with its brackets and tag: tag "IPv6" with content "::1" gives
    // "[IPv6:::1]". The +3 covers both brackets and the colon.
    literal.reserve(tag.size() + m_target.size() + 3);
    literal.push_back('[');
    if (!tag.empty()) {
        literal += tag;
        literal.push_back(':');
    }
    literal += m_target;
    literal.push_back(']');
    m_target.swap(literal);
    // The limit is checked on the bracketed form, so the brackets and the tag count toward it.
    if (m_target.size() > m_limit)
        tooLong("RFC 2821 Domain", __LINE__);
    stream.get();
}

void rfc2821_domain_name::parse(InputStream& stream) const
{
    rfc2821_ldh_string(m_target, m_limit).parse(stream);
    std::string label;
    while (stream.peek() == '.') {
        stream.get();
        m_target.push_back('.');
        // This check keeps the subtraction below from wrapping. Example with limit 5 and "abcd.e":
        // the dot brings the length to 5, the label gets room 0, and "e" exceeds it.
        if (m_target.size() > m_limit)
            tooLong("RFC 2821 domain-name", __LINE__);
        rfc2821_ldh_string(label, m_limit - m_target.size()).parse(stream);
        m_target += label;
    }
}

void rfc2821_ldh_string::parse(InputStream& stream) const
{
    m_target.clear();
    int c = stream.peek();
    if (!isAlnum(c) && c != '_')
        mismatch("RFC 2821 Ldh-str", __LINE__);
    for (;;) {
        stream.get();
        m_target.push_back(static_cast<char>(c));
        if (m_target.size() > m_limit)
            tooLong("RFC 2821 Ldh-str", __LINE__);
        c = stream.peek();
        if (!isAlnum(c) && c != '-' && c != '_')
            break;
    }
    // Trailing hyphens are given back. A run longer than the stream is sure
    // to keep is refused whatever the buffer held, so the outcome does not
    // depend on how the input arrived.
    const std::size_t kept = m_target.find_last_not_of('-') + 1;
    const std::size_t hyphens = m_target.size() - kept;
    if (hyphens == 0)
        return;
    if (hyphens > stream.rewindLimit())
        mismatch("RFC 2821 Ldh-str", __LINE__);
    m_target.resize(kept);
    stream.rewind(stream.tell() - static_cast<std::int64_t>(hyphens));
}

void ipv4_address_literal::parse(InputStream& stream) const
{
    m_target.clear();
    for (int group = 0; group < 4; ++group) {
        if (group != 0) {
            if (stream.peek() != '.')
                mismatch("IPv4 address literal", __LINE__);
            stream.get();
            m_target.push_back('.');
        }
        int digits = 0;
        for (int c; digits < 3 && isDigit(c = stream.peek()); ++digits) {
            stream.get();
            m_target.push_back(static_cast<char>(c));
        }
        if (digits == 0)
            mismatch("IPv4 address literal", __LINE__);
    }
}

void ipv6_address_literal::parse(InputStream& stream) const
{
    m_target.clear();
    bool doubleColon = false;
    bool afterDoubleColon = false;
    unsigned int groups = 0;
    if (stream.peek() == ':') {
        stream.get();
        if (stream.peek() != ':')
            mismatch("IPv6 address literal", __LINE__);
        stream.get();
        m_target += "::";
        doubleColon = afterDoubleColon = true;
    }
    std::string ipv4;
    for (unsigned int k = 1;; ++k) {
        // A colon after the eighth group would start a ninth.
        if (k > 8)
            mismatch("IPv6 address literal", __LINE__);
        if (doubleColon || k == 7) {
            const std::int64_t start = stream.tell();
            try {
                ipv4_address_literal(ipv4).parse(stream);
                m_target += ipv4;
                groups += 2;
                break;
            } catch (const MatchFailed&) {
                // Digits read by the failed attempt are given back: "::1" reads "1", finds no dot,
                // and rewinds so the 1 is parsed as hex.
                stream.rewind(start);
            }
        }
        int digits = 0;
        for (int c; digits < 4 && hexValue(c = stream.peek()) >= 0; ++digits) {
            stream.get();
            m_target.push_back(static_cast<char>(c));
        }
        if (digits == 0) {
            // An empty group is allowed only straight after "::", as in "1::"; "1:2:" mismatches
            // here.
            if (!afterDoubleColon)
                mismatch("IPv6 address literal", __LINE__);
            break;
        }
        ++groups;
        afterDoubleColon = false;
        if (stream.peek() != ':')
            break;
        stream.get();
        m_target.push_back(':');
        // Once one "::" has been taken, a second is not: its colon stays unread, the next group is
        // empty, and "1::2::3" mismatches.
        if (!doubleColon && stream.peek() == ':') {
            stream.get();
            m_target.push_back(':');
            doubleColon = afterDoubleColon = true;
        }
    }
    // The double colon stands for at least one group, wherever it is.
    const bool valid = !doubleColon ? groups == 8 : groups <= 7u;
    if (!valid)
        mismatch("IPv6 address literal", __LINE__);
}

void general_address_literal::parse(InputStream& stream) const
{
    m_content.clear();
    try {
        rfc2821_ldh_string(m_tag, m_limit).parse(stream);
    } catch (const SizeExceeded&) {
        // The tag's SizeExceeded is re-reported under this literal's name; a mismatch in the tag
        // passes through.
        tooLong("General address literal", __LINE__);
    }
    if (stream.peek() != ':')
        mismatch(":", __LINE__);
    stream.get();
    // The content gets what the tag left: a limit of 10 with tag "IPv6" leaves 6.
    const std::size_t limit = remaining(m_limit, m_tag.size());
    for (;;) {
        const int c = stream.peek();
        if (rfc2821_isdtext(c)) {
            stream.get();
            m_content.push_back(static_cast<char>(c));
        } else if (c == '\\') {
            quotedPair(stream, m_content);
        } else {
            break;
        }
        if (m_content.size() > limit)
            tooLong("General address literal", __LINE__);
    }
    if (m_content.empty())
        mismatch("General address literal", __LINE__);
}

void rfc3461_xtext::parse(InputStream& stream) const
{
    m_target.clear();
    for (;;) {
        const int c = stream.peek();
        if (c >= 33 && c <= 126 && c != '+' && c != '=') {
            stream.get();
            m_target.push_back(static_cast<char>(c));
        } else if (c == '+') {
            stream.get();
            // A "+" must be followed by exactly two hex digits, so "+2B" decodes to "+" and counts
            // as one byte toward the limit. A bad digit throws ParseFailed rather than
            // MatchFailed, so no alternative is tried.
            const int high = hexValue(stream.peek());
            if (high < 0)
                throw ParseFailed("invalid RFC 3461 hexchar", __FILE__, __LINE__);
            stream.get();
            const int low = hexValue(stream.peek());
            if (low < 0)
                throw ParseFailed("invalid RFC 3461 hexchar", __FILE__, __LINE__);
            stream.get();
            m_target.push_back(static_cast<char>(high * 16 + low));
        } else {
            break;
        }
        if (m_target.size() > m_limit)
            tooLong("RFC 3461 xtext", __LINE__);
    }
    if (m_target.empty())
        mismatch("RFC 3461 xtext", __LINE__);
}

void base64_string::parse(InputStream& stream) const
{
    sequence_of(m_target, "A-Za-z0-9+/", 0, m_limit).parse(stream);
    // Padding is taken only until the text reaches the limit, and any further "=" stays unread.
    // The number of "=" is not checked.
    while (stream.peek() == '=' && m_target.size() != m_limit) {
        stream.get();
        m_target.push_back('=');
    }
}

} // namespace input_shims
} // namespace io
} // namespace tamrix
