#include "libbase/LinearCongruential.h"

namespace tamrix {
namespace base {

namespace {

const std::uint64_t MULTIPLIER = 0x7FF319FAA77BE975ull;
const std::uint64_t STATE_MASK = 0x7FFFFFFFFFFFFFFFull;

} // namespace

std::uint32_t LinearCongruential::step(std::uint64_t& state)
{
    state = (state * MULTIPLIER + 1) & STATE_MASK;
    // The top 32 of the 63 state bits; the low bits of such a generator
    // have short periods.
    return static_cast<std::uint32_t>(state >> 31);
}

std::uint32_t LinearCongruential::get()
{
    return step(m_state);
}

} // namespace base
} // namespace tamrix
