/*
 * Formats the two unexpected-id messages, one naming the expected id and one naming the kind being
 * read, each ending with the seen id in hexadecimal, and passes them to SerializeError.
 */
#include "libserialize/UnexpectedId.h"

#include "libbase/Convert.h"

namespace tamrix {
namespace serialize {

namespace {

std::string hex(std::uint8_t id)
{
    // Gives ids in the messages' form, so id 0x0c becomes "c" and is printed as 0xc.
    return base::itostr<unsigned char>(id, 16, 0);
}

} // namespace

UnexpectedId::UnexpectedId(std::uint8_t expected, std::uint8_t seen, const char* file, unsigned int line)
    : SerializeError("Expected id 0x" + hex(expected) + ", seen 0x" + hex(seen) + ".", file, line)
{
}

UnexpectedId::UnexpectedId(const std::string& what, std::uint8_t seen, const char* file, unsigned int line)
    : SerializeError("Unexpected id deserializing " + what + ", seen 0x" + hex(seen) + ".", file, line)
{
}

UnexpectedId::~UnexpectedId() = default;

} // namespace serialize
} // namespace tamrix
