// The extractor set: its order, the built-in web-link and e-mail
// extractors, downloaded patterns (good, skipped and broken), the revision
// it was built from, a downloaded pattern tripping the regex library's
// limits or one it cannot carry out on the text, a failed assertion that
// must not be passed over, and patterns refused for a bad replacement.
#include "LinksTestSupport.h"

#include "libbase/Regex.h"
#include "libdebug/Assert.h"
#include "liblinks/LinkExtractorSet.h"
#include "liblinks/LinkInLinkExtractor.h"
#include "liblinks/LinkStore.h"
#include "liblinks/NumberLinkExtractor.h"
#include "liblinks/RegexLinkExtractor.h"
#include "libsvproto/UpdateResponse.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::links;
using namespace tamrix::links_test;

namespace {

svproto::LinkPattern pattern(std::uint32_t type, const std::string& mark, const std::string& link,
                             std::uint32_t before = 50, std::uint32_t after = 100)
{
    svproto::LinkPattern result;
    result.type = static_cast<svproto::LinkPatternType>(type);
    result.trigger = mark;
    result.pattern = link;
    result.before = before;
    result.after = after;
    return result;
}

LinkStore storeOf(std::uint32_t revision, const std::list<svproto::LinkPattern>& patterns)
{
    svproto::UpdateResponse answer;
    answer.linkRevision = revision;
    answer.linkPatterns = patterns;
    LinkStore store;
    store.update(answer);
    return store;
}

Links setSearched(const LinkExtractorSet& set, const std::string& text)
{
    LinkSet links;
    set.search(text.data(), text.size(), links);
    return listOf(links);
}

} // namespace

TEST(LinkExtractorSetTest, EmptyStoreGivesFiveExtractorsInOrder)
{
    const sdkbase::DynamicVariableContainer variables;
    const LinkExtractorSet set(LinkStore(), variables);
    ASSERT_EQ(5u, set.extractors().size());
    const NumberLinkExtractor::Codepage codepages[] = {NumberLinkExtractor::UTF8, NumberLinkExtractor::KOI8R,
                                                       NumberLinkExtractor::WIN1251};
    for (int i = 0; i < 3; ++i) {
        const auto* numbers = dynamic_cast<const NumberLinkExtractor*>(set.extractors()[i].get());
        ASSERT_NE(nullptr, numbers);
        EXPECT_EQ(codepages[i], numbers->codepage());
    }
    EXPECT_NE(nullptr, dynamic_cast<const RegexLinkExtractor*>(set.extractors()[3].get()));
    EXPECT_EQ(WEB, static_cast<std::uint32_t>(set.extractors()[3]->type()));
    EXPECT_EQ(EMAIL, static_cast<std::uint32_t>(set.extractors()[4]->type()));
    EXPECT_EQ(0u, set.revision());
}

