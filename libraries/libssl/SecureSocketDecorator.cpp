#include "libssl/SecureSocketDecorator.h"

namespace tamrix {
namespace ssl {

SecureSocketDecorator::~SecureSocketDecorator() = default;

} // namespace ssl
} // namespace tamrix
