#include "libnet/Waker.h"

namespace tamrix {
namespace net {

Waker::~Waker() = default;

} // namespace net
} // namespace tamrix
