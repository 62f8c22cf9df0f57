// A fixed-size set of flags over an enumeration (or an integer type): flag k
// is bit k % 32 of word k / 32. Given flag numbers 0 to N - 1; produces set
// tests, word-wise set operations and iteration over the set flags in
// ascending order. A flag number outside 0 to N - 1 is an assertion failure.
//
// Enumerations combined as flags declare their own operator| of two flags
// returning the BitFlags with both set.
#pragma once

#include "libdebug/Assert.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace tamrix {
namespace base {

template <class E, unsigned int N = 32>
class BitFlags {
public:
    static_assert(N > 0, "a flag set needs at least one flag");

    static constexpr unsigned int NUMBER_OF_BITS = N;
    static constexpr unsigned int NUMBER_OF_WORDS = (N + 31) / 32;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = E;
        using difference_type = std::ptrdiff_t;
        using pointer = const E*;
        using reference = E;

        const_iterator() = default;

        E operator*() const
        {
            TAMRIX_ASSERT(m_current < NUMBER_OF_BITS);
            return static_cast<E>(m_current);
        }
        const_iterator& operator++()
        {
            m_current = m_flags->findFrom(m_current + 1);
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_current == other.m_current; }
        bool operator!=(const const_iterator& other) const { return m_current != other.m_current; }

    private:
        friend class BitFlags;
        const_iterator(const BitFlags* flags, unsigned int current) : m_flags(flags), m_current(current) {}

        const BitFlags* m_flags = nullptr;
        unsigned int m_current = N;
    };
    using iterator = const_iterator;

    BitFlags() : m_words() {}
    // Implicit, so that a single flag can be passed where a set is expected.
    BitFlags(E flag) : m_words() { set(flag); }

    void set(E flag)
    {
        const unsigned int k = index(flag);
        m_words[k / 32] |= std::uint32_t(1) << (k % 32);
    }
    void reset(E flag)
    {
        const unsigned int k = index(flag);
        m_words[k / 32] &= ~(std::uint32_t(1) << (k % 32));
    }
    bool isSet(E flag) const
    {
        const unsigned int k = index(flag);
        return (m_words[k / 32] >> (k % 32)) & 1;
    }
    bool operator&(E flag) const { return isSet(flag); }

    bool empty() const
    {
        for (unsigned int i = 0; i < NUMBER_OF_WORDS; ++i)
            if (m_words[i])
                return false;
        return true;
    }

    BitFlags operator&(const BitFlags& other) const
    {
        BitFlags result(*this);
        result &= other;
        return result;
    }
    BitFlags operator|(const BitFlags& other) const
    {
        BitFlags result(*this);
        result |= other;
        return result;
    }
    BitFlags& operator&=(const BitFlags& other)
    {
        for (unsigned int i = 0; i < NUMBER_OF_WORDS; ++i)
            m_words[i] &= other.m_words[i];
        return *this;
    }
    BitFlags& operator|=(const BitFlags& other)
    {
        for (unsigned int i = 0; i < NUMBER_OF_WORDS; ++i)
            m_words[i] |= other.m_words[i];
        return *this;
    }
    // Only the N flags are complemented: the unused bits of the last word stay
    // clear, so equality and iteration never see flags beyond N - 1.
    BitFlags operator~() const
    {
        BitFlags result;
        for (unsigned int i = 0; i < NUMBER_OF_WORDS; ++i)
            result.m_words[i] = ~m_words[i];
        if (N % 32)
            result.m_words[NUMBER_OF_WORDS - 1] &= (std::uint32_t(1) << (N % 32)) - 1;
        return result;
    }

    bool operator==(const BitFlags& other) const
    {
        for (unsigned int i = 0; i < NUMBER_OF_WORDS; ++i)
            if (m_words[i] != other.m_words[i])
                return false;
        return true;
    }
    bool operator!=(const BitFlags& other) const { return !(*this == other); }

    const_iterator begin() const { return const_iterator(this, findFrom(0)); }
    const_iterator end() const { return const_iterator(this, N); }

private:
    static unsigned int index(E flag)
    {
        const long long k = static_cast<long long>(flag);
        if (k < 0 || k >= static_cast<long long>(N))
            debug::fail(__FILE__, __LINE__, "Assertion '%s' failed",
                        "(int)flag >= 0 && flag < (T)NUMBER_OF_BITS");
        return static_cast<unsigned int>(k);
    }

    // The lowest set flag number >= k, or N.
    unsigned int findFrom(unsigned int k) const
    {
        while (k < N) {
            const std::uint32_t rest = m_words[k / 32] >> (k % 32);
            if (rest)
                return k + static_cast<unsigned int>(__builtin_ctz(rest));
            k = (k / 32 + 1) * 32;
        }
        return N;
    }

    std::uint32_t m_words[NUMBER_OF_WORDS];
};

} // namespace base
} // namespace tamrix
