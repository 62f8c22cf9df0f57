#include "libio/Directory.h"

namespace tamrix {
namespace io {

Directory::~Directory() = default;

} // namespace io
} // namespace tamrix
