// The field readers of the DNS wire format that the message and record
// parsers are built from. Each reads one field starting at position, never
// past end (the end of the record data, or of the message), and returns the
// position after it; message and size are the whole message, which
// compressed names may point anywhere into. Fields: an address (the whole
// range, exactly 4 or 16 bytes), 16- and 32-bit big-endian numbers, a
// possibly compressed domain name (expanded by c-ares: no trailing dot, "."
// and "\" inside labels escaped, the root as the empty text) and a list of
// character-strings (up to end). Every framing fault is BadResponse;
// c-ares running out of memory is std::bad_alloc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace net {
class IpAddress;
}

namespace dns {

template <class T>
const unsigned char* parseField(const unsigned char* position, const unsigned char* end,
                                const unsigned char* message, std::uint64_t size, T* out);

template <>
const unsigned char* parseField<net::IpAddress>(const unsigned char* position,
                                                const unsigned char* end,
                                                const unsigned char* message, std::uint64_t size,
                                                net::IpAddress* out);
template <>
const unsigned char* parseField<unsigned short>(const unsigned char* position,
                                                const unsigned char* end,
                                                const unsigned char* message, std::uint64_t size,
                                                unsigned short* out);
template <>
const unsigned char* parseField<unsigned int>(const unsigned char* position,
                                              const unsigned char* end,
                                              const unsigned char* message, std::uint64_t size,
                                              unsigned int* out);
template <>
const unsigned char* parseField<std::string>(const unsigned char* position,
                                             const unsigned char* end,
                                             const unsigned char* message, std::uint64_t size,
                                             std::string* out);
// Appends one element per character-string.
template <>
const unsigned char* parseField<std::vector<std::string>>(const unsigned char* position,
                                                          const unsigned char* end,
                                                          const unsigned char* message,
                                                          std::uint64_t size,
                                                          std::vector<std::string>* out);

} // namespace dns
} // namespace tamrix
