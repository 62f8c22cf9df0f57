// A value line holding a quoted path, the path taken below the
// configuration file's directory when it is relative; the target is set
// only when the whole line was read. Value errors carry the description.
#pragma once

#include "libbase/Maybe.h"
#include "libio/Path.h"

#include <string>

namespace tamrix {
namespace io {
class InputStream;
}
namespace sorvane {
namespace config {
namespace parser {

void readPathLine(io::InputStream& stream, const std::string& description, const io::Path& configFile,
                  base::Maybe<io::Path>& target);

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
