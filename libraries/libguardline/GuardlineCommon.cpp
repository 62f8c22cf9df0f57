/*
 * Computes the protocol ids, peer ids and session-id base described by the declarations, and
 * cleans server texts. Each function works only from its arguments, the clock and the process-wide
 * random generator.
 */
#include "libguardline/GuardlineCommon.h"

#include "libbase/Ascii.h"
#include "libbase/StdRandom.h"
#include "libbase/Timestamp.h"
#include "libnet/SocketAddress.h"

namespace tamrix {
namespace guardline {

namespace {

const std::uint32_t PROTOCOL_LETTERS = 0x676C0000u; // "gl"

// The letter takes bits 63 to 56, the address mixed with the port bits 55 to 24, and the random
// part the lowest bits.
std::uint64_t generatePeerId(std::uint8_t letter, const net::SocketAddress& address)
{
    const unsigned char* bytes = address.ip().data();
    // Only the first four bytes of ip() are read, most significant first. For example, bytes 0A 00
    // 00 01 with port 25 give 0x0A000001 ^ 0x19 = 0x0A000018.
    const std::uint32_t ip = (static_cast<std::uint32_t>(bytes[0]) << 24) |
                             (static_cast<std::uint32_t>(bytes[1]) << 16) |
                             (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
    const std::uint32_t mixed = ip ^ static_cast<std::uint32_t>(address.port());
    // The top 24 bits of the random number.
    const std::uint32_t random = base::StdRandom::instance().get() >> 8;
    return (static_cast<std::uint64_t>(letter) << 56) | (static_cast<std::uint64_t>(mixed) << 24) | random;
}

} // namespace

std::uint32_t toProtocolId(const ProtocolVersion& version)
{
    // For example, version (3, 0) puts 0x03 in bits 15 to 8 and 0x00 in bits 7 to 0, below the
    // letters in the upper half.
    return PROTOCOL_LETTERS | (static_cast<std::uint32_t>(version.first) << 8) | version.second;
}

ProtocolVersion toProtocolVersion(unsigned int id)
{
    // Any id whose upper 16 bits are not the letters maps to (0, 0), which toProtocolVersionString
    // prints as "0.0".
    if ((id & 0xFFFF0000u) != PROTOCOL_LETTERS)
        return ProtocolVersion(0, 0);
    return ProtocolVersion(static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id));
}

std::string toProtocolVersionString(unsigned int id)
{
    const ProtocolVersion version = toProtocolVersion(id);
    return std::to_string(version.first) + "." + std::to_string(version.second);
}

std::uint64_t generateGuardlineClientId(const net::SocketAddress& address)
{
    return generatePeerId(CLIENT_TYPE_LETTER, address);
}

std::uint64_t generateGuardlineServerId(const net::SocketAddress& address)
{
    return generatePeerId(SERVER_TYPE_LETTER, address);
}

bool isServerTypeId(std::uint64_t id)
{
    return (id >> 56) == SERVER_TYPE_LETTER;
}

std::uint64_t generateSessionIdBase()
{
    const double hundredths = base::Timestamp::now().seconds() * 100.0;
    // Only the low 32 bits of the hundredths count survive the shift, so the base repeats every
    // 2^32 hundredths, about 497 days; its lower 32 bits are always zero.
    return static_cast<std::uint64_t>(hundredths) << 32;
}

std::string toReplyText(const std::string& text)
{
    // The text is cut before it is cleaned, by octets, so a multi-byte character can be split at
    // the cut. An empty or short text passes whole.
    std::string result = text.substr(0, MAX_REPLY_TEXT_LENGTH);
    for (char& c : result)
        if (base::ascii::isControl(static_cast<unsigned char>(c)))
            c = ' ';
    return result;
}

} // namespace guardline
} // namespace tamrix
