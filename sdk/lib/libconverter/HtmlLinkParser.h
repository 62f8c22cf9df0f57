// The normal form of a link written in an HTML attribute ("href", "src",
// the "href" of BASE): no scheme, the host lower-cased and without blanks,
// no query, no trailing slashes, relative links joined to the page's base
// URL, links without a domain name dropped, and a flag for "mailto:"
// addresses. Given an attribute value; produces the link text, empty when
// the value gives no link. Values with two or more "%" are percent-decoded
// first (the raw value when that fails). Nothing fails outward: a domain
// search that hits the regex library's limits counts as no domain. A link
// longer than MAX_LINK_LENGTH gives no link.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/Regex.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace converter {

enum HtmlLinkParserFlag {
    // A value beginning with "#" gives no link.
    SKIP_ANCHORS = 0,
    // A link that is not rebased and names no domain gives no link.
    SKIP_BROKEN = 1,
    // A relative link becomes base URL, "/", link.
    REBASE_RELATIVE = 2,
};

typedef base::BitFlags<HtmlLinkParserFlag, 32> HtmlLinkParserFlags;

// "([A-Za-z0-9-]+\.)+": the labels before the top-level domain.
extern const std::string URL_DOMAIN;

class HtmlLinkParser {
public:
    static constexpr std::size_t MAX_LINK_LENGTH = 255;
    // Values with at least this many "%" are decoded first.
    static constexpr std::size_t MIN_PERCENT_TO_DECODE = 2;

    // tldPattern: the regex of a top-level domain (DYNAMIC_LINKS_TLD_REGEX);
    // a pattern that does not compile throws base::InvalidRegexPattern.
    HtmlLinkParser(const std::string& tldPattern, HtmlLinkParserFlags flags);

    // The link text of the value, or empty; mailto tells a "mailto:" link.
    std::string parse(const std::string& value, bool& mailto) const;
    // Takes the value's link as base URL unless it is empty or a mailto link.
    void setBase(const std::string& value);
    const std::string& base() const { return m_base; }

    // Where the host or address begins, after the scheme and any blanks and
    // slashes.
    std::size_t parseScheme(const std::string& text, bool& mailto, bool& relative) const;
    std::string rebase(const std::string& link) const;
    // No domain name in the link (and not an anchor).
    bool isBroken(const std::string& link) const;

private:
    std::string m_base;
    base::Regex m_domain;
    HtmlLinkParserFlags m_flags;
};

} // namespace converter
} // namespace tamrix
