// The MT19937 generator of non-cryptographic 32-bit numbers, seeded with a
// 32-bit value; its output is the reference sequence for that seed. One
// owner at a time (no lock); never fails.
#pragma once

#include <cstdint>

namespace tamrix {
namespace base {

class MersenneTwister {
public:
    static constexpr std::uint32_t STATE_SIZE = 624;

    explicit MersenneTwister(std::uint32_t seed);

    std::uint32_t get();

private:
    // Regenerates the whole block; only when it is used up.
    void regenerate();

    std::uint32_t m_state[STATE_SIZE];
    std::uint64_t m_index;
};

} // namespace base
} // namespace tamrix
