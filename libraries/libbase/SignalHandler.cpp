#include "libbase/SignalHandler.h"

namespace tamrix {
namespace base {

SignalHandler::~SignalHandler() = default;

} // namespace base
} // namespace tamrix
