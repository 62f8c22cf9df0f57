/*
 * Builds the ordered extractor list from the tuning variables and the downloaded patterns, then
 * runs each extractor over a buffer in that order. Construction fixes both the list and the list
 * of refused patterns. Each downloaded pattern is tried on its own, so a pattern that fails to
 * build affects no other.
 */
#include "liblinks/LinkExtractorSet.h"

#include "libbase/Regex.h"
#include "liblinks/LinkInLinkExtractor.h"
#include "liblinks/LinkStore.h"
#include "liblinks/NumberLinkExtractor.h"
#include "liblinks/RegexLinkExtractor.h"
#include "libsdkbase/DynamicVariables.h"

namespace tamrix {
namespace links {

// Each pattern piece is a regex; DEFAULT_URL_MARK finds a dot and a likely top-level domain (2 to
// 7 letters, 1 to 3 digits or an "xn--" label) not followed by a host character, to place the
// window.
const std::string DEFAULT_URL_MARK = "\\.([A-Za-z]{2,7}|[0-9]{1,3}|xn--[A-Za-z0-9]+)(?![-A-Za-z0-9@])";
// The lookbehind keeps a match from starting in the middle of a host name or an e-mail address.
const std::string DEFAULT_URL_DOMAIN = "(?<![-A-Za-z0-9@.])([A-Za-z0-9-]+\\.)+(";
// After the domain come an optional port and an optional path that stops at control characters,
// blanks, angle or square brackets, quotes, "?" and "&".
const std::string DEFAULT_URL_SUFFIX = ")(?![-A-Za-z0-9@])(:[0-9]+)?(/[^[:cntrl:] <>\\[\\]\"?&]*)?";
const std::string DEFAULT_EMAIL_MARK = "@";
const std::string DEFAULT_EMAIL_PREFIX = "[A-Za-z0-9-._]+@([A-Za-z0-9-]+\\.)+(";
const std::string DEFAULT_EMAIL_SUFFIX = ")(?![-A-Za-z0-9@])";

namespace {

// The marks are matched case-sensitively and the link regexes without case; the flags are built
// once here.
const base::BitFlags<base::RegexFlags, 32> CASE_SENSITIVE;
const base::BitFlags<base::RegexFlags, 32> CASE_INSENSITIVE(base::REGEX_CASELESS);

} // namespace

LinkExtractorSet::LinkExtractorSet(const LinkStore& store, const sdkbase::DynamicVariableContainer& variables)
    : m_revision(store.revision())
{
    // The list order is the order of these calls, so a number extractor's type wins over a web
    // link for the same text.
    const std::string& tld = variables.get(sdkbase::DYNAMIC_LINKS_TLD_REGEX);
    addNumberExtractors(variables);
    addDefaultUrlExtractor(variables, tld);
    addDefaultEmailExtractor(variables, tld);
    addDynamicExtractors(store, variables);
}

LinkExtractorSet::~LinkExtractorSet() = default;

void LinkExtractorSet::search(const void* data, unsigned long size, LinkSet& links) const
{
    // Each extractor adds to the same set, so a text already found by an earlier one keeps that
    // earlier type.
    for (const auto& extractor : m_extractors) {
        try {
            extractor->search(data, size, links);
        } catch (const base::RegexFailed&) {
            // A text that trips a regex's match limit, or a downloaded
            // pattern that cannot be carried out on this text, costs this
            // extractor the rest of the buffer, nothing more. Anything
            // else is a fault of the program and is not hidden here.
        }
    }
}

void LinkExtractorSet::addNumberExtractors(const sdkbase::DynamicVariableContainer& variables)
{
    for (const NumberLinkExtractor::Codepage codepage :
         {NumberLinkExtractor::UTF8, NumberLinkExtractor::KOI8R, NumberLinkExtractor::WIN1251})
        m_extractors.push_back(base::make_shared<NumberLinkExtractor>(variables, codepage));
}

void LinkExtractorSet::addDefaultUrlExtractor(const sdkbase::DynamicVariableContainer& variables,
                                              const std::string& tld)
{
    // The TLD pattern is spliced inside the domain's group: with a TLD pattern of "com|net", the
    // domain part ends in "(com|net)" before the suffix.
    const base::Regex link(DEFAULT_URL_DOMAIN + tld + DEFAULT_URL_SUFFIX, CASE_INSENSITIVE);
    const base::SharedPtr<RegexLinkExtractor> extractor = base::make_shared<RegexLinkExtractor>(
        svproto::URI_TYPE_WEB, variables, base::Regex(DEFAULT_URL_MARK, CASE_SENSITIVE), URL_WINDOW_BEFORE,
        URL_WINDOW_AFTER, link);
    // A cleanup that replaces any run of trailing slashes with nothing, so "a.com/x//" and
    // "a.com/x" yield one text.
    extractor->addCleanup(base::Regex("/+$", CASE_SENSITIVE), "");
    m_extractors.push_back(extractor);
}

void LinkExtractorSet::addDefaultEmailExtractor(const sdkbase::DynamicVariableContainer& variables,
                                                const std::string& tld)
{
    const base::Regex link(DEFAULT_EMAIL_PREFIX + tld + DEFAULT_EMAIL_SUFFIX, CASE_INSENSITIVE);
    m_extractors.push_back(base::make_shared<RegexLinkExtractor>(
        svproto::URI_TYPE_EMAIL, variables, base::Regex(DEFAULT_EMAIL_MARK, CASE_SENSITIVE), EMAIL_WINDOW_BEFORE,
        EMAIL_WINDOW_AFTER, link));
}

void LinkExtractorSet::addDynamicExtractors(const LinkStore& store,
                                            const sdkbase::DynamicVariableContainer& variables)
{
    for (const svproto::LinkPattern& pattern : store) {
        try {
            // A downloaded trigger is matched case-sensitively and the link regex without case, as
            // for the built-in extractors.
            const base::Regex mark(pattern.trigger, CASE_SENSITIVE);
            const base::Regex link(pattern.pattern, CASE_INSENSITIVE);
            base::SharedPtr<RegexLinkExtractor> extractor;
            // A pattern of any other type is skipped without being listed as refused.
            if (pattern.type == svproto::LINK_PATTERN_PLAIN)
                extractor = base::make_shared<RegexLinkExtractor>(svproto::URI_TYPE_WEB, variables, mark,
                                                                  pattern.before, pattern.after, link);
            else if (pattern.type == svproto::LINK_PATTERN_LINK_IN_LINK)
                extractor = base::make_shared<LinkInLinkExtractor>(variables, mark, pattern.before,
                                                                   pattern.after, link);
            else
                continue;
            // Transforms are added in the pattern's order, which is the order they are registered
            // on the extractor.
            for (const svproto::LinkTransform& transform : pattern.transforms) {
                try {
                    extractor->addCleanup(base::Regex(transform.expression, CASE_SENSITIVE),
                                          transform.replacement);
                } catch (const base::InvalidSubstitutionPattern& e) {
                    // Only a bad replacement is listed here; both outside texts are cut to
                    // MAX_REFUSED_TEXT bytes before the error message is appended.
                    m_refusedPatterns.push_back("link regex \"" + pattern.pattern.substr(0, MAX_REFUSED_TEXT) +
                                                "\", replacement \"" +
                                                transform.replacement.substr(0, MAX_REFUSED_TEXT) +
                                                "\": " + e.message());
                    // Rethrown so that the outer handler drops the whole pattern, not just this
                    // transform.
                    throw;
                }
            }
            // Added only after every transform succeeded, so a partly configured extractor never
            // joins the list.
            m_extractors.push_back(extractor);
        } catch (const debug::Exception&) {
            // A pattern the database got wrong is left out; the others
            // still work.
        }
    }
}

} // namespace links
} // namespace tamrix
