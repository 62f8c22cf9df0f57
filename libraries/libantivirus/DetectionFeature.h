// The antivirus daemon's selectable detection categories and their protocol
// words ("ADSPY" ... "SPR"). Each category is also a bit number of a
// DetectionSet. Given a category, gives its word; given a word, finds its
// category. A category number of 10 or more has no word: asking for it is
// an assertion failure.
#pragma once

#include "libbase/BitFlags.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace antivirus {

// A fixed underlying type, so that every bit number of a set is a valid
// value of the enumeration.
enum DetectionFeature : int {
    ADSPY = 0,
    BDC = 1,
    DIAL = 2,
    HIDDENEXT = 3,
    PHISH = 4,
    APPL = 5,
    GAME = 6,
    JOKE = 7,
    PCK = 8,
    SPR = 9
};

// The number of categories that have a word.
constexpr unsigned int AV_FEATURE_MAX = 10;

typedef base::BitFlags<DetectionFeature, 32> DetectionSet;

// No bit set, and all 32 bits set (the daemon's "all categories").
extern const DetectionSet AV_FEATURE_SET_EMPTY;
extern const DetectionSet AV_FEATURE_SET_ALLTYPES;

// The protocol word of a category below AV_FEATURE_MAX.
const char* detectionWord(DetectionFeature feature);
// False when the word names no category; the feature is then unchanged.
bool findDetectionFeature(const std::string& word, DetectionFeature& feature);
// The set whose flag n is bit n of the number.
DetectionSet detectionSetFromBits(std::uint32_t bits);

} // namespace antivirus
} // namespace tamrix
