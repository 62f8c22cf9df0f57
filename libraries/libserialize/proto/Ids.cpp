/*
 * Classifies id bytes and moves them between streams. defaultId sorts each byte into its kind by
 * range tests. encodeId and decodeId pass one raw byte. verifyId peeks first and takes the byte
 * only once it has been accepted or recognised as an error or fatal marker. The extended-id coders
 * count the run of 0xC0 bytes to learn how many id bytes follow it.
 */
#include "libserialize/proto/Ids.h"

#include "libio/InputStream.h"
#include "libio/OutputStream.h"
#include "libserialize/ErrorInfo.h"
#include "libserialize/ErrorResponse.h"
#include "libserialize/FatalResponse.h"
#include "libserialize/OutOfRange.h"
#include "libserialize/PrematureEndOfFile.h"
#include "libserialize/SizeLimitExceeded.h"
#include "libserialize/UnexpectedId.h"
#include "libserialize/proto/Coders.h"

namespace tamrix {
namespace serialize {
namespace proto {

std::uint8_t defaultId(std::uint8_t id)
{
    if (id < 0x80)
        return ID_MEMBER;
    // Masking the top two bits selects 0x80-0xBF; for example 0xA5 & 0xC0 is 0x80.
    if ((id & 0xC0) == 0x80)
        return ID_SMALL_UNSIGNED;
    // Both booleans fold to 0xFE, so a reader expecting a bool accepts either byte and reads the
    // value from the low bit.
    if (id == ID_FALSE || id == ID_TRUE)
        return ID_FALSE;
    if (id == 0xD2 || id == 0xD3)
        return ID_UNSKIPPABLE;
    if ((id >= 0xD4 && id <= 0xF9) || id == 0xC7)
        throw OutOfRange("default id", __FILE__, __LINE__);
    // Every byte not handled above is its own kind, such as 0xC1 or 0xFA.
    return id;
}

namespace impl {

std::uint64_t encodeId(std::uint8_t id, io::OutputStream& out)
{
    writeBytes(out, &id, 1);
    return 1;
}

std::uint64_t decodeId(std::uint8_t& id, io::InputStream& in, std::uint64_t limit)
{
    if (limit == 0)
        throw SizeLimitExceeded("id type", __FILE__, __LINE__);
    const int c = in.get();
    if (c < 0)
        throw PrematureEndOfFile("id type", __FILE__, __LINE__);
    id = static_cast<std::uint8_t>(c);
    return 1;
}

std::uint64_t verifyId(std::uint8_t& seen, std::uint8_t expected, io::InputStream& in, std::uint64_t limit)
{
    if (limit == 0)
        throw SizeLimitExceeded("id type", __FILE__, __LINE__);
    // The byte is peeked, not taken, so a byte that fails the kind check below is still in the
    // stream.
    const int c = in.peek();
    if (c < 0)
        throw PrematureEndOfFile("id type", __FILE__, __LINE__);
    seen = static_cast<std::uint8_t>(c);
    // This is tested before defaultId because defaultId maps 0xFA and 0xFB to themselves, so a
    // marker would otherwise surface as UnexpectedId.
    if ((seen == ID_FATAL && expected != ID_FATAL) || (seen == ID_ERROR && expected != ID_ERROR)) {
        in.get();
        ErrorInfo info(0, "");
        // The marker byte has used one byte of limit, and the check above guarantees that limit is
        // at least 1.
        decode(info, in, limit - 1);
        if (seen == ID_FATAL)
            throw FatalResponse(info, __FILE__, __LINE__);
        throw ErrorResponse(info, __FILE__, __LINE__);
    }
    if (defaultId(seen) != expected)
        throw UnexpectedId(expected, seen, __FILE__, __LINE__);
    in.get();
    return 1;
}

std::uint64_t verifyId(std::uint8_t expected, io::InputStream& in, std::uint64_t limit)
{
    std::uint8_t seen = 0;
    return verifyId(seen, expected, in, limit);
}

std::uint64_t encodeIdEx(const std::vector<std::uint8_t>& id, io::OutputStream& out)
{
    if (id.empty())
        throw SerializeError("Empty extended id.", __FILE__, __LINE__);
    const std::uint8_t extended = ID_EXTENDED;
    for (std::size_t i = 1; i < id.size(); ++i)
        writeBytes(out, &extended, 1);
    writeBytes(out, id.data(), id.size());
    // For example, a 3-byte id writes two 0xC0 and then the 3 id bytes: 5 = 2 * 3 - 1.
    return 2 * id.size() - 1;
}

std::uint64_t decodeIdEx(std::vector<std::uint8_t>& id, io::InputStream& in, std::uint64_t limit)
{
    id.clear();
    // The 0xC0 bytes so far, the one taken by the caller included; room is
    // needed for that many id bytes and the size that follows them.
    std::uint64_t count = 1;
    if (limit < 2 * count)
        throw SizeLimitExceeded("extended id", __FILE__, __LINE__);
    // Each further 0xC0 needs two more bytes of limit: with limit 5 a second 0xC0 passes (4) and a
    // third fails (6). End of input also ends this loop, and the reads below then raise
    // PrematureEndOfFile.
    while (in.peek() == ID_EXTENDED) {
        if (limit < 2 * (count + 1))
            throw SizeLimitExceeded("extended id", __FILE__, __LINE__);
        in.get();
        ++count;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const int c = in.get();
        if (c < 0)
            throw PrematureEndOfFile("extended id", __FILE__, __LINE__);
        id.push_back(static_cast<std::uint8_t>(c));
    }
    return 2 * count - 1;
}

} // namespace impl
} // namespace proto
} // namespace serialize
} // namespace tamrix
