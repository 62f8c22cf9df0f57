/*
 * Gives the base class a namespace-scope table; the base keeps only a reference, and this table
 * outlives every classifier.
 */
#include "liblinks/Win1251CharacterClassifier.h"

namespace tamrix {
namespace links {

namespace {

const SingleByteCharacterClassifier::Table WIN1251_TABLE = {
    {0xC8, 0xE8}, {0xCE, 0xEE}, {0xC7, 0xE7}, {0xD7, 0xF7}, {0xC1, 0xE1},
};

} // namespace

Win1251CharacterClassifier::Win1251CharacterClassifier() : SingleByteCharacterClassifier(WIN1251_TABLE) {}

Win1251CharacterClassifier::~Win1251CharacterClassifier() = default;

} // namespace links
} // namespace tamrix
