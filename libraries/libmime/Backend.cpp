#include "libmime/Backend.h"

namespace tamrix {
namespace mime {

Backend::~Backend() = default;

} // namespace mime
} // namespace tamrix
