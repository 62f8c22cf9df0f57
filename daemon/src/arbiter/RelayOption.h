// Bits of the set of relay options a delivery gets from the arbiter's
// settings: whether a delivery names the connecting client by XFORWARD or
// XCLIENT when the client sent no such parameters itself.
#pragma once

namespace tamrix {
namespace sorvane {
namespace arbiter {

enum RelayOption {
    AUTO_XFORWARD = 0,
    AUTO_XCLIENT = 1,
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
