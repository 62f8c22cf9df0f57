// The configuration of a system-log sink: its level range, the program name
// (ident) and facility it writes under, and whether the system-log
// connection stays open when the sink is destroyed (bit 0 of keepOpen).
// Defaults: every level, no ident, facility USER, closed on destruction.
#pragma once

#include "liblog/SinkConfig.h"
#include "liblog/SyslogFacility.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace log {

struct SyslogConfig : public SinkConfig {
    static constexpr SyslogFacility DEFAULT_FACILITY = FACILITY_USER;

    SyslogConfig() : SinkConfig(Range::ALL), facility(DEFAULT_FACILITY), keepOpen(0) {}

    std::string ident;
    SyslogFacility facility;
    uint32_t keepOpen;
};

} // namespace log
} // namespace tamrix
