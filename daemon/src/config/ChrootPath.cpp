/*
 * Canonicalises the path first, then rewrites it relative to the root only when both are absolute
 * and the root is a component prefix.
 */
#include "config/ChrootPath.h"

namespace tamrix {
namespace sorvane {
namespace config {

void makeChrootPath(io::Path& path, const io::Path& root)
{
    path.canonicalize();
    if (root.empty())
        return;
    io::Path base(root);
    base.canonicalize();
    if (!base.isAbsolute() || !path.isAbsolute() || !io::isPrefix(base, path))
        return;
    path.makeRelative(base);
    path.setAbsolute(true);
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
