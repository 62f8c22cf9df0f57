/*
 * Builds the "no cipher" default and swaps two Ciphers member by member, exchanging string buffers
 * without copying text.
 */
#include "libssl/Cipher.h"

#include <utility>

namespace tamrix {
namespace ssl {

Cipher::Cipher() : name("(NONE)"), version("(NONE)"), bits(0), algorithmBits(0)
{
}

void Cipher::swap(Cipher& other)
{
    name.swap(other.name);
    version.swap(other.version);
    std::swap(bits, other.bits);
    std::swap(algorithmBits, other.algorithmBits);
}

} // namespace ssl
} // namespace tamrix
