#include "libthread/SharedPoolEvent.h"

namespace tamrix {
namespace thread {

SharedPoolEvent::SharedPoolEvent() = default;

SharedPoolEvent::~SharedPoolEvent() = default;

} // namespace thread
} // namespace tamrix
