// The order of the engine's link sets: by the link text alone, byte by byte
// as unsigned bytes, a proper prefix before its extensions. The type takes
// no part, so a set holds one link per text, with the type of whoever
// inserted it first. (svproto::Uri's own operator< orders by type first and
// would keep one link per type and text.)
#pragma once

#include "libsvproto/Uri.h"

#include <set>

namespace tamrix {
namespace links {

struct LinkTextLess {
    bool operator()(const svproto::Uri& a, const svproto::Uri& b) const;
};

using LinkSet = std::set<svproto::Uri, LinkTextLess>;

} // namespace links
} // namespace tamrix
