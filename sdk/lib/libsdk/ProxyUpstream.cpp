#include "libsdk/ProxyUpstream.h"

namespace tamrix {
namespace sdk {

ProxyUpstream::~ProxyUpstream() = default;

} // namespace sdk
} // namespace tamrix
