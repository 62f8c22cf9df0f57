/*
 * Holds the out-of-line writers and readers for netmasks, booleans, doubles, times, strings and
 * network addresses. Except for bools, whose id byte is the value, each writer emits the id byte
 * unless withoutId is set, then the body through a coder, and returns the sum of both counts. Each
 * reader resets its target first and then checks the id under limit. Timestamps and time
 * differences reuse the double body under their own ids, and e-mail addresses and domain names
 * reuse the string body. On writing they convert through seconds() and toString(), and on reading
 * through constructors.
 */
#include "libserialize/proto/Serializer.h"

namespace tamrix {
namespace serialize {
namespace proto {

std::uint64_t skipMember(io::InputStream& in, std::uint64_t limit)
{
    return impl::skipByType(in, limit);
}

std::uint64_t ValueTraits<net::Netmask>::write(const net::Netmask& value, io::OutputStream& out, bool withoutId)
{
    const std::uint64_t n = withoutId ? 0 : impl::encodeId(ID, out);
    return n + impl::encode(value, out);
}

std::uint64_t ValueTraits<net::Netmask>::read(net::Netmask& value, io::InputStream& in, std::uint64_t limit,
                                              bool withoutId)
{
    clear(value);
    // n is 0 or 1, so the body decoder gets the whole limit when there is no id, and one byte less
    // after an id.
    const std::uint64_t n = withoutId ? 0 : impl::verifyId(ID, in, limit);
    return n + impl::decode(value, in, limit - n);
}

namespace impl {

template <>
std::uint64_t serialize<std::string>(const std::string& value, io::OutputStream& out, std::uint8_t id,
                                     bool withoutId)
{
    const std::uint64_t n = withoutId ? 0 : encodeId(id, out);
    return n + encode(value, out);
}

template <>
std::uint64_t deserialize<std::string>(std::string& target, io::InputStream& in, std::uint64_t limit,
                                       std::uint8_t id, bool withoutId)
{
    // The string is cleared first, so a failed id check leaves it empty.
    target.clear();
    const std::uint64_t n = withoutId ? 0 : verifyId(id, in, limit);
    return n + decode(target, in, limit - n);
}

template <>
std::uint64_t serialize<double>(const double& value, io::OutputStream& out, std::uint8_t id, bool withoutId)
{
    const std::uint64_t n = withoutId ? 0 : encodeId(id, out);
    return n + encode(value, out);
}

template <>
std::uint64_t deserialize<double>(double& target, io::InputStream& in, std::uint64_t limit, std::uint8_t id,
                                  bool withoutId)
{
    target = 0.0;
    const std::uint64_t n = withoutId ? 0 : verifyId(id, in, limit);
    return n + decode(target, in, limit - n);
}

std::uint64_t writePlain(bool value, io::OutputStream& out, bool)
{
    // The id byte is the whole value: withoutId is ignored, and a bool always takes one byte.
    return encodeId(value ? ID_TRUE : ID_FALSE, out);
}

std::uint64_t readPlain(bool& value, io::InputStream& in, std::uint64_t limit, bool)
{
    value = false;
    std::uint8_t seen = 0;
    // ID_FALSE matches both 0xFE and 0xFF, since defaultId folds them together.
    const std::uint64_t n = verifyId(seen, ID_FALSE, in, limit);
    // The low bit decides the value: 0xFF gives true and 0xFE gives false.
    value = (seen & 1) != 0;
    return n;
}

std::uint64_t writePlain(double value, io::OutputStream& out, bool withoutId)
{
    return serialize(value, out, ID_DOUBLE, withoutId);
}

std::uint64_t readPlain(double& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
{
    return deserialize(value, in, limit, ID_DOUBLE, withoutId);
}

std::uint64_t writePlain(const base::Timestamp& value, io::OutputStream& out, bool withoutId)
{
    // Only the seconds travel, as a double body under the timestamp id.
    return serialize(value.seconds(), out, ID_TIMESTAMP, withoutId);
}

std::uint64_t readPlain(base::Timestamp& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
{
    value = base::Timestamp();
    double seconds = 0.0;
    const std::uint64_t n = deserialize(seconds, in, limit, ID_TIMESTAMP, withoutId);
    // value was reset above, so a failed read leaves the default timestamp rather than an earlier
    // one.
    value = base::Timestamp(seconds);
    return n;
}

std::uint64_t writePlain(const base::Timediff& value, io::OutputStream& out, bool withoutId)
{
    return serialize(value.seconds(), out, ID_TIMEDIFF, withoutId);
}

std::uint64_t readPlain(base::Timediff& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
{
    value = base::Timediff();
    double seconds = 0.0;
    const std::uint64_t n = deserialize(seconds, in, limit, ID_TIMEDIFF, withoutId);
    value = base::Timediff(seconds);
    return n;
}

std::uint64_t writePlain(const std::string& value, io::OutputStream& out, bool withoutId)
{
    return serialize(value, out, ID_STRING, withoutId);
}

std::uint64_t readPlain(std::string& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
{
    return deserialize(value, in, limit, ID_STRING, withoutId);
}

std::uint64_t writePlain(const net::IpAddress& value, io::OutputStream& out, bool withoutId)
{
    const std::uint64_t n = withoutId ? 0 : encodeId(ID_IP_ADDRESS, out);
    return n + encode(value, out);
}

std::uint64_t readPlain(net::IpAddress& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
{
    value = net::IpAddress();
    const std::uint64_t n = withoutId ? 0 : verifyId(ID_IP_ADDRESS, in, limit);
    return n + decode(value, in, limit - n);
}

std::uint64_t writePlain(const net::SocketAddress& value, io::OutputStream& out, bool withoutId)
{
    std::uint64_t n = withoutId ? 0 : encodeId(ID_SOCKET_ADDRESS, out);
    n += encode(value.ip(), out);
    // The cast picks the 16-bit unsigned coder, matching the uint16_t that the reader decodes the
    // port into.
    return n + encode(static_cast<std::uint16_t>(value.port()), out);
}

std::uint64_t readPlain(net::SocketAddress& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
{
    value = net::SocketAddress();
    std::uint64_t n = withoutId ? 0 : verifyId(ID_SOCKET_ADDRESS, in, limit);
    net::IpAddress address;
    // Each body gets the limit left after what has already been consumed, so the address and port
    // together stay within limit.
    n += decode(address, in, limit - n);
    // The address is set as soon as it is decoded, so when the port read fails, the address stays
    // in value.
    value.setIp(address);
    std::uint16_t port = 0;
    n += decode(port, in, limit - n);
    value.setPort(port);
    return n;
}

std::uint64_t writePlain(const net::EmailAddress& value, io::OutputStream& out, bool withoutId)
{
    return serialize(value.toString(), out, ID_EMAIL_ADDRESS, withoutId);
}

std::uint64_t readPlain(net::EmailAddress& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
{
    value = net::EmailAddress();
    std::string text;
    const std::uint64_t n = deserialize(text, in, limit, ID_EMAIL_ADDRESS, withoutId);
    // If the parsing constructor throws, value keeps the default assigned above.
    value = net::EmailAddress(text);
    return n;
}

std::uint64_t writePlain(const net::DomainName& value, io::OutputStream& out, bool withoutId)
{
    return serialize(value.toString(), out, ID_DOMAIN_NAME, withoutId);
}

std::uint64_t readPlain(net::DomainName& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
{
    value = net::DomainName();
    std::string text;
    const std::uint64_t n = deserialize(text, in, limit, ID_DOMAIN_NAME, withoutId);
    // As with e-mail addresses, a text that fails to parse leaves the default domain name.
    value = net::DomainName(text);
    return n;
}

} // namespace impl
} // namespace proto
} // namespace serialize
} // namespace tamrix
