#include "libengine/ScanResult.h"

namespace tamrix {
namespace engine {

ScanResult::ScanResult()
    : type(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL), reasonId(0), counter(0), certified(false) {}

} // namespace engine
} // namespace tamrix
