// The id bytes of the tagged serialisation and their coders. Every value on
// the wire starts with one id byte naming its kind; defaultId maps each of
// the 256 bytes to the id of its kind (member numbers 0x00-0x7F to 0x00,
// small unsigned integers 0x80-0xBF to 0x80, the booleans to 0xFE), and
// readers compare kinds by default id. verifyId also recognises the error
// (0xFB) and fatal (0xFA) markers a server may send in place of any value and
// raises them as ErrorResponse or FatalResponse after reading the record.
// Every reader takes a byte limit and fails with SizeLimitExceeded before it
// would read past it; the end of the input is PrematureEndOfFile; a reserved
// byte is OutOfRange "default id".
#pragma once

#include <cstdint>
#include <vector>

namespace tamrix {
namespace io {
class InputStream;
class OutputStream;
} // namespace io

namespace serialize {
namespace proto {

enum : std::uint8_t {
    ID_MEMBER = 0x00,
    ID_SMALL_UNSIGNED = 0x80,
    ID_EXTENDED = 0xC0,
    ID_STRING = 0xC1,
    ID_UNSIGNED = 0xC2,
    ID_SIGNED = 0xC3,
    ID_IP_ADDRESS = 0xC4,
    ID_SOCKET_ADDRESS = 0xC5,
    ID_NETMASK = 0xC6,
    ID_EMAIL_ADDRESS = 0xC8,
    ID_DOMAIN_NAME = 0xC9,
    ID_LIST = 0xCA,
    ID_MAP = 0xCB,
    ID_STRUCT = 0xCC,
    ID_TIMEDIFF = 0xCD,
    ID_TIMESTAMP = 0xCE,
    ID_DOUBLE = 0xCF,
    ID_EMPTY = 0xD0,
    ID_SIZED = 0xD1,
    ID_UNSKIPPABLE = 0xD2,
    ID_FATAL = 0xFA,
    ID_ERROR = 0xFB,
    ID_REQUEST = 0xFC,
    ID_RESPONSE = 0xFD,
    ID_FALSE = 0xFE,
    ID_TRUE = 0xFF,
};

// The id of the byte's kind; OutOfRange "default id" for 0xC7 and 0xD4-0xF9.
std::uint8_t defaultId(std::uint8_t id);

namespace impl {

// Every coder returns the count of bytes written or consumed.

std::uint64_t encodeId(std::uint8_t id, io::OutputStream& out);
// Takes the next byte, whatever it is.
std::uint64_t decodeId(std::uint8_t& id, io::InputStream& in, std::uint64_t limit);

// Takes the next byte when its default id is the expected one; an error or
// fatal marker (unless expected) is read whole and thrown; any other byte
// raises UnexpectedId and stays in the stream. The first form hands out the
// byte seen.
std::uint64_t verifyId(std::uint8_t& seen, std::uint8_t expected, io::InputStream& in, std::uint64_t limit);
std::uint64_t verifyId(std::uint8_t expected, io::InputStream& in, std::uint64_t limit);

// An extended id of n bytes is n bytes 0xC0 and the n id bytes; the first
// 0xC0 is the value's id byte and is written and read by the caller, so
// encodeIdEx writes the other 2n - 1 bytes (SerializeError "Empty extended
// id." for n = 0) and decodeIdEx reads them.
std::uint64_t encodeIdEx(const std::vector<std::uint8_t>& id, io::OutputStream& out);
std::uint64_t decodeIdEx(std::vector<std::uint8_t>& id, io::InputStream& in, std::uint64_t limit);

} // namespace impl
} // namespace proto
} // namespace serialize
} // namespace tamrix
