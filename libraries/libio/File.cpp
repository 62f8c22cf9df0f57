#include "libio/File.h"

namespace tamrix {
namespace io {

File::~File() = default;

} // namespace io
} // namespace tamrix
