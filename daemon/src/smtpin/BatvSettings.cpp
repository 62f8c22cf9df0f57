#include "smtpin/BatvSettings.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

BatvSettings::BatvSettings() : enable(false), delayReject(false) {}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
