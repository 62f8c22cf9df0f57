// The extractor of a downloaded pattern that catches a link hidden inside
// another one (a redirector's parameter, say): a web-link regex extractor
// whose finish first percent-decodes the found text in one pass. A "%" not
// followed by two hexadecimal digits stays as it is, and what a decoding
// produced is not decoded again, so nothing here fails on malformed input.
#pragma once

#include "liblinks/RegexLinkExtractor.h"

namespace tamrix {
namespace links {

class LinkInLinkExtractor : public RegexLinkExtractor {
public:
    LinkInLinkExtractor(const sdkbase::DynamicVariableContainer& variables, const base::Regex& mark,
                        unsigned long before, unsigned long after, const base::Regex& link);
    ~LinkInLinkExtractor() override;

    std::string finish(const std::string& text) const override;
};

} // namespace links
} // namespace tamrix
