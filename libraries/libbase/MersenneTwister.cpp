/*
 * Generates 32-bit pseudo-random numbers from an array of STATE_SIZE words. The constructor
 * spreads the seed over the array, regenerate() remixes the whole array, and get() hands out one
 * word per call, scrambled by shifts and masks. It regenerates whenever m_index reaches
 * STATE_SIZE.
 */
#include "libbase/MersenneTwister.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace base {

namespace {

const std::uint32_t SHIFT = 397;
const std::uint32_t MATRIX = 0x9908B0DFu;
const std::uint32_t UPPER = 0x80000000u;
const std::uint32_t LOWER = 0x7FFFFFFFu;
const std::uint32_t SEED_FACTOR = 1812433253u;

} // namespace

// m_index starts at STATE_SIZE because regenerate() asserts that every word has been used.
MersenneTwister::MersenneTwister(std::uint32_t seed) : m_index(STATE_SIZE)
{
    m_state[0] = seed;
    for (std::uint32_t i = 1; i < STATE_SIZE; ++i)
        m_state[i] = SEED_FACTOR * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + i;
    regenerate();
}

void MersenneTwister::regenerate()
{
    TAMRIX_ASSERT(m_index == STATE_SIZE);
    for (std::uint32_t i = 0; i < STATE_SIZE; ++i) {
        const std::uint32_t y = (m_state[i] & UPPER) | (m_state[(i + 1) % STATE_SIZE] & LOWER);
        // The array is updated in place, so indices that wrap past the end read words already
        // rewritten in this pass.
        m_state[i] = m_state[(i + SHIFT) % STATE_SIZE] ^ (y >> 1) ^ ((y & 1) ? MATRIX : 0);
    }
    m_index = 0;
}

std::uint32_t MersenneTwister::get()
{
    if (m_index == STATE_SIZE)
        regenerate();
    std::uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

} // namespace base
} // namespace tamrix
