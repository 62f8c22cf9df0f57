// A table of 256 counters, one per byte value, from which a similarity
// code is made: each counter that reaches a threshold sets its bit of the
// code (the mean of the counters for the structural fingerprint, the
// balanced median for the text similarity code). Counters and their total
// wrap modulo 2^32, as every installation must compute the same bits;
// nothing here fails.
#pragma once

#include "libsdkbase/Fingerprint.h"

#include <array>
#include <cstdint>

namespace tamrix {
namespace sdkbase {

class Histogram {
public:
    static constexpr unsigned int BUCKETS = 256;

    // Every counter and the total 0.
    Histogram();

    std::uint32_t get(std::uint8_t bucket) const { return m_counters[bucket]; }
    std::uint32_t total() const { return m_total; }
    // The total divided by 256, rounded down.
    std::uint32_t mean() const;
    // The middle counter in sorted order, raised by one when at least as many
    // counters equal to it lie below the middle as at or above it, so that a
    // large run of equal counters (zeros, mostly) does not set its bits.
    std::uint32_t median() const;
    // Bit i set for every counter i that is not 0 and reaches the threshold;
    // a zero counter never sets its bit, also with threshold 0.
    Fingerprint fingerprint(std::uint32_t threshold) const;

    void add(std::uint8_t bucket, std::uint32_t amount = 1)
    {
        m_counters[bucket] += amount;
        m_total += amount;
    }

private:
    std::array<std::uint32_t, BUCKETS> m_counters;
    std::uint32_t m_total;
};

} // namespace sdkbase
} // namespace tamrix
