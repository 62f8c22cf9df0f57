/*
 * Percent-decodes a found link once, left to right, then passes the result to the web-link
 * extractor's own finish. For example, "a%2Fb" becomes "a/b".
 */
#include "liblinks/LinkInLinkExtractor.h"

#include "libbase/Ascii.h"

namespace tamrix {
namespace links {

namespace {

// Expects a character already accepted by isHexDigit; anything not a decimal digit or lowercase
// letter is treated as an uppercase letter.
int hexValueOf(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

} // namespace

LinkInLinkExtractor::LinkInLinkExtractor(const sdkbase::DynamicVariableContainer& variables,
                                         const base::Regex& mark, unsigned long before, unsigned long after,
                                         const base::Regex& link)
    : RegexLinkExtractor(svproto::URI_TYPE_WEB, variables, mark, before, after, link)
{
}

LinkInLinkExtractor::~LinkInLinkExtractor() = default;

std::string LinkInLinkExtractor::finish(const std::string& text) const
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two more characters after the "%": for "ab%4" nothing is decoded, and "%41" at the
        // very end still decodes.
        if (text[i] == '%' && i + 2 < text.size() &&
            base::ascii::isHexDigit(static_cast<unsigned char>(text[i + 1])) &&
            base::ascii::isHexDigit(static_cast<unsigned char>(text[i + 2]))) {
            decoded.push_back(static_cast<char>(hexValueOf(text[i + 1]) * 16 + hexValueOf(text[i + 2])));
            // Skips both hex digits, so the decoded byte is never examined again as the start of
            // an escape.
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return RegexLinkExtractor::finish(decoded);
}

} // namespace links
} // namespace tamrix
