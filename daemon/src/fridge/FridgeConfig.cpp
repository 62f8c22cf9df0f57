#include "fridge/FridgeConfig.h"

namespace tamrix {
namespace sorvane {
namespace fridge {

FridgeConfig::FridgeConfig() : snmpEnabled(false) {}

} // namespace fridge
} // namespace sorvane
} // namespace tamrix
