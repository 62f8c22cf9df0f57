#include "libengine/AntivirConfig.h"

namespace tamrix {
namespace engine {

AntivirConfig::AntivirConfig() : enabled(true), scanAlways(false), maxPoolSize(0) {}

} // namespace engine
} // namespace tamrix
