// A plain linear congruential generator of non-cryptographic 32-bit
// numbers over a 63-bit state. Given a 64-bit seed; never fails. One owner
// at a time (no lock).
#pragma once

#include <cstdint>

namespace tamrix {
namespace base {

class LinearCongruential {
public:
    explicit LinearCongruential(std::uint64_t seed) : m_state(seed) {}

    // 0 to 2^32 - 1.
    std::uint32_t get();

    // One step of the generator shared with StdRandom: advances the state
    // and returns the output.
    static std::uint32_t step(std::uint64_t& state);

private:
    std::uint64_t m_state;
};

} // namespace base
} // namespace tamrix
