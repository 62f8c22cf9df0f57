/*
 * Wire-format readers that check every read against the record's end and, for names, against the
 * whole message. Numbers are assembled big-endian byte by byte. Names are delegated to c-ares and
 * charged only for the bytes they occupy at position. Any framing fault throws BadResponse.
 */
#include "libdns/DnsField.h"

#include "libbase/Guard.h"
#include "libdns/BadResponse.h"
#include "libnet/IpAddress.h"

#include <ares.h>

#include <climits>
#include <new>

namespace tamrix {
namespace dns {

namespace {

// What is left between position and end; a position outside the range is a
// framing fault.
std::uint64_t remaining(const unsigned char* position, const unsigned char* end)
{
    // A reader that was handed a position already past end has been misframed by a previous field.
    if (position > end)
        throw BadResponse(__FILE__, __LINE__);
    return static_cast<std::uint64_t>(end - position);
}

} // namespace

template <>
const unsigned char* parseField<net::IpAddress>(const unsigned char* position,
                                                const unsigned char* end, const unsigned char*,
                                                std::uint64_t, net::IpAddress* out)
{
    const std::uint64_t length = remaining(position, end);
    // The address takes the whole remaining range, so a record with trailing bytes is rejected
    // rather than cut short.
    if (length != 4 && length != 16)
        throw BadResponse(__FILE__, __LINE__);
    *out = net::IpAddress(position, static_cast<std::size_t>(length));
    return end;
}

template <>
const unsigned char* parseField<unsigned short>(const unsigned char* position,
                                                const unsigned char* end, const unsigned char*,
                                                std::uint64_t, unsigned short* out)
{
    // Example: bytes 0x01 0x02 read as 258.
    if (remaining(position, end) < 2)
        throw BadResponse(__FILE__, __LINE__);
    *out = static_cast<unsigned short>((position[0] << 8) | position[1]);
    return position + 2;
}

template <>
const unsigned char* parseField<unsigned int>(const unsigned char* position,
                                              const unsigned char* end, const unsigned char*,
                                              std::uint64_t, unsigned int* out)
{
    // Example: bytes 0x00 0x00 0x01 0x00 read as 256.
    if (remaining(position, end) < 4)
        throw BadResponse(__FILE__, __LINE__);
    *out = (static_cast<unsigned int>(position[0]) << 24) |
           (static_cast<unsigned int>(position[1]) << 16) |
           (static_cast<unsigned int>(position[2]) << 8) | static_cast<unsigned int>(position[3]);
    return position + 4;
}

template <>
const unsigned char* parseField<std::string>(const unsigned char* position,
                                             const unsigned char* end,
                                             const unsigned char* message, std::uint64_t size,
                                             std::string* out)
{
    // c-ares measures messages with an int.
    if (size > static_cast<std::uint64_t>(INT_MAX) || position < message ||
        position >= message + size)
        throw BadResponse(__FILE__, __LINE__);
    // encoded is the number of bytes the name takes at position; a compression pointer takes 2
    // bytes however long the expanded name is, so only encoded is checked against the record's
    // end.
    const std::uint64_t limit = remaining(position, end);
    char* expanded = nullptr;
    long encoded = 0;
    const int status = ares_expand_name(position, message, static_cast<int>(size), &expanded, &encoded);
    // The guard frees the c-ares string on every exit, including both throws below.
    base::Guard<char*> release(expanded, [](char* text) {
        if (text)
            ares_free_string(text);
    });
    if (status == ARES_ENOMEM)
        throw std::bad_alloc();
    if (status != ARES_SUCCESS || encoded < 0 || static_cast<std::uint64_t>(encoded) > limit)
        throw BadResponse(__FILE__, __LINE__);
    // The text is copied before the guard frees it.
    out->assign(expanded);
    return position + encoded;
}

template <>
const unsigned char* parseField<std::vector<std::string>>(const unsigned char* position,
                                                          const unsigned char* end,
                                                          const unsigned char*, std::uint64_t,
                                                          std::vector<std::string>* out)
{
    // Called only for its framing check; the result is not needed.
    remaining(position, end);
    while (position < end) {
        // Each character-string is a length byte followed by that many bytes. Example: 03 61 62 63
        // 00 appends "abc" and "". An empty range appends nothing, and out is never cleared.
        const std::uint64_t length = *position++;
        if (length > static_cast<std::uint64_t>(end - position))
            throw BadResponse(__FILE__, __LINE__);
        out->emplace_back(reinterpret_cast<const char*>(position), static_cast<std::size_t>(length));
        position += length;
    }
    return position;
}

} // namespace dns
} // namespace tamrix
