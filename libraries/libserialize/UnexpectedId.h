// An id byte other than the one the reader expected. Built from the expected
// id and the one seen ("Expected id 0xcc, seen 0xc1.") or from the kind being
// read and the id seen ("Unexpected id deserializing integer, seen 0xc1.");
// ids are printed in lower-case hexadecimal without leading zeros.
#pragma once

#include "libserialize/SerializeError.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace serialize {

class UnexpectedId : public SerializeError {
public:
    UnexpectedId(std::uint8_t expected, std::uint8_t seen, const char* file, unsigned int line);
    UnexpectedId(const std::string& what, std::uint8_t seen, const char* file, unsigned int line);
    ~UnexpectedId() override;
};

} // namespace serialize
} // namespace tamrix
