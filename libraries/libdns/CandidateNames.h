// The names a typed question is asked under, in the order they are tried.
// An absolute name (ending in ".") is asked as it is, without that dot; a
// relative one, when the flags hold USE_SEARCH_LIST, once under each
// domain of the search list and once as it is: first when it has at least
// ndots dots, last otherwise. Given the name, the search list, the ndots
// threshold and the flags; appends to names. Fails with
// debug::InvalidArgumentException "bad name: <name>" for an absolute name
// that still ends in "." without its final dot ("host..").
#pragma once

#include "libdns/ResolverFlags.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace dns {

void candidateNames(const std::string& name, const std::vector<std::string>& search, std::uint32_t ndots,
                    ResolverFlagSet flags, std::vector<std::string>& names);

} // namespace dns
} // namespace tamrix
