// A link extractor driven by two regular expressions: a cheap mark searched
// through the whole buffer, and the link expression tried only in a window
// around each mark (windowBefore bytes before the mark's first byte to
// windowAfter bytes after it), taking only a link that covers the mark's
// first byte. So the link expression's cost does not grow with the buffer,
// each mark yields at most one link, and a link never reaches past its
// window's end (the subject ends there). A found link is rewritten by the
// cleanups in order (each a global replacement) and then by finish()
// (lower-cased before its first "/").
//
// search fails with base::RegexFailed when a match reaches the regex
// library's limits (a crafted text can do that to a downloaded pattern);
// the links inserted before it stay in the set.
#pragma once

#include "libbase/Regex.h"
#include "liblinks/LinkExtractor.h"

#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace links {

class RegexLinkExtractor : public LinkExtractor {
public:
    RegexLinkExtractor(svproto::UriType type, const sdkbase::DynamicVariableContainer& variables,
                       const base::Regex& mark, unsigned long before, unsigned long after,
                       const base::Regex& link);
    ~RegexLinkExtractor() override;

    // Only while the extractor is being built. A replacement that names a
    // group the regex lacks, or holds an invalid escape, throws
    // base::InvalidSubstitutionPattern here, so that it never fails a
    // search.
    void addCleanup(const base::Regex& regex, const std::string& replacement);

    void search(const void* data, unsigned long size, LinkSet& links) const override;
    // The last normalisation of a found link: every byte before the first
    // "/" lower-cased (ASCII letters only), the rest as it is.
    virtual std::string finish(const std::string& text) const;

private:
    const base::Regex m_mark;
    const base::Regex m_link;
    const unsigned long m_windowBefore;
    const unsigned long m_windowAfter;
    std::vector<std::pair<base::Regex, std::string>> m_cleanups;
};

} // namespace links
} // namespace tamrix
