// The bodies of the tagged serialisation's values, without their id bytes:
// integers and sizes as groups of bits, least significant group first (the
// first byte carries six bits and the sign, each further byte seven, bit 0 of
// every byte announcing another); floating-point numbers as sign and exponent
// flags, an exponent byte and up to eight mantissa bytes; strings as size
// and bytes; IP addresses and netmasks in network order with short forms;
// flag sets as 7-bit groups; the error record. Every encoder appends to the
// output stream, every decoder reads under a byte limit and fails with
// SizeLimitExceeded before it would pass it, with PrematureEndOfFile when the
// input ends inside the value, and with SerializeError or OutOfRange for
// bytes the encoding does not allow; all return the count of bytes written
// or consumed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace io {
class InputStream;
class OutputStream;
} // namespace io
namespace net {
class IpAddress;
class Netmask;
} // namespace net

namespace serialize {

struct ErrorInfo;

namespace proto {
namespace impl {

// Writes every byte.
void writeBytes(io::OutputStream& out, const void* data, std::size_t size);

std::uint64_t encodeSize(std::uint64_t size, io::OutputStream& out);
std::uint64_t decodeSize(std::uint64_t& size, io::InputStream& in, std::uint64_t limit);

std::uint64_t encode(std::uint8_t value, io::OutputStream& out);
std::uint64_t encode(std::uint16_t value, io::OutputStream& out);
std::uint64_t encode(std::uint32_t value, io::OutputStream& out);
std::uint64_t encode(std::uint64_t value, io::OutputStream& out);
std::uint64_t encode(std::int8_t value, io::OutputStream& out);
std::uint64_t encode(std::int16_t value, io::OutputStream& out);
std::uint64_t encode(std::int32_t value, io::OutputStream& out);
std::uint64_t encode(std::int64_t value, io::OutputStream& out);
std::uint64_t decode(std::uint8_t& value, io::InputStream& in, std::uint64_t limit);
std::uint64_t decode(std::uint16_t& value, io::InputStream& in, std::uint64_t limit);
std::uint64_t decode(std::uint32_t& value, io::InputStream& in, std::uint64_t limit);
std::uint64_t decode(std::uint64_t& value, io::InputStream& in, std::uint64_t limit);
std::uint64_t decode(std::int8_t& value, io::InputStream& in, std::uint64_t limit);
std::uint64_t decode(std::int16_t& value, io::InputStream& in, std::uint64_t limit);
std::uint64_t decode(std::int32_t& value, io::InputStream& in, std::uint64_t limit);
std::uint64_t decode(std::int64_t& value, io::InputStream& in, std::uint64_t limit);

// Exact for magnitudes from 2^-52 up to below 2^255; smaller ones are
// written as zero. Larger ones are OutOfRange "floating point type", as is
// a NaN; an infinite value fails with debug::OutOfRangeException "numeric
// overflow". A read body that announces more than eight mantissa bytes keeps
// the first eight and consumes the rest.
std::uint64_t encode(double value, io::OutputStream& out);
std::uint64_t decode(double& value, io::InputStream& in, std::uint64_t limit);

std::uint64_t encode(const std::string& value, io::OutputStream& out);
std::uint64_t decode(std::string& value, io::InputStream& in, std::uint64_t limit);

std::uint64_t encode(const net::IpAddress& value, io::OutputStream& out);
std::uint64_t decode(net::IpAddress& value, io::InputStream& in, std::uint64_t limit);

// A prefix longer than the address is written as the address's width. An
// IPv4 prefix above 32 is refused on reading (OutOfRange "netmask") before
// any address byte is taken.
std::uint64_t encode(const net::Netmask& value, io::OutputStream& out);
std::uint64_t decode(net::Netmask& value, io::InputStream& in, std::uint64_t limit);

// Bit i of the set is bit (i mod 8) of byte (i div 8).
std::uint64_t encodeFlag(const std::vector<std::uint8_t>& flags, io::OutputStream& out);
std::uint64_t decodeFlag(std::vector<std::uint8_t>& flags, io::InputStream& in, std::uint64_t limit);

// The sequence number, the size of the members, and member 1, the message.
// Other members are skipped on reading; an error or fatal marker inside the
// record is UnexpectedId, not a record of its own.
std::uint64_t encode(const ErrorInfo& value, io::OutputStream& out);
std::uint64_t decode(ErrorInfo& value, io::InputStream& in, std::uint64_t limit);

} // namespace impl
} // namespace proto
} // namespace serialize
} // namespace tamrix
