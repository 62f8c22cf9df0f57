#include "libengine/EngineConfig.h"

namespace tamrix {
namespace engine {

EngineConfig::EngineConfig() : enableGtube(false), plainTextConverterFlag(false), htmlConverterFlag(false) {}

} // namespace engine
} // namespace tamrix
