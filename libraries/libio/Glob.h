// File-name globbing: expands a path pattern whose components may hold the
// shell wildcards "?", "*" and "[...]" (negated with "!") into the existing
// paths that match, by listing directories of a Filesystem. Names that begin
// with "." match only components that begin with "." themselves, and "."
// and ".." never match. The paths come in the order of a depth-first walk,
// each directory in the order it lists its entries (unsorted). Missing
// directories give nothing; failures to open or read a directory propagate
// as the file system's IoException.
#pragma once

#include "libio/Path.h"

#include <vector>

namespace tamrix {
namespace io {

class Filesystem;

// A component with any of these is a pattern; others are plain names.
extern const char* const GLOB_WILDCARDS;

std::vector<Path> glob(const Path& pattern, Filesystem& filesystem);

} // namespace io
} // namespace tamrix