TEST(LinkExtractorSetTest, BuiltInExtractors)
{
    const sdkbase::DynamicVariableContainer variables;
    const LinkExtractorSet set(LinkStore(), variables);
    const std::pair<std::string, Links> cases[] = {
        {"Visit WWW.Example.COM/Path/// now", {{WEB, "www.example.com/Path"}}},
        {"see https://shop.example.org:8080/a/b?x=1&y=2 today", {{WEB, "shop.example.org:8080/a/b"}}},
        {"path ends at <: example.net/x<y>", {{WEB, "example.net/x"}}},
        {"mail John.Doe@Mail.Example.COM please", {{EMAIL, "john.doe@mail.example.com"}}},
        {"eight letters example.abcdefgh", {}},
        {"digits in the label example.c0m, dashes example.co-m", {}},
        {"dotted numbers 10.1.2.3", {}},
        {"xn--label: example.xn--p1ai", {}},
        {"two hosts a.example.org b.example.org", {{WEB, "a.example.org"}, {WEB, "b.example.org"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, setSearched(set, c.first)) << c.first;
}

TEST(LinkExtractorSetTest, TypeOfTheFirstFinder)
{
    // Numbers run first, then web links, then addresses, then the
    // downloaded patterns.
    const sdkbase::DynamicVariableContainer variables;
    const LinkExtractorSet set(storeOf(3, {pattern(0, "@", "[a-z.]+@[a-z.]+"), pattern(0, "[0-9]", "[0-9]+")}),
                               variables);
    EXPECT_EQ((Links{{EMAIL, "bob@example.org"}}), setSearched(set, "bob@example.org"));
    EXPECT_EQ((Links{{PHONE, "12345678"}}), setSearched(set, "12345678"));
}

TEST(LinkExtractorSetTest, DownloadedPatterns)
{
    const sdkbase::DynamicVariableContainer variables;
    svproto::LinkPattern inLink = pattern(1, "go\\?", "go\\?u=[^ ]+");
    svproto::LinkTransform strip;
    strip.expression = "^go\\?u=";
    inLink.transforms.push_back(strip);
    const LinkExtractorSet set(storeOf(9, {pattern(2, "zz", "zz+"), pattern(0, "q", "(q"), inLink,
                                           pattern(0, "#", "#[A-Z]+")}),
                               variables);
    // The pattern of type 2 and the one that does not compile are left out.
    ASSERT_EQ(7u, set.extractors().size());
    EXPECT_NE(nullptr, dynamic_cast<const LinkInLinkExtractor*>(set.extractors()[5].get()));
    // The built-in extractor finds the host first; the link-in-link pattern
    // decodes the rest.
    EXPECT_EQ((Links{{WEB, "#tag"}, {WEB, "r.example.org"}, {WEB, "r.example.org/Next"}}),
              setSearched(set, "zz qqq #TAG go?u=R.Example.ORG%2FNext"));
}

TEST(LinkExtractorSetTest, RevisionIsTheStoresAtConstruction)
{
    const sdkbase::DynamicVariableContainer variables;
    LinkStore store = storeOf(5, {});
    const LinkExtractorSet set(store, variables);
    svproto::UpdateResponse answer;
    answer.linkRevision = 6;
    ASSERT_TRUE(store.update(answer));
    EXPECT_EQ(5u, set.revision());
}

TEST(LinkExtractorSetTest, TopLevelDomainsFollowTheTuningVariable)
{
    sdkbase::DynamicVariableContainer variables;
    variables.set(sdkbase::DYNAMIC_LINKS_TLD_REGEX, std::string("com|org"));
    const LinkExtractorSet set(LinkStore(), variables);
    EXPECT_EQ((Links{{WEB, "a.example.org"}, {EMAIL, "x@y.com"}}),
              setSearched(set, "a.example.org b.example.net x@y.com x@y.net"));

    variables.set(sdkbase::DYNAMIC_LINKS_TLD_REGEX, std::string("(com"));
    EXPECT_THROW(LinkExtractorSet(LinkStore(), variables), base::InvalidRegexPattern);
}

TEST(LinkExtractorSetTest, ARegexFailureCostsOnlyThatExtractorsSearch)
{
    const sdkbase::DynamicVariableContainer variables;
    // Nested repetition that backtracks exponentially before failing.
    const std::string explosive = "(?:[a-z]+)+[0-9]";
    const std::string text = "a.example.org " + std::string(60, 'a') + "! #TAG";
    const LinkExtractorSet set(storeOf(1, {pattern(0, "a", explosive, 0, 200), pattern(0, "#", "#[A-Z]+")}),
                               variables);
    ASSERT_EQ(7u, set.extractors().size());
    LinkSet direct;
    EXPECT_THROW(set.extractors()[5]->search(text.data(), text.size(), direct), base::RegexFailed);

    EXPECT_EQ((Links{{WEB, "#tag"}, {WEB, "a.example.org"}}), setSearched(set, text));
}

// Downloaded patterns that the regex library cannot carry out on some
// texts, whatever the limits: one that switches to UTF-8 meets bytes that
// are not, one recurses without consuming. Each costs only its own search.
TEST(LinkExtractorSetTest, APatternThatCannotBeCarriedOutCostsOnlyItsSearch)
{
    const sdkbase::DynamicVariableContainer variables;
    const std::string text = "a.example.org \xff\xfe x #TAG";
    const LinkExtractorSet set(storeOf(1, {pattern(0, "x", "(*UTF)x"), pattern(0, "x", "y|(?R)z"),
                                           pattern(0, "#", "#[A-Z]+")}),
                               variables);
    ASSERT_EQ(8u, set.extractors().size());
    for (const std::size_t failing : {5u, 6u}) {
        LinkSet direct;
        EXPECT_THROW(set.extractors()[failing]->search(text.data(), text.size(), direct), base::RegexFailed);
    }
    EXPECT_EQ((Links{{WEB, "#tag"}, {WEB, "a.example.org"}}), setSearched(set, text));
}

namespace {

// Stands for a fault of the program inside an extractor.
class BrokenExtractor : public LinkExtractor {
public:
    explicit BrokenExtractor(const sdkbase::DynamicVariableContainer& variables)
        : LinkExtractor(svproto::URI_TYPE_WEB, variables)
    {
    }
    void search(const void*, unsigned long, LinkSet&) const override
    {
        debug::fail(__FILE__, __LINE__, "Assertion '%s' failed", "extractor invariant");
    }
};

} // namespace

// A failed assertion is a fault to be found, not a text to pass over: the
// search ends with it instead of going on without the extractor's links.
TEST(LinkExtractorSetTest, AFailedAssertionInAnExtractorPassesThrough)
{
    const sdkbase::DynamicVariableContainer variables;
    LinkExtractorSet set(LinkStore(), variables);
    // The set takes no extractor from outside; the test puts one into its
    // list (the list itself is not const) in front of the built-in ones.
    auto& extractors = const_cast<std::vector<base::SharedPtr<LinkExtractor>>&>(set.extractors());
    extractors.insert(extractors.begin(), base::make_shared<BrokenExtractor>(variables));
    const std::string text = "see a.example.org";
    LinkSet links;
    EXPECT_THROW(set.search(text.data(), text.size(), links), debug::AssertionFailed);
    EXPECT_TRUE(links.empty());
}

TEST(LinkExtractorSetTest, APatternWithABadReplacementIsRefusedWhenBuilt)
{
    const sdkbase::DynamicVariableContainer variables;
    struct Case {
        const char* replacement;
        const char* problem;
    } refusedCases[] = {
        {"/\\2", "invalid back reference"},
        {"/\\q", "invalid escape sequence"},
    };
    for (const Case& c : refusedCases) {
        SCOPED_TRACE(c.replacement);
        svproto::LinkPattern bad = pattern(0, "/r/", "[a-z.]+/r/[^ ]+");
        svproto::LinkTransform transform;
        transform.expression = "/r/(.*)";
        transform.replacement = c.replacement;
        bad.transforms.push_back(transform);
        const LinkExtractorSet set(storeOf(2, {bad, pattern(0, "#", "#[A-Z]+")}), variables);
        // Left out, the pattern after it still built.
        ASSERT_EQ(6u, set.extractors().size());
        ASSERT_EQ(1u, set.refusedPatterns().size());
        EXPECT_EQ(std::string("link regex \"[a-z.]+/r/[^ ]+\", replacement \"") + c.replacement +
                      "\": Invalid substitution pattern: " + c.problem,
                  set.refusedPatterns()[0]);
        EXPECT_EQ((Links{{WEB, "#tag"}}), setSearched(set, "x/r/yz #TAG"));
    }

    // Back references the regex has, and an escaped backslash, are kept.
    svproto::LinkPattern good = pattern(0, "/r/", "[a-z.]+/r/[^ ]+");
    svproto::LinkTransform transform;
    transform.expression = "/r/(.*)";
    transform.replacement = "/\\1\\0\\\\";
    good.transforms.push_back(transform);
    const LinkExtractorSet set(storeOf(2, {good}), variables);
    EXPECT_EQ(6u, set.extractors().size());
    EXPECT_TRUE(set.refusedPatterns().empty());
    EXPECT_EQ((Links{{WEB, "x/yz/r/yz\\"}}), setSearched(set, "x/r/yz"));
}
