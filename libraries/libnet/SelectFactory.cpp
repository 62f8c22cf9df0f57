#include "libnet/SelectFactory.h"

namespace tamrix {
namespace net {

SelectFactory::~SelectFactory() = default;

} // namespace net
} // namespace tamrix
