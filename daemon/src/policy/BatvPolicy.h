// Whether a bounce to a recipient (or to a configured domain) must carry a
// valid BATV tag. A plain value; nothing fails.
#pragma once

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace policy {

enum BatvPolicy : int32_t {
    BATV_OPTIONAL = 0,
    BATV_ENFORCED = 1,
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix
