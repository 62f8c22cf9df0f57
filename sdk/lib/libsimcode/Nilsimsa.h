// The trigram accumulator of the Nilsimsa locality-sensitive hash: texts
// that differ in a few places give codes at a small Hamming distance, which
// is how the classification database recognises mass mailings. The trigram
// update is the published one, with the published transition table; the
// code departs from the published digest in its threshold (the balanced
// median of the 256 counters, not their mean) and its bit order (bit i is
// bit i mod 8 of byte i / 8, least significant first), and the database
// knows codes only in this form: a code one bit off is another mailing.
// Counters wrap modulo 2^32; nothing here fails or allocates.
#pragma once

#include "libsdkbase/Fingerprint.h"
#include "libsdkbase/Histogram.h"

#include <cstdint>

namespace tamrix {
namespace simcode {

// The published transition table, a permutation of 0 to 255.
extern const std::uint32_t SHUFFLE_TABLE[256];

class Nilsimsa {
public:
    Nilsimsa();

    // One byte more: with two earlier bytes one trigram is counted, with
    // three earlier bytes three, with four or more eight.
    void feed(std::uint8_t byte)
    {
        const std::uint32_t c = byte;
        const std::uint32_t w0 = m_window[m_position];
        const std::uint32_t w1 = m_window[(m_position + 3) & 3];
        const std::uint32_t w2 = m_window[(m_position + 2) & 3];
        const std::uint32_t w3 = m_window[(m_position + 1) & 3];
        if (m_inputSize >= 2)
            count(c, w0, w1, 0);
        if (m_inputSize >= 3) {
            count(c, w0, w2, 1);
            count(c, w1, w2, 2);
        }
        if (m_inputSize >= 4) {
            count(c, w0, w3, 3);
            count(c, w1, w3, 4);
            count(c, w2, w3, 5);
            count(w3, w0, c, 6);
            count(w3, w2, c, 7);
        }
        m_position = (m_position + 1) & 3;
        m_window[m_position] = byte;
        ++m_inputSize;
    }

    std::uint64_t inputSize() const { return m_inputSize; }
    const sdkbase::Histogram& accumulator() const { return m_accumulator; }
    sdkbase::Fingerprint simcode() const;
    // Adds the other's counters, trigram total and input size; no trigram
    // spans the border, and this accumulator's last bytes stay its own.
    void merge(const Nilsimsa& other);

private:
    void count(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t n)
    {
        const std::uint32_t bucket =
            ((SHUFFLE_TABLE[(a + n) & 255] ^ (SHUFFLE_TABLE[b] * (n + n + 1))) + SHUFFLE_TABLE[c ^ SHUFFLE_TABLE[n]]) &
            255;
        m_accumulator.add(static_cast<std::uint8_t>(bucket));
    }

    std::uint8_t m_window[4];
    // Ring index of the most recent byte.
    unsigned int m_position;
    sdkbase::Histogram m_accumulator;
    std::uint64_t m_inputSize;
};

} // namespace simcode
} // namespace tamrix
