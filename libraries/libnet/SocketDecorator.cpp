#include "libnet/SocketDecorator.h"

namespace tamrix {
namespace net {

SocketDecorator::~SocketDecorator() = default;

} // namespace net
} // namespace tamrix
