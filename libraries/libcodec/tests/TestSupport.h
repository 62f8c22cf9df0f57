// Helpers of the codec tests: driving a codec over a stream cut at random
// points with random output room, and running command-line reference tools
// on files in a fresh temporary directory (the shared one, under $TMPDIR).
#pragma once

#include "libbase/tests/TempDir.h"
#include "libcodec/Codec.h"

#include <random>
#include <string>

namespace testsupport {

// Feeds the input in random pieces of 1..maxPiece bytes (non-final, then one
// final call) with output rooms of minOutputSize()..maxRoom bytes and
// returns everything the codec produced.
std::string streamed(tamrix::codec::Codec& codec, const std::string& input, std::mt19937& rng,
                     std::size_t maxPiece, std::size_t maxRoom);

std::string randomBytes(std::mt19937& rng, std::size_t size);

std::string toHex(const std::string& bytes);

// A directory made for one test and removed with everything in it.
class TempDir : public tamrix::base::test::TempDir {
public:
    TempDir() : tamrix::base::test::TempDir("libcodec-test") {}
};

} // namespace testsupport
