/*
 * Passes over one encoded value without building it and returns how many bytes that took.
 * skipByType reads the id byte, maps it through defaultId to a kind, and handles it by kind.
 * Id-only kinds end at the id. Sized kinds go through skipBySize. Lists and maps read their
 * element ids before skipping a byte count. Integer, address, netmask and floating kinds are
 * decoded into a scratch value that is then dropped. Every step is given only the part of the
 * limit not yet used, and kinds without a case are OutOfRange.
 */
#include "libserialize/proto/Skip.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "libserialize/OutOfRange.h"
#include "libserialize/SizeLimitExceeded.h"
#include "libserialize/proto/Coders.h"
#include "libserialize/proto/Ids.h"

#include <vector>

namespace tamrix {
namespace serialize {
namespace proto {
namespace impl {

std::uint64_t skip(io::InputStream& in, std::uint64_t count)
{
    in >> io::input_shims::skip(count);
    return count;
}

std::uint64_t skipBySize(io::InputStream& in, std::uint64_t limit)
{
    std::uint64_t size = 0;
    // decodeSize has already consumed n bytes within the limit, so limit - n cannot wrap, and a
    // size too large for the rest is refused before any body byte is taken.
    const std::uint64_t n = decodeSize(size, in, limit);
    if (size > limit - n)
        throw SizeLimitExceeded("skip", __FILE__, __LINE__);
    return n + skip(in, size);
}

std::uint64_t skipInteger(std::uint8_t id, io::InputStream& in, std::uint64_t limit)
{
    if (id == ID_SIGNED) {
        std::int64_t value = 0;
        return decode(value, in, limit);
    }
    std::uint64_t value = 0;
    return decode(value, in, limit);
}

std::uint64_t skipByType(io::InputStream& in, std::uint64_t limit)
{
    std::uint8_t id = 0;
    decodeId(id, in, limit);
    // decodeId throws SizeLimitExceeded when limit is 0, so rest cannot wrap here.
    const std::uint64_t rest = limit - 1;
    switch (defaultId(id)) {
    case ID_MEMBER:
    case ID_SMALL_UNSIGNED:
    case ID_EMPTY:
    case ID_FALSE:
        return 1;
    case ID_EXTENDED: {
        std::vector<std::uint8_t> extended;
        const std::uint64_t n = decodeIdEx(extended, in, rest);
        return 1 + n + skipBySize(in, rest - n);
    }
    case ID_STRING:
    case ID_EMAIL_ADDRESS:
    case ID_DOMAIN_NAME:
    case ID_STRUCT:
    case ID_SIZED:
        return 1 + skipBySize(in, rest);
    case ID_LIST:
    case ID_MAP: {
        std::uint64_t size = 0;
        // The size counts the body bytes after the element ids. "CA 04 C3 02 82" has size 2 and
        // element id C3, so it skips 1 + 1 + 1 + 2 = 5 bytes, while "CA 00" reads no element id
        // and gives 2.
        std::uint64_t n = decodeSize(size, in, rest);
        if (size != 0) {
            std::uint8_t element = 0;
            n += decodeId(element, in, rest - n);
            if (id == ID_MAP)
                n += decodeId(element, in, rest - n);
        }
        // This check runs after the element ids, so "CA 06 C3 02 82 04" under limit 5 fails with 3
        // bytes consumed.
        if (size > rest - n)
            throw SizeLimitExceeded("skip", __FILE__, __LINE__);
        return 1 + n + skip(in, size);
    }
    case ID_UNSIGNED:
    case ID_SIGNED:
        return 1 + skipInteger(id, in, rest);
    case ID_IP_ADDRESS: {
        net::IpAddress address;
        return 1 + decode(address, in, rest);
    }
    case ID_SOCKET_ADDRESS: {
        net::IpAddress address;
        const std::uint64_t n = decode(address, in, rest);
        std::uint64_t port = 0;
        // The port follows the address as an unsigned body and gets what is left of rest after the
        // address.
        return 1 + n + decode(port, in, rest - n);
    }
    case ID_NETMASK: {
        net::Netmask mask;
        return 1 + decode(mask, in, rest);
    }
    case ID_TIMEDIFF:
    case ID_TIMESTAMP:
    case ID_DOUBLE: {
        double value = 0.0;
        return 1 + decode(value, in, rest);
    }
    default:
        throw OutOfRange("skip", __FILE__, __LINE__);
    }
}

} // namespace impl
} // namespace proto
} // namespace serialize
} // namespace tamrix
