/*
 * Defaults: GTUBE and both converter flags off; cacheKey is DEFAULT_CACHE_KEY without its final
 * byte.
 */
#include "libengine/EngineConfig.h"

namespace tamrix {
namespace engine {

EngineConfig::EngineConfig()
    : enableGtube(false),
      plainTextConverterFlag(false),
      htmlConverterFlag(false),
      cacheKey(DEFAULT_CACHE_KEY, sizeof DEFAULT_CACHE_KEY - 1)
{
}

} // namespace engine
} // namespace tamrix
