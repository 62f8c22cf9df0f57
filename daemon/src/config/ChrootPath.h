// Where a file named outside a changed root is found inside it: the path is
// canonicalised and, when it lies under the (canonicalised) root by whole
// components, made relative to the root and absolute again, so that
// /srv/root/etc/key.pem under the root /srv/root becomes /etc/key.pem. A
// path elsewhere (/srv/rootold/key.pem included) stays canonical; with an
// empty root every path is only canonicalised. Nothing fails.
#pragma once

#include "libio/Path.h"

namespace tamrix {
namespace sorvane {
namespace config {

void makeChrootPath(io::Path& path, const io::Path& root);

} // namespace config
} // namespace sorvane
} // namespace tamrix
