// Constant tables of the text codecs: the Base64 alphabet and its reverse
// map, the hex digits in both cases, and the reserved characters of URIs
// that the percent encoder escapes by default.
#pragma once

namespace tamrix {
namespace codec {

// The 64 characters of the RFC 4648 alphabet followed by "=".
extern const char ENCODE_MAP[66];
// 6-bit value of each alphabet character, 0x80 for "=", 0xFF otherwise.
extern const unsigned char* const DECODE_MAP;
extern const char HEX_DIGITS[17];
extern const char HEX_UDIGITS[17];
// The reserved characters of RFC 3986. Constant data, so it is ready before
// any static codec is built.
extern const char RESERVED_LITERALS[];

// The value of a hex digit of either case; the caller checked isxdigit.
int hexValue(unsigned char digit);

} // namespace codec
} // namespace tamrix
