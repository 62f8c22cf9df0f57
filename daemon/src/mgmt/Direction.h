// Which way a service or connection goes: one this daemon provides
// (inbound) or one it uses (an outbound relay).
#pragma once

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace mgmt {

enum Direction : uint32_t {
    DIRECTION_IN = 0,
    DIRECTION_OUT = 1,
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
