/*
 * Hashes an array of 32-bit words. It adds them three at a time into three state words and mixes
 * after each block that leaves more words behind. The last one to three words go through a final
 * scramble, and the third state word is the result.
 */
#include "libstructure/Hashword.h"

namespace tamrix {
namespace structure {
namespace fingerprint {

namespace {

std::uint32_t rotate(std::uint32_t x, int k)
{
    // Callers pass k from 4 to 25 only, so neither shift reaches 32 bits.
    return (x << k) | (x >> (32 - k));
}

void mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c)
{
    a -= c; a ^= rotate(c, 4);  c += b;
    b -= a; b ^= rotate(a, 6);  a += c;
    c -= b; c ^= rotate(b, 8);  b += a;
    a -= c; a ^= rotate(c, 16); c += b;
    b -= a; b ^= rotate(a, 19); a += c;
    c -= b; c ^= rotate(b, 4);  b += a;
}

void finish(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c)
{
    c ^= b; c -= rotate(b, 14);
    a ^= c; a -= rotate(c, 11);
    b ^= a; b -= rotate(a, 25);
    c ^= b; c -= rotate(b, 16);
    a ^= c; a -= rotate(c, 4);
    b ^= a; b -= rotate(a, 14);
    c ^= b; c -= rotate(b, 24);
}

} // namespace

std::uint32_t hashword(const std::uint32_t* words, std::size_t count, std::uint32_t initial)
{
    // The length in bytes (count × 4) and the initial value seed all three words, so arrays that
    // differ only in length hash differently.
    std::uint32_t a = 0xdeadbeef + (static_cast<std::uint32_t>(count) << 2) + initial;
    std::uint32_t b = a;
    std::uint32_t c = a;
    // A last block of exactly three is left to finish, not mix. For example, 6 words give one mix
    // and then one finish, and 5 words give one mix and two words into finish.
    while (count > 3) {
        a += words[0];
        b += words[1];
        c += words[2];
        mix(a, b, c);
        count -= 3;
        words += 3;
    }
    // Count can be 0 here only for an empty array, since the loop stops at 1 to 3. The seeded
    // value is returned without a final scramble.
    if (count == 0)
        return c;
    if (count == 3)
        c += words[2];
    if (count >= 2)
        b += words[1];
    a += words[0];
    finish(a, b, c);
    return c;
}

} // namespace fingerprint
} // namespace structure
} // namespace tamrix
