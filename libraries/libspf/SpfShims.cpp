/*
 * Implements the SPF record and macro-string grammars as input shims that read an io::InputStream
 * through peek and get, backtracking with tell and rewind. spf_record checks the version tag and
 * hands the rest to terms. For each term, terms tries directive first and, on MatchFailed, rewinds
 * and tries modifier; directive reads a qualifier, then mechanism dispatches on the lower-cased
 * keyword to one args_* shim. MatchFailed means "not this alternative" and lets the caller try
 * another; ParseFailed ends the whole parse. domain_spec and explain_string collect macros through
 * macro_expand and macro_literal into a local MacroMap.
 */
#include "libspf/SpfShims.h"

#include "libbase/Ascii.h"
#include "libbase/Convert.h"
#include "libbase/StringTools.h"
#include "libdebug/Exception.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MailInputShims.h"

#include <algorithm>
#include <cstdint>

namespace tamrix {
namespace spf {
namespace shims {

// The one shared whitespace instance; terms repeats it as the term separator and explain_string
// accepts it as text.
const whitespace ws;

namespace {

namespace ascii = base::ascii;
using io::MatchFailed;
using io::ParseFailed;

// What may follow the first letters and digits of an unknown modifier's
// name.
bool isNameExtension(int c)
{
    return c == '-' || c == '_' || c == '.';
}

// The macro delimiter characters; any given in a macro replace its default "." entirely.
bool isDelimiter(int c)
{
    return c == '.' || c == '-' || c == '+' || c == ',' || c == '/' || c == '_' || c == '=';
}

// The argument text: everything up to the next blank, at least one
// character (MatchFailed "Sequence" otherwise).
void readArgument(io::InputStream& stream, std::string& target)
{
    // Only a blank stops the argument; a tab or other control character is taken into it.
    io::input_shims::sequence_not_of(target, " ", 1, MAX_TEXT_LENGTH).parse(stream);
}

void readDigits(io::InputStream& stream, std::string& target)
{
    // At least one digit is required, so a "/" with no digits after it fails here.
    io::input_shims::sequence_of(target, "0-9", 1, MAX_TEXT_LENGTH).parse(stream);
}

bool isAll(const Term& term)
{
    return term.type == TERM_DIRECTIVE && term.directive.mechanism == MECHANISM_ALL;
}

bool isExpModifier(const Term& term)
{
    return term.type == TERM_MODIFIER && term.modifier.type == MODIFIER_EXP;
}

bool isRedirectModifier(const Term& term)
{
    return term.type == TERM_MODIFIER && term.modifier.type == MODIFIER_REDIRECT;
}

// The trailing "/digits" of text, removed into prefix; "//digits" when
// dual is set. False, and nothing changed, when the text does not end so.
bool splitLength(std::string& text, std::string& prefix, bool dual)
{
    // Worked example: "example.com/24//64" with dual set gives prefix "64" and text
    // "example.com/24"; a second call without dual then gives "24" and "example.com".
    const std::size_t last = text.find_last_not_of("0123456789");
    // All digits (npos), no digits at the end ("host") or no "/" just before them ("a5") all leave
    // the text alone.
    if (last == std::string::npos || last + 1 == text.size() || text[last] != '/')
        return false;
    if (dual && (last == 0 || text[last - 1] != '/'))
        return false;
    prefix = text.substr(last + 1);
    text.erase(dual ? last - 1 : last);
    return true;
}

} // namespace

void spf_record::parse(io::InputStream& stream) const
{
    // A text not starting with the version tag is refused with ParseFailed, not MatchFailed, so no
    // caller retries it as something else.
    m_target.clear();
    try {
        io::input_shims::caseliteral("v=spf1").parse(stream);
    } catch (const MatchFailed&) {
        throw ParseFailed("spf_record", __FILE__, __LINE__);
    }
    terms(m_target).parse(stream);
    // Trailing white space is allowed, but any leftover term that terms could not read makes the
    // whole record fail.
    io::input_shims::skip_ws.parse(stream);
    if (stream.peek() != -1)
        throw ParseFailed("spf_record", __FILE__, __LINE__);
}

void terms::parse(io::InputStream& stream) const
{
    m_target.clear();
    // Set by modifier when it read and dropped an unknown modifier, and reset after each term.
    bool unknownModifier = false;
    const io::input_shims::repeat separator(ws);
    for (;;) {
        // The list goes on only while a white-space character follows; anything else ends it, and
        // spf_record judges what is left.
        const int next = stream.peek();
        if (next == -1 || !ascii::isSpace(next))
            break;
        // Both alternatives start from here, separator included, so when both fail the blanks go
        // back for spf_record's skip_ws.
        const std::int64_t start = stream.tell();
        Term term;
        try {
            separator.parse(stream);
            // A ParseFailed from inside the directive (for example "include" without ":") is not
            // caught and ends the whole parse; only MatchFailed falls back to modifier.
            directive(term.directive).parse(stream);
            term.type = TERM_DIRECTIVE;
        } catch (const MatchFailed&) {
            stream.rewind(start);
            try {
                separator.parse(stream);
                modifier(term.modifier, unknownModifier).parse(stream);
                term.type = TERM_MODIFIER;
            } catch (const MatchFailed&) {
                stream.rewind(start);
                break;
            }
        }
        // Unknown modifiers are checked for syntax only and never kept.
        if (!unknownModifier)
            m_target.push_back(term);
        unknownModifier = false;
    }

    // Counted after unknown modifiers were dropped, so only real redirect and exp terms count.
    if (std::count_if(m_target.begin(), m_target.end(), isRedirectModifier) > 1 ||
        std::count_if(m_target.begin(), m_target.end(), isExpModifier) > 1)
        throw ParseFailed("term - multiple modifiers", __FILE__, __LINE__);

    const auto exp = std::find_if(m_target.begin(), m_target.end(), isExpModifier);
    // Moving exp to the front keeps it from the cut below: "-all exp=e" becomes [exp, all], and
    // both survive.
    if (exp != m_target.end())
        m_target.splice(m_target.begin(), m_target, exp);

    // A redirect applies only when no directive matched, and "all" always
    // matches: whatever follows the first "all" can never count.
    const auto all = std::find_if(m_target.begin(), m_target.end(), isAll);
    if (all != m_target.end())
        m_target.erase(std::next(all), m_target.end());
}

void directive::parse(io::InputStream& stream) const
{
    // At end of input the directive fails softly, so trailing blanks before the end lead both
    // alternatives to fail and the loop to stop.
    switch (stream.peek()) {
    case -1:
        throw MatchFailed("directive", __FILE__, __LINE__);
    case '+':
        m_target.qualifier = QUALIFIER_PASS;
        stream.get();
        break;
    case '-':
        m_target.qualifier = QUALIFIER_FAIL;
        stream.get();
        break;
    case '~':
        m_target.qualifier = QUALIFIER_SOFTFAIL;
        stream.get();
        break;
    case '?':
        m_target.qualifier = QUALIFIER_NEUTRAL;
        stream.get();
        break;
    // No qualifier character means pass, and nothing is consumed.
    default:
        m_target.qualifier = QUALIFIER_PASS;
        break;
    }
    mechanism(m_target).parse(stream);
}

void mechanism::parse(io::InputStream& stream) const
{
    // Reached after a lone qualifier at the end of the text ("v=spf1 -"), which no modifier could
    // take either.
    if (stream.peek() == -1)
        throw ParseFailed("Premature EOF", __FILE__, __LINE__);
    std::string name;
    keyword(name).parse(stream);
    // A mechanism name never goes on with these: the term is a modifier
    // whose name starts like a mechanism ("a-b=c").
    if (isNameExtension(stream.peek()))
        throw MatchFailed("mechanism", __FILE__, __LINE__);

    // The keyword is already lower-cased, so "ALL" and "Include" match too; an empty keyword
    // matches no name.
    if (name == "all") {
        m_target.mechanism = MECHANISM_ALL;
    } else if (name == "include") {
        m_target.mechanism = MECHANISM_INCLUDE;
        args_include_exists(m_target).parse(stream);
    } else if (name == "a") {
        m_target.mechanism = MECHANISM_A;
        args_a_mx(m_target).parse(stream);
    } else if (name == "mx") {
        m_target.mechanism = MECHANISM_MX;
        args_a_mx(m_target).parse(stream);
    } else if (name == "ptr") {
        m_target.mechanism = MECHANISM_PTR;
        args_ptr(m_target).parse(stream);
    } else if (name == "ip4") {
        m_target.mechanism = MECHANISM_IP4;
        args_ip4(m_target).parse(stream);
    } else if (name == "ip6") {
        m_target.mechanism = MECHANISM_IP6;
        args_ip6(m_target).parse(stream);
    } else if (name == "exists") {
        m_target.mechanism = MECHANISM_EXISTS;
        args_include_exists(m_target).parse(stream);
    } else {
        throw MatchFailed("mechanism", __FILE__, __LINE__);
    }
}

// The argument is stored as written; its macros are not checked here.
void args_include_exists::parse(io::InputStream& stream) const
{
    if (stream.peek() == -1)
        throw ParseFailed("Premature EOF", __FILE__, __LINE__);
    // A missing ":" or empty argument becomes ParseFailed, so "include" alone is not retried as a
    // modifier.
    try {
        io::input_shims::literal(":").parse(stream);
        readArgument(stream, m_target.argument);
    } catch (const MatchFailed&) {
        throw ParseFailed("args_include_exists", __FILE__, __LINE__);
    }
}

void args_a_mx::parse(io::InputStream& stream) const
{
    const int next = stream.peek();
    // Forms without a domain: "/24", "//64" and "/24//64".
    if (next == '/') {
        stream.get();
        if (stream.peek() == '/') {
            stream.get();
            readDigits(stream, m_target.prefix6);
            return;
        }
        readDigits(stream, m_target.prefix);
        // A single "/" after the IPv4 length that is not followed by another is put back, and so
        // is end of input.
        const std::int64_t afterPrefix = stream.tell();
        if (stream.get() == '/' && stream.peek() == '/') {
            stream.get();
            readDigits(stream, m_target.prefix6);
            return;
        }
        stream.rewind(afterPrefix);
        return;
    }
    // No argument at all: argument, prefix and prefix6 stay as they were.
    if (next != ':')
        return;
    stream.get();
    std::string text;
    // readArgument stops only at a blank, so the whole "spec/24//64" arrives in one piece, and
    // splitLength takes the lengths off its end.
    readArgument(stream, text);
    // The domain-spec may hold "/" itself; only digits after the last one
    // make a length.
    std::string name = text;
    std::string prefix;
    std::string prefix6;
    const bool dual = splitLength(name, prefix6, true);
    const bool single = splitLength(name, prefix, false);
    const std::string trimmed = base::trim(name, base::WHITESPACE);
    // When nothing but a length is left, the whole text stays the argument and no length is set:
    // "a:/24" keeps argument "/24" and no prefix.
    if ((dual || single) && !trimmed.empty()) {
        m_target.argument = trimmed;
        m_target.prefix = prefix;
        m_target.prefix6 = prefix6;
    } else {
        m_target.argument = text;
    }
}

void args_ptr::parse(io::InputStream& stream) const
{
    // Without ":" the argument stays empty.
    if (stream.peek() != ':')
        return;
    stream.get();
    readArgument(stream, m_target.argument);
}

void args_ip4::parse(io::InputStream& stream) const
{
    if (stream.peek() == -1)
        throw ParseFailed("Premature EOF", __FILE__, __LINE__);
    try {
        io::input_shims::literal(":").parse(stream);
        io::input_shims::ipv4_address_literal(m_target.argument).parse(stream);
        // With no "/" the full host length "32" is stored.
        if (stream.peek() != '/') {
            m_target.prefix = "32";
            return;
        }
        stream.get();
        // "/" must be followed by digits; otherwise readDigits' MatchFailed becomes ParseFailed
        // below.
        readDigits(stream, m_target.prefix);
    } catch (const MatchFailed&) {
        throw ParseFailed("args_ip4", __FILE__, __LINE__);
    }
}

void args_ip6::parse(io::InputStream& stream) const
{
    if (stream.peek() == -1)
        throw ParseFailed("Premature EOF", __FILE__, __LINE__);
    try {
        io::input_shims::literal(":").parse(stream);
        io::input_shims::ipv6_address_literal(m_target.argument).parse(stream);
        // With no "/" the full host length "128" is stored.
        if (stream.peek() != '/') {
            m_target.prefix = "128";
            return;
        }
        stream.get();
        readDigits(stream, m_target.prefix);
    } catch (const MatchFailed&) {
        throw ParseFailed("args_ip6", __FILE__, __LINE__);
    }
}

void modifier::parse(io::InputStream& stream) const
{
    // At end of input this alternative fails softly too, so terms ends the list.
    if (stream.peek() == -1)
        throw MatchFailed("modifier", __FILE__, __LINE__);
    std::string name;
    keyword(name).parse(stream);
    bool extended = false;
    // The extension loop runs only for a name that starts with a letter or digit; "extended" marks
    // names like "redirect.x" or "exp-1", which count as unknown, not as redirect or exp.
    if (!name.empty()) {
        for (int c = stream.peek(); ascii::isAlnum(c) || isNameExtension(c); c = stream.peek()) {
            name.push_back(ascii::toLower(static_cast<char>(stream.get())));
            extended = true;
        }
    }
    if (!extended && name == "redirect") {
        m_target.type = MODIFIER_REDIRECT;
        args_redirect_exp(m_target).parse(stream);
        return;
    }
    if (!extended && name == "exp") {
        m_target.type = MODIFIER_EXP;
        args_redirect_exp(m_target).parse(stream);
        return;
    }
    // Any other name needs "=". readArgument reads from the "=" itself, since it is not a blank,
    // so "x=" with an empty value still meets the one-character minimum; the text is then dropped.
    if (stream.peek() != '=')
        throw ParseFailed("mechanism", __FILE__, __LINE__);
    std::string value;
    readArgument(stream, value);
    // Tells terms to drop this term; the target Modifier is left untouched.
    m_unknownModifier = true;
}

void args_redirect_exp::parse(io::InputStream& stream) const
{
    const int next = stream.peek();
    if (next == -1)
        throw ParseFailed("Premature EOF", __FILE__, __LINE__);
    // The redirect and exp names must be directly followed by "=".
    if (next != '=')
        throw ParseFailed("args_redirect_exp", __FILE__, __LINE__);
    stream.get();
    // An empty value makes readArgument throw MatchFailed, which terms answers by ending the list
    // at this term.
    readArgument(stream, m_target.value);
}

void keyword::parse(io::InputStream& stream) const
{
    // May read nothing; each caller decides what an empty name means.
    m_target.clear();
    while (ascii::isAlnum(stream.peek()))
        m_target.push_back(ascii::toLower(static_cast<char>(stream.get())));
}

void whitespace::parse(io::InputStream& stream) const
{
    // Reads exactly one character; terms wraps it in repeat to take runs of white space.
    if (!ascii::isSpace(stream.peek()))
        throw MatchFailed("whitespace", __FILE__, __LINE__);
    stream.get();
}

void domain_spec::parse(io::InputStream& stream) const
{
    // Macros go to a local map first, so the target is swapped in only after the whole text has
    // been read.
    MacroMap macros;
    const macro_expand expand(macros, false);
    const macro_literal literal;
    // The macro is tried first; a "%" that starts no valid macro throws ParseFailed there instead
    // of being retried as a literal, which refuses "%" anyway.
    const io::input_shims::alternate item(expand, literal);
    io::input_shims::kleene(item).parse(stream);
    const domain_end end;
    io::input_shims::optional(end).parse(stream);
    // The whole text must be consumed; a blank or control character left over fails with
    // "domain_spec".
    if (stream.peek() != -1)
        throw ParseFailed("domain_spec", __FILE__, __LINE__);
    m_target.swap(macros);
}

void explain_string::parse(io::InputStream& stream) const
{
    MacroMap macros;
    // True allows the c, r and t letters that domain_spec refuses.
    const macro_expand expand(macros, true);
    const macro_literal literal;
    const io::input_shims::alternate text(literal, ws);
    const io::input_shims::alternate item(expand, text);
    // Stops quietly at the first character that is neither visible nor white space, and does not
    // check that the stream is at its end.
    io::input_shims::kleene(item).parse(stream);
    m_target.swap(macros);
}

void macro_expand::parse(io::InputStream& stream) const
{
    if (stream.peek() != '%')
        throw MatchFailed("macro_expand", __FILE__, __LINE__);
    // Every character consumed is also appended to text, so the map key is the macro as written,
    // for example "%{L-}".
    std::string text(1, static_cast<char>(stream.get()));
    Macro macro;
    const int next = stream.peek();
    if (next == '{') {
        text.push_back(static_cast<char>(stream.get()));
        const int letter = stream.peek();
        // The letter is matched in lower case, but its raw case sets urlEscape below: "%{L}" is
        // the local part, URL-escaped.
        switch (ascii::toLower(static_cast<char>(letter))) {
        case 's':
            macro.type = MACRO_SENDER;
            break;
        case 'l':
            macro.type = MACRO_LOCALPART;
            break;
        case 'o':
            macro.type = MACRO_SENDER_DOMAIN;
            break;
        case 'd':
            macro.type = MACRO_DOMAIN;
            break;
        case 'i':
            macro.type = MACRO_IP;
            break;
        case 'p':
            macro.type = MACRO_VALIDATED_DOMAIN;
            break;
        case 'v':
            macro.type = MACRO_IP_VERSION;
            break;
        case 'h':
            macro.type = MACRO_HELO;
            break;
        case 'c':
            macro.type = MACRO_CLIENT_IP;
            break;
        case 'r':
            macro.type = MACRO_RECEIVER;
            break;
        case 't':
            macro.type = MACRO_TIMESTAMP;
            break;
        default:
            throw ParseFailed("macro_expand", __FILE__, __LINE__);
        }
        macro.urlEscape = letter >= 'A' && letter <= 'Z';
        // In a domain-spec the letters c, r and t are refused.
        if (!m_explanation &&
            (macro.type == MACRO_CLIENT_IP || macro.type == MACRO_RECEIVER || macro.type == MACRO_TIMESTAMP))
            throw ParseFailed("macro_letter", __FILE__, __LINE__);
        text.push_back(static_cast<char>(stream.get()));

        int c = stream.peek();
        // An "r" with no digits also enters here; the digit loop is then skipped.
        if (ascii::isDigit(c) || c == 'r' || c == 'R') {
            std::string digits;
            for (; ascii::isDigit(c); c = stream.peek()) {
                digits.push_back(static_cast<char>(stream.get()));
                // The digit run is bounded by MAX_TEXT_LENGTH before it is converted.
                if (digits.size() > MAX_TEXT_LENGTH)
                    throw ParseFailed("macro_expand", __FILE__, __LINE__);
            }
            text += digits;
            if (!digits.empty()) {
                try {
                    // Any debug::Exception from the conversion becomes ParseFailed. "%{d0}" stores
                    // 0, which keeps all parts.
                    macro.transformers.digits = base::strtoi<std::uint32_t>(digits, 10);
                } catch (const debug::Exception&) {
                    throw ParseFailed("macro_expand", __FILE__, __LINE__);
                }
            }
            if (c == 'r' || c == 'R') {
                macro.transformers.reverse = true;
                text.push_back(static_cast<char>(stream.get()));
            }
        }
        if (isDelimiter(stream.peek())) {
            // Given delimiters replace the default: "%{d-}" splits only at "-".
            macro.delimiters.clear();
            while (isDelimiter(stream.peek())) {
                const char delimiter = static_cast<char>(stream.get());
                macro.delimiters.push_back(delimiter);
                text.push_back(delimiter);
            }
        }
        if (stream.peek() != '}')
            throw ParseFailed("macro_expand - missing '}'", __FILE__, __LINE__);
        text.push_back(static_cast<char>(stream.get()));
    } else {
        // The short forms take exactly one character after "%"; anything else, end of input
        // included, fails.
        switch (next) {
        case '%':
            macro.type = MACRO_PERCENT;
            break;
        case '_':
            macro.type = MACRO_SPACE;
            break;
        case '-':
            macro.type = MACRO_URL_SPACE;
            break;
        default:
            throw ParseFailed("macro_expand", __FILE__, __LINE__);
        }
        text.push_back(static_cast<char>(stream.get()));
    }
    // emplace keeps the first entry for a repeated text; identical text parses to an identical
    // macro.
    m_target.emplace(text, macro);
}

void macro_literal::parse(io::InputStream& stream) const
{
    const int c = stream.peek();
    // Only 0x21 to 0x7E are visible; end of input (-1) falls below that range and is refused too.
    if (c < 0x21 || c > 0x7E || c == '%')
        throw MatchFailed("macro_literal", __FILE__, __LINE__);
    stream.get();
}

void domain_end::parse(io::InputStream& stream) const
{
    // Soft failure, so an enclosing optional can skip a missing domain end.
    if (stream.peek() != '.')
        throw MatchFailed("domain_end", __FILE__, __LINE__);
    stream.get();
    toplabel().parse(stream);
    if (stream.peek() == '.')
        stream.get();
}

void toplabel::parse(io::InputStream& stream) const
{
    const std::int64_t start = stream.tell();
    bool letter = false;
    // First try: a run of letters and digits holding at least one letter, such as "com" or "a1".
    // "ab-cd" succeeds here after "ab" and leaves "-cd" in the stream.
    for (int c = stream.peek(); ascii::isAlnum(c); c = stream.peek()) {
        letter = letter || ascii::isAlpha(c);
        stream.get();
    }
    if (letter)
        return;
    // An all-digit run is not a label by itself, so the stream goes back to try the hyphenated
    // form.
    stream.rewind(start);

    bool digitsBefore = false;
    for (; ascii::isAlnum(stream.peek()); stream.get())
        digitsBefore = true;
    if (!digitsBefore)
        throw ParseFailed("toplabel - empty string", __FILE__, __LINE__);
    // "123" fails here: digits alone need a "-" and more after them.
    if (stream.peek() != '-')
        throw ParseFailed("toplabel - missing '-'", __FILE__, __LINE__);
    int last = 0;
    for (int c = stream.peek(); ascii::isAlnum(c) || c == '-'; c = stream.peek())
        last = stream.get();
    // "12-ab" passes; "12-" fails because its last character is "-".
    if (last == '-')
        throw ParseFailed("toplabel - no value after '-'", __FILE__, __LINE__);
}

} // namespace shims
} // namespace spf
} // namespace tamrix
