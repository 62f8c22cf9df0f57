/*
 * Turns one HTML link attribute value into a normalized link. parse decodes percent escapes when
 * there are enough, then parseScheme finds where the host or address starts. The loop copies up to
 * the query, lower-casing the host and dropping blanks; trailing slashes are cut, relative links
 * are joined to m_base, and under SKIP_BROKEN isBroken drops links without a domain. setBase feeds
 * parse's result back as m_base, so a BASE value must be set before the links that depend on it
 * are parsed.
 */
#include "libconverter/HtmlLinkParser.h"

#include "libbase/Ascii.h"
#include "libbase/StringTools.h"
#include "libcodec/Codec.h"
#include "libcodec/InvalidCodecInput.h"
#include "libcodec/PercentDecoder.h"

#include <algorithm>

namespace tamrix {
namespace converter {

const std::string URL_DOMAIN = "([A-Za-z0-9-]+\\.)+";

namespace {

const std::string MAILTO_SCHEME = "mailto:";
// Room for a decoded value of a typical link.
constexpr std::size_t PERCENT_DECODE_SIZE_HINT = 128;

std::string decodedLinkValue(const std::string& value)
{
    // One "%" is not enough: "a%20b" stays as written, while "a%20%41" is decoded.
    if (static_cast<std::size_t>(std::count(value.begin(), value.end(), '%')) <
        HtmlLinkParser::MIN_PERCENT_TO_DECODE)
        return value;
    try {
        codec::PercentDecoder decoder;
        return codec::convert(decoder, value, PERCENT_DECODE_SIZE_HINT);
    } catch (const codec::InvalidCodecInput&) {
        // A value the decoder rejects is used raw rather than dropped.
        return value;
    }
}

bool isLinkBlank(unsigned char c)
{
    // Limited to ASCII, so bytes above 0x7F are never treated as blanks.
    return c < 0x80 && base::ascii::isSpace(c);
}

} // namespace

HtmlLinkParser::HtmlLinkParser(const std::string& tldPattern, HtmlLinkParserFlags flags)
    : m_domain(URL_DOMAIN + "(" + tldPattern + ")(?![-A-Za-z0-9@])", base::REGEX_CASELESS), m_flags(flags)
{
}

std::string HtmlLinkParser::parse(const std::string& value, bool& mailto) const
{
    mailto = false;
    if (value.empty())
        return std::string();
    if (m_flags.isSet(SKIP_ANCHORS) && value[0] == '#')
        return std::string();
    const std::string text = decodedLinkValue(value);

    bool relative = false;
    const std::size_t start = parseScheme(text, mailto, relative);
    std::string link;
    // Host text is lower-cased until the first "/"; relative links keep their case, since they
    // become a path under the base.
    bool lowerCase = !relative;
    bool stopAtBlank = mailto;
    for (std::size_t i = start; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '?')
            break;
        // A space inside the host is dropped, but once a "/" was seen, or in a mailto address, it
        // ends the link.
        if (c == ' ') {
            if (stopAtBlank)
                break;
            continue;
        }
        if (isLinkBlank(c))
            continue;
        if (c == '/') {
            link += '/';
            lowerCase = false;
            stopAtBlank = true;
            continue;
        }
        link += lowerCase ? base::ascii::toLower(static_cast<char>(c)) : static_cast<char>(c);
    }
    if (link.empty())
        return std::string();
    const std::size_t last = link.find_last_not_of('/');
    link.erase(last == std::string::npos ? 0 : last + 1);
    if (link.empty())
        return std::string();

    const bool rebased = m_flags.isSet(REBASE_RELATIVE) && relative;
    // A rebased link carries the base's domain, so it is exempt from the SKIP_BROKEN check below.
    if (rebased)
        link = rebase(link);
    // Before the domain search, whose cost grows with the link's length.
    if (link.size() > MAX_LINK_LENGTH)
        return std::string();
    if (!rebased && m_flags.isSet(SKIP_BROKEN) && isBroken(link))
        return std::string();
    return link;
}

void HtmlLinkParser::setBase(const std::string& value)
{
    bool mailto = false;
    // With a base already set and REBASE_RELATIVE, a relative BASE value is joined to the earlier
    // base.
    const std::string link = parse(value, mailto);
    if (!mailto && !link.empty())
        m_base = link;
}

std::size_t HtmlLinkParser::parseScheme(const std::string& text, bool& mailto, bool& relative) const
{
    std::size_t position = 0;
    // A "mailto:" found anywhere in the text, in any case, marks a mailto address that starts
    // after its first occurrence.
    const std::string::const_iterator found = base::findNoCase(text, MAILTO_SCHEME);
    if (found != text.end()) {
        mailto = true;
        relative = false;
        position = static_cast<std::size_t>(found - text.begin()) + MAILTO_SCHEME.size();
    } else {
        mailto = false;
        // Without a scheme, a link counts as relative only once a base is known.
        const std::size_t separator = text.size() >= 3 ? text.find("://") : std::string::npos;
        if (separator != std::string::npos) {
            relative = false;
            position = separator + 3;
        } else {
            relative = !m_base.empty();
            position = 0;
        }
    }
    while (position < text.size() &&
           (isLinkBlank(static_cast<unsigned char>(text[position])) || text[position] == '/'))
        ++position;
    return position;
}

std::string HtmlLinkParser::rebase(const std::string& link) const
{
    // Example: base "site.org" and link "img/a.png" give "site.org/img/a.png".
    return m_base + "/" + link;
}

bool HtmlLinkParser::isBroken(const std::string& link) const
{
    try {
        if (m_domain.match(link))
            return false;
    } catch (const base::RegexFailed&) {
        // A search the regex library gave up on found no domain.
    }
    // Without a domain, only a link starting with "#" counts as not broken; an empty link counts
    // as broken.
    return link.empty() || link[0] != '#';
}

} // namespace converter
} // namespace tamrix
