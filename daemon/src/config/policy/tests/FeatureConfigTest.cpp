/*
 * Table tests for FeatureConfig. Each case fills a fresh store with defaults and Override bitmaps,
 * then asks getFeatures for recipient addresses. The expected sets show the fold order: defaults
 * first, then the root override, then a matching domain override, then the address override. The
 * tests also check that case is folded and that overrides under one pattern merge. A last test
 * checks that getAllFeatures collects every feature ever switched on, even in defaults that were
 * replaced later.
 */
#include "config/policy/FeatureConfig.h"

#include "Values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {
namespace {

using namespace test;
using namespace sorvane::policy;
using Override = FeatureConfig::Override;

// Builds a bitmap that switches each listed feature on and leaves every other feature without a
// say.
Override on(std::initializer_list<Feature> features)
{
    Override bitmap;
    for (Feature feature : features)
        bitmap.set(feature);
    return bitmap;
}

// Same as on(), but marks each listed feature as switched off.
Override off(std::initializer_list<Feature> features)
{
    Override bitmap;
    for (Feature feature : features)
        bitmap.unset(feature);
    return bitmap;
}

// Applies the off list through update(), so a feature named in both lists ends up off.
Override both(std::initializer_list<Feature> setOn, std::initializer_list<Feature> setOff)
{
    Override bitmap = on(setOn);
    bitmap.update(off(setOff));
    return bitmap;
}

// One lookup and the full feature set it must produce.
struct Question {
    std::string recipient;
    Features expected;
};

// A named set of store calls, with the lookups checked against the store they build.
struct Case {
    const char* name;
    std::function<void(FeatureConfig&)> entries;
    std::vector<Question> questions;
};

TEST(FeatureConfigTest, FoldedFromTheRootToTheAddress)
{
    const Features SPAM_VIRUS = FEATURE_SPAM | FEATURE_VIRUS;
    const Features SPAM_VIRUS_OUTBREAK = SPAM_VIRUS | FEATURE_OUTBREAK;
    // Defaults SPAM|VIRUS, then the root turns VIRUS off, then example.com turns VIRUS and
    // OUTBREAK on. A recipient outside the domain folds to SPAM. A recipient the domain pattern
    // covers folds to SPAM|VIRUS|OUTBREAK. With EXACT, mx.example.com is outside the pattern.
    const auto layered = [](FeatureConfig& s, base::BitFlags<net::DomainScopeFlags> domainFlags) {
        s.setDefaultFeatures(FEATURE_SPAM | FEATURE_VIRUS);
        s.setFeatures(off({FEATURE_VIRUS}));
        s.setFeatures(on({FEATURE_VIRUS, FEATURE_OUTBREAK}), domain("example.com"), domainFlags);
    };
    const Case cases[] = {
        {"empty store", [](FeatureConfig&) {}, {{"u@example.com", Features()}}},
        {"defaults only",
         [](FeatureConfig& s) { s.setDefaultFeatures(FEATURE_SPAM | FEATURE_HI); },
         {{"u@example.com", FEATURE_SPAM | FEATURE_HI}, {"postmaster", FEATURE_SPAM | FEATURE_HI}}},
        {"root off, domain on under both flags",
         [&](FeatureConfig& s) { layered(s, net::MATCH_BOTH); },
         {{"u@other.org", Features(FEATURE_SPAM)},
          {"u@example.com", SPAM_VIRUS_OUTBREAK},
          {"u@mx.example.com", SPAM_VIRUS_OUTBREAK}}},
        {"root off, domain on for the domain itself",
         [&](FeatureConfig& s) { layered(s, EXACT); },
         {{"u@example.com", SPAM_VIRUS_OUTBREAK}, {"u@mx.example.com", Features(FEATURE_SPAM)}}},
        {"the address beats its domain, whatever the order",
         [](FeatureConfig& s) {
             s.setFeatures(off({FEATURE_SPAM}), address("u@example.com"));
             s.setFeatures(both({FEATURE_SPAM, FEATURE_HI}, {FEATURE_VIRUS}), domain("example.com"), net::MATCH_BOTH);
             s.setFeatures(on({FEATURE_VIRUS}), address("v@example.com"));
             s.setDefaultFeatures(Features(FEATURE_OUTBREAK));
         },
         {{"U@Example.COM", FEATURE_OUTBREAK | FEATURE_HI},
          {"v@example.com", FEATURE_SPAM | FEATURE_VIRUS | FEATURE_OUTBREAK | FEATURE_HI},
          {"w@example.com", FEATURE_SPAM | FEATURE_OUTBREAK | FEATURE_HI}}},
        {"overrides under one pattern merge, the later deciding",
         [](FeatureConfig& s) {
             // The second override on the case-folded same address adds VIRUS. SPAM on and
             // OUTBREAK off survive from the first, so the answer is SPAM|VIRUS.
             s.setDefaultFeatures(Features(FEATURE_OUTBREAK));
             s.setFeatures(both({FEATURE_SPAM}, {FEATURE_VIRUS, FEATURE_OUTBREAK}), address("u@example.com"));
             s.setFeatures(on({FEATURE_VIRUS}), address("U@EXAMPLE.com"));
         },
         {{"u@example.com", FEATURE_SPAM | FEATURE_VIRUS}}},
        {"an address whose domain has an empty label",
         [](FeatureConfig& s) {
             // The empty label in a..example.com keeps the sub-domain pattern from matching, so
             // only the root's SPAM applies.
             s.setFeatures(on({FEATURE_SPAM}));
             s.setFeatures(on({FEATURE_VIRUS}), domain("example.com"), SUBDOMAINS);
         },
         {{"u@a..example.com", Features(FEATURE_SPAM)}, {"u@a.example.com", SPAM_VIRUS}}},
    };
    // Each case gets a new store, so entries from one case never reach the next.
    for (const Case& c : cases) {
        FeatureConfig store;
        c.entries(store);
        // Sets are compared as text, so a failure prints readable names along with the case and
        // recipient.
        for (const Question& q : c.questions)
            EXPECT_EQ(toString(q.expected), toString(store.getFeatures(address(q.recipient))))
                << c.name << ": " << q.recipient;
    }
}

// VIRUS stays in the total after the second default replaces it. OUTBREAK, which was only switched
// off, never enters it.
TEST(FeatureConfigTest, AllFeaturesOnlyGrow)
{
    FeatureConfig store;
    store.setDefaultFeatures(FEATURE_SPAM | FEATURE_VIRUS);
    store.setDefaultFeatures(Features(FEATURE_SPAM));
    store.setFeatures(off({FEATURE_OUTBREAK}));
    store.setFeatures(on({FEATURE_HI}), address("one@example.com"));
    store.setFeatures(both({FEATURE_FREEZING}, {FEATURE_SPAM}), domain("example.org"), EXACT);
    EXPECT_EQ(toString(FEATURE_SPAM | FEATURE_VIRUS | FEATURE_FREEZING | FEATURE_HI),
              toString(store.getAllFeatures()));
    // A recipient that no override covers folds to the last default alone, SPAM.
    EXPECT_EQ(toString(Features(FEATURE_SPAM)), toString(store.getFeatures(address("u@example.net"))));
}

} // namespace
} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
