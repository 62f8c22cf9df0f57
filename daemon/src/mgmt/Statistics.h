// The resolution of every counter and gauge the daemon keeps: a tick of one
// second and a history of sixty ticks per ring (rings of 60 s, 60 min,
// 60 h, ...).
#pragma once

namespace tamrix {
namespace sorvane {
namespace mgmt {

constexpr double STATISTICS_TICK = 1.0;
constexpr double STATISTICS_HISTORY = 60.0;

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
