// Texts built to make the extractors work hard: 2 MB of dots, of "@", of
// digits between separators, of digit look-alikes, of label runs. Each must
// pass the whole set (bounded by the test's time-out, no time asserted) and
// no extractor may add more than its limit of new links in one call. One
// test per fixture, so that each has the whole time-out.
#include "LinksTestSupport.h"

#include "libbase/Regex.h"
#include "liblinks/LinkExtractorSet.h"
#include "liblinks/LinkStore.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace tamrix;
using namespace tamrix::links;
using namespace tamrix::links_test;

namespace {

const std::size_t FIXTURE_SIZE = 2 * 1024 * 1024;

struct Fixture {
    const char* name;
    // Repeated up to FIXTURE_SIZE bytes.
    std::string unit;
};

const Fixture HOSTILE_FIXTURES[] = {
    {"dots", "."},
    {"at_signs", "@"},
    {"digits_with_separators", "12-34 (5).6/7;8,9 "},
    {"look_alikes", "1\xD0\x9E" "l\xD0\x97O\xCE\xEFI"},
    {"labels", "ab."},
    {"addresses", "a@b.cd "},
    {"hosts", "x1.example.org/"},
    {"numbers", "1234567 abc "},
};

void PrintTo(const Fixture& fixture, std::ostream* out)
{
    *out << fixture.name;
}

std::string repeated(const std::string& unit)
{
    std::string text;
    text.reserve(FIXTURE_SIZE + unit.size());
    while (text.size() < FIXTURE_SIZE)
        text += unit;
    text.resize(FIXTURE_SIZE);
    return text;
}

} // namespace

class HostileTextTest : public ::testing::TestWithParam<Fixture> {
};

TEST_P(HostileTextTest, PassesTheSetWithinTheLimits)
{
    const std::string text = repeated(GetParam().unit);
    const sdkbase::DynamicVariableContainer variables;
    const LinkExtractorSet set(LinkStore(), variables);
    LinkSet links;
    set.search(text.data(), text.size(), links);
    EXPECT_LE(links.size(), set.extractors().size() * variables.get(sdkbase::DYNAMIC_MAX_LINKS_PER_EXTRACTOR));

    // Each extractor alone, over a set that already holds what the set
    // found: nothing is new, and a fresh set gets at most the limit.
    for (const auto& extractor : set.extractors()) {
        LinkSet fresh;
        try {
            extractor->search(text.data(), text.size(), fresh);
        } catch (const base::RegexFailed&) {
            // The set drops it; what was found stays.
        }
        EXPECT_LE(fresh.size(), extractor->limit());
        for (const auto& link : fresh)
            EXPECT_EQ(1u, links.count(link)) << link.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HostileTextTest, ::testing::ValuesIn(HOSTILE_FIXTURES),
                         [](const ::testing::TestParamInfo<Fixture>& info) { return std::string(info.param.name); });
