// Turns a generator's 32-bit output (LinearCongruential, MersenneTwister,
// StdRandom: anything with get()) into a number in a range or an element of
// a sequence. An empty sequence is an assertion failure.
#pragma once

#include "libdebug/Assert.h"

#include <cstdint>
#include <iterator>

namespace tamrix {
namespace base {

// From min to max inclusive.
template <class Generator>
std::uint64_t randomValue(Generator& generator, std::uint64_t min, std::uint64_t max)
{
    const double u = static_cast<double>(generator.get()) / 4294967296.0;
    return static_cast<std::uint64_t>(static_cast<double>(min) * (1.0 - u) +
                                      static_cast<double>(max) * u + u);
}

// An element of the non-empty range [first, last).
template <class Generator, class Iterator>
typename std::iterator_traits<Iterator>::reference randomElement(Generator& generator,
                                                                 Iterator first, Iterator last)
{
    TAMRIX_ASSERT(first != last);
    const std::uint64_t count = static_cast<std::uint64_t>(std::distance(first, last));
    std::advance(first, static_cast<typename std::iterator_traits<Iterator>::difference_type>(
                            randomValue(generator, 0, count - 1)));
    return *first;
}

} // namespace base
} // namespace tamrix
