#include "libcodec/Digest.h"

namespace tamrix {
namespace codec {

Digest::~Digest() = default;

} // namespace codec
} // namespace tamrix
