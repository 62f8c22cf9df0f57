// The ordered list of link extractors that every scan runs over its texts:
// the telephone-number extractors for UTF-8, KOI8-R and Windows-1251, the
// built-in web-link and e-mail extractors, and one extractor per downloaded
// link pattern, in store order. The order matters: a text keeps the type of
// the first extractor that found it. Built once per revision of the link
// store (revision() keeps the store's revision of that moment), immutable
// and shared read-only by concurrent scans, each with its own link set.
//
// Construction fails with base::UndefinedVariable for a tuning variable
// without value or default, and with base::InvalidRegexPattern when
// DYNAMIC_LINKS_TLD_REGEX breaks a built-in regex; a downloaded pattern that
// fails to build (a regex that does not compile, say) is left out and the
// following ones are still built. A pattern left out because a transform's
// replacement names a group its regex lacks or holds an invalid escape is
// also listed in refusedPatterns(), for the owner to log once per set.
// search does not fail on any text: an extractor whose match fails
// (base::RegexFailed: it reaches a regex library limit, or a downloaded
// pattern cannot be carried out on the text) ends its search of that
// buffer, keeping the links it found, and the later extractors still run,
// so neither a crafted text nor a bad downloaded pattern can cost the part
// its links or end the scan. A failed assertion passes through.
#pragma once

#include "libbase/SharedPtr.h"
#include "liblinks/LinkTextLess.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace sdkbase {
class DynamicVariableContainer;
} // namespace sdkbase

namespace links {

class LinkExtractor;
class LinkStore;

// The pattern pieces of the built-in extractors; the top-level-domain
// pattern (DYNAMIC_LINKS_TLD_REGEX) goes between a prefix and its suffix.
extern const std::string DEFAULT_URL_MARK;
extern const std::string DEFAULT_URL_DOMAIN;
extern const std::string DEFAULT_URL_SUFFIX;
extern const std::string DEFAULT_EMAIL_MARK;
extern const std::string DEFAULT_EMAIL_PREFIX;
extern const std::string DEFAULT_EMAIL_SUFFIX;

class LinkExtractorSet {
public:
    // The windows of the built-in extractors around their marks.
    static constexpr unsigned long URL_WINDOW_BEFORE = 50;
    static constexpr unsigned long URL_WINDOW_AFTER = 150;
    static constexpr unsigned long EMAIL_WINDOW_BEFORE = 50;
    static constexpr unsigned long EMAIL_WINDOW_AFTER = 50;

    LinkExtractorSet(const LinkStore& store, const sdkbase::DynamicVariableContainer& variables);
    ~LinkExtractorSet();
    LinkExtractorSet(const LinkExtractorSet&) = delete;
    LinkExtractorSet& operator=(const LinkExtractorSet&) = delete;

    // The texts of a refused pattern and its replacement are cut to this
    // length in refusedPatterns(): both come from outside, up to 8192
    // bytes each.
    static constexpr std::size_t MAX_REFUSED_TEXT = 200;

    // Every extractor over the same buffer and set, in list order; throws
    // only for memory and for a fault of the program.
    void search(const void* data, unsigned long size, LinkSet& links) const;

    // One line for each downloaded pattern refused for a bad replacement:
    // its link regex, the replacement and what is wrong with it.
    const std::vector<std::string>& refusedPatterns() const { return m_refusedPatterns; }

    std::uint32_t revision() const { return m_revision; }
    const std::vector<base::SharedPtr<LinkExtractor>>& extractors() const { return m_extractors; }

private:
    void addNumberExtractors(const sdkbase::DynamicVariableContainer& variables);
    void addDefaultUrlExtractor(const sdkbase::DynamicVariableContainer& variables, const std::string& tld);
    void addDefaultEmailExtractor(const sdkbase::DynamicVariableContainer& variables, const std::string& tld);
    void addDynamicExtractors(const LinkStore& store, const sdkbase::DynamicVariableContainer& variables);

    const std::uint32_t m_revision;
    std::vector<base::SharedPtr<LinkExtractor>> m_extractors;
    std::vector<std::string> m_refusedPatterns;
};

} // namespace links
} // namespace tamrix
