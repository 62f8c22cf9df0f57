// Helpers of the codec tests: driving a codec over a stream cut at random
// points with random output room, and running command-line reference tools
// on files in a fresh temporary directory.
#pragma once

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
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(const std::string& name) const;
    void write(const std::string& name, const std::string& data) const;
    std::string read(const std::string& name) const;
    // Runs a shell command inside the directory; returns its exit status.
    int run(const std::string& command) const;

private:
    std::string m_path;
};

} // namespace testsupport
