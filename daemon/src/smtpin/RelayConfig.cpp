#include "smtpin/RelayConfig.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

RelayConfig::RelayConfig() : heloPassthrough(false) {}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
