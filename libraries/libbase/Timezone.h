// The zone in which a DateTime is broken down: UTC or the host's local time
// with its daylight-saving rules. Given a kind number; every number other
// than LOCAL means UTC. Never fails.
#pragma once

#include <cstdint>

namespace tamrix {
namespace base {

class Timezone {
public:
    enum Kind : uint32_t {
        UTC = 0,
        LOCAL = 1,
    };

    Timezone(uint32_t value = UTC) : kind(value) {}

    bool isLocal() const { return kind == LOCAL; }

    uint32_t kind;
};

} // namespace base
} // namespace tamrix
