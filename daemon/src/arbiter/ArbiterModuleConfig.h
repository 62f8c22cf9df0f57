// The arbiter module's settings: the arbiter's own, and the numbers of
// arbiter and of reprocess (thaw) worker threads. The configuration refuses
// 0 arbiter threads, and 0 thaw threads while freezing is on. A plain
// record with its defaults.
#pragma once

#include "arbiter/ArbiterConfig.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace arbiter {

struct ArbiterModuleConfig : public ArbiterConfig {
    static constexpr std::uint32_t DEFAULT_ARBITER_THREADS = 32;
    static constexpr std::uint32_t DEFAULT_THAW_THREADS = 10;

    ArbiterModuleConfig();

    std::uint32_t arbiterThreads;
    std::uint32_t thawThreads;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
