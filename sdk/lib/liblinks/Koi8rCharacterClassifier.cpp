/*
 * Builds the KOI8-R classifier by handing the single-byte base class its code page table, a
 * file-local constant of static storage duration.
 */
#include "liblinks/Koi8rCharacterClassifier.h"

namespace tamrix {
namespace links {

namespace {

const SingleByteCharacterClassifier::Table KOI8R_TABLE = {
    {0xE9, 0xC9}, {0xEF, 0xCF}, {0xFA, 0xDA}, {0xFE, 0xDE}, {0xE2, 0xC2},
};

} // namespace

Koi8rCharacterClassifier::Koi8rCharacterClassifier() : SingleByteCharacterClassifier(KOI8R_TABLE) {}

Koi8rCharacterClassifier::~Koi8rCharacterClassifier() = default;

} // namespace links
} // namespace tamrix
