/*
 * Reads a quoted path line and stores it relative to the configuration file's directory.
 */
#include "config/parser/PathLine.h"

#include "libconfig/QuotedPath.h"
#include "libconfig/ValueLine.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void readPathLine(io::InputStream& stream, const std::string& description, const io::Path& configFile,
                  base::Maybe<io::Path>& target)
{
    io::Path path;
    stream >> tamrix::config::input_shims::value_line(tamrix::config::input_shims::quoted_path(path), description);
    // Rebasing comes before the target is set, so the stored path is always the rebased one.
    path.rebase(configFile.getDirectory());
    target = base::Maybe<io::Path>(path);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
