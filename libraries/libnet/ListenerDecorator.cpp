#include "libnet/ListenerDecorator.h"

namespace tamrix {
namespace net {

ListenerDecorator::~ListenerDecorator() = default;

} // namespace net
} // namespace tamrix
