#include "libsender/Condition.h"

namespace tamrix {
namespace sender {

Condition::~Condition() = default;

} // namespace sender
} // namespace tamrix
