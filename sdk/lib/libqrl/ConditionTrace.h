// The byte range of the tested text that made a condition true (end
// exclusive), for the diagnosis of rules.
#pragma once

#include <cstdint>

namespace tamrix {
namespace qrl {

struct ConditionTrace {
    std::int32_t begin = 0;
    std::int32_t end = 0;
};

} // namespace qrl
} // namespace tamrix
