#include "smtpin/SpfSettings.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

SpfSettings::SpfSettings() : ignoreInvalidRecords(false) {}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
