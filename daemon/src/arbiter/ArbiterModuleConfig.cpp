#include "arbiter/ArbiterModuleConfig.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

ArbiterModuleConfig::ArbiterModuleConfig()
    : arbiterThreads(DEFAULT_ARBITER_THREADS), thawThreads(DEFAULT_THAW_THREADS)
{
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
