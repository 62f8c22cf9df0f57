// A 64-bit gauge reading as a Gauge32 holds it: values above 4294967295
// stay at 4294967295 (a gauge latches at its maximum, it never wraps).
#pragma once

#include <cstdint>
#include <limits>

namespace tamrix {
namespace mgmt {
namespace snmp {

inline unsigned int toGauge32(uint64_t value)
{
    const uint64_t most = std::numeric_limits<uint32_t>::max();
    return static_cast<unsigned int>(value < most ? value : most);
}

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
