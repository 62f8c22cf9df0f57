// What the classification database knows of one similarity code of a mail
// or of one reported part: its id there, how many mails with it it has
// seen, its verdict on it (an svproto mail-type value, 0 for none) and when
// it first saw it. A plain value; all zero by default.
#pragma once

#include "libbase/Timestamp.h"

#include <cstdint>

namespace tamrix {
namespace engine {

class Simcode {
public:
    Simcode();

    std::uint64_t id;
    std::uint64_t count;
    std::int32_t state;
    base::Timestamp firstSeen;
};

} // namespace engine
} // namespace tamrix
