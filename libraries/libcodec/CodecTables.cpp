/*
 * Defines the lookup tables shared by the text codecs, building the Base64 reverse map at compile
 * time from the alphabet. It also converts a single hex digit to its value.
 */
#include "libcodec/CodecTables.h"

#include <array>

namespace tamrix {
namespace codec {

// constexpr, so that the decode map below can be built from it at compile
// time.
constexpr char ENCODE_MAP[66] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

namespace {

constexpr std::array<unsigned char, 256> makeDecodeMap()
{
    std::array<unsigned char, 256> map{};
    // Every byte starts as invalid, so only the 64 alphabet characters and the padding sign get
    // other values.
    for (unsigned int i = 0; i < 256; ++i)
        map[i] = 0xFF;
    for (unsigned int i = 0; i < 64; ++i)
        map[static_cast<unsigned char>(ENCODE_MAP[i])] = static_cast<unsigned char>(i);
    map['='] = 0x80;
    return map;
}

constexpr std::array<unsigned char, 256> DECODE_TABLE = makeDecodeMap();

} // namespace

const unsigned char* const DECODE_MAP = DECODE_TABLE.data();

const char HEX_DIGITS[17] = "0123456789abcdef";
const char HEX_UDIGITS[17] = "0123456789ABCDEF";
const char RESERVED_LITERALS[] = ":/?#[]@!$&'()*+,;=";

int hexValue(unsigned char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    // Any byte that is neither a decimal digit nor a lower-case letter is taken as upper case, so
    // 'C' gives 12; the caller's isxdigit check keeps other bytes away.
    return digit - 'A' + 10;
}

} // namespace codec
} // namespace tamrix
