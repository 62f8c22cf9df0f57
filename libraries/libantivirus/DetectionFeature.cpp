/*
 * Maps detection categories to protocol words and back, and turns a bit number into a
 * DetectionSet. FEATURE_WORDS serves both directions. Lookup by category indexes the table
 * directly because entries follow the enumeration. Lookup by word scans the table.
 */
#include "libantivirus/DetectionFeature.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace antivirus {

namespace {

struct FeatureWord {
    DetectionFeature feature;
    const char* word;
};

// In the order of the enumeration: the word of feature n is entry n.
constexpr FeatureWord FEATURE_WORDS[AV_FEATURE_MAX] = {
    {ADSPY, "ADSPY"}, {BDC, "BDC"},   {DIAL, "DIAL"}, {HIDDENEXT, "HIDDENEXT"}, {PHISH, "PHISH"},
    {APPL, "APPL"},   {GAME, "GAME"}, {JOKE, "JOKE"}, {PCK, "PCK"},             {SPR, "SPR"},
};

} // namespace

const DetectionSet AV_FEATURE_SET_EMPTY;
// The complement of the empty set, so all 32 flags are set, including the 22 above the categories
// that have words.
const DetectionSet AV_FEATURE_SET_ALLTYPES = ~DetectionSet();

// Indexing is only correct because FEATURE_WORDS keeps enumeration order. The asserts keep the
// index inside its 10 entries.
const char* detectionWord(DetectionFeature feature)
{
    TAMRIX_ASSERT(feature < (DetectionFeature)AV_FEATURE_MAX);
    TAMRIX_ASSERT(feature >= 0);
    return FEATURE_WORDS[feature].word;
}

// Exact, case-sensitive comparison, so "phish" is not found and leaves the feature untouched.
bool findDetectionFeature(const std::string& word, DetectionFeature& feature)
{
    for (const FeatureWord& entry : FEATURE_WORDS) {
        if (word == entry.word) {
            feature = entry.feature;
            return true;
        }
    }
    return false;
}

// Example: bits 3 gives ADSPY and BDC. Bits 10 to 31 also become flags, though those categories
// have no word.
DetectionSet detectionSetFromBits(std::uint32_t bits)
{
    DetectionSet set;
    for (int n = 0; n < 32; ++n)
        if ((bits >> n) & 1u)
            set.set(static_cast<DetectionFeature>(n));
    return set;
}

} // namespace antivirus
} // namespace tamrix
