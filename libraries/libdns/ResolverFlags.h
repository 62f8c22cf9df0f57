// The flags of typed DNS resolution: FOLLOW_CNAMES (bit 0) follows CNAME
// chains and reports the canonical name and the aliases; USE_SEARCH_LIST
// (bit 1) expands relative names with the search list. ~flag is the set of
// all 32 bits but that flag's.
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace dns {

enum ResolverFlags { FOLLOW_CNAMES = 0, USE_SEARCH_LIST = 1 };

typedef base::BitFlags<ResolverFlags, 32> ResolverFlagSet;

inline ResolverFlagSet operator~(ResolverFlags flag) { return ~ResolverFlagSet(flag); }

inline ResolverFlagSet operator|(ResolverFlags a, ResolverFlags b)
{
    ResolverFlagSet flags(a);
    flags.set(b);
    return flags;
}

} // namespace dns
} // namespace tamrix
