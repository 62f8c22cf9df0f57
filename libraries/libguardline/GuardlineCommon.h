// The small shared values of the guardline admission client: protocol ids
// (the letters "g" "l" and a major and minor version in 32 bits), the 64-bit
// peer ids of clients and servers (type letter, address and port, 24 random
// bits from base::StdRandom), the session-id base a server may number its
// sessions from, and the cleaning of server texts before they reach SMTP
// replies and log lines. Given versions, ids, socket addresses and texts;
// produces numbers and texts. Nothing here fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace tamrix {
namespace net {
class SocketAddress;
}

namespace guardline {

// Major version first, minor version second.
typedef std::pair<unsigned char, unsigned char> ProtocolVersion;

// Type letters of peer ids (bits 63 to 56).
constexpr std::uint8_t CLIENT_TYPE_LETTER = 'c';
constexpr std::uint8_t SERVER_TYPE_LETTER = 's';

// The longest server text (verdict text, abort reason) passed on.
constexpr std::size_t MAX_REPLY_TEXT_LENGTH = 256;

// From the most significant byte: 'g', 'l', major, minor.
std::uint32_t toProtocolId(const ProtocolVersion& version);
// (major, minor) of an id that starts with "gl"; (0, 0) for any other.
ProtocolVersion toProtocolVersion(unsigned int id);
// "<major>.<minor>" in decimal; "0.0" for an id that does not start with
// "gl".
std::string toProtocolVersionString(unsigned int id);

// Type letter, then the first four address bytes exclusive-or the port,
// then 24 random bits.
std::uint64_t generateGuardlineClientId(const net::SocketAddress& address);
std::uint64_t generateGuardlineServerId(const net::SocketAddress& address);
// The top byte is the server letter.
bool isServerTypeId(std::uint64_t id);

// Hundredths of a second since the epoch, shifted into the upper 32 bits.
std::uint64_t generateSessionIdBase();

// A server text made safe for one reply or log line: every control byte
// (below 0x20, and 0x7F) becomes a blank, and the text is cut to
// MAX_REPLY_TEXT_LENGTH octets.
std::string toReplyText(const std::string& text);

} // namespace guardline
} // namespace tamrix
