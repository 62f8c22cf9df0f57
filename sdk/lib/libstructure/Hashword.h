// Bob Jenkins' lookup3 hashword over 32-bit words, the hash that files the
// nodes of a structure tree into the buckets of the structural fingerprint.
// Written out here, not taken from a library, because every installation
// must put every node into the same bucket. Nothing here fails.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace structure {
namespace fingerprint {

// The words in order; initial is lookup3's initval.
std::uint32_t hashword(const std::uint32_t* words, std::size_t count, std::uint32_t initial);

} // namespace fingerprint
} // namespace structure
} // namespace tamrix
