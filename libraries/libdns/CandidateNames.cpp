/*
 * Lists the names to try for a question.
 */
#include "libdns/CandidateNames.h"

#include "libdebug/Exception.h"

#include <algorithm>

namespace tamrix {
namespace dns {

void candidateNames(const std::string& name, const std::vector<std::string>& search, std::uint32_t ndots,
                    ResolverFlagSet flags, std::vector<std::string>& names)
{
    if (!name.empty() && name.back() == '.') {
        const std::string absolute = name.substr(0, name.size() - 1);
        // For "host..", removing one dot leaves a trailing dot, so the name is rejected; "." alone
        // gives an empty name.
        if (!absolute.empty() && absolute.back() == '.')
            throw debug::InvalidArgumentException("bad name: " + name, __FILE__, __LINE__);
        names.push_back(absolute);
        return;
    }
    if (!flags.isSet(USE_SEARCH_LIST)) {
        names.push_back(name);
        return;
    }
    const std::uint64_t dots = static_cast<std::uint64_t>(std::count(name.begin(), name.end(), '.'));
    // With ndots 1 and search list [a.example], "a.b" gives a.b then a.b.a.example, while "host"
    // gives host.a.example then host.
    const bool asItIsFirst = dots >= ndots;
    if (asItIsFirst)
        names.push_back(name);
    for (const std::string& domain : search) {
        std::string candidate = name + "." + domain;
        // An empty or dotted domain would leave a final dot: "host" with "" gives "host.", cut to
        // "host".
        if (candidate.back() == '.')
            candidate.pop_back();
        names.push_back(candidate);
    }
    if (!asItIsFirst)
        names.push_back(name);
}

} // namespace dns
} // namespace tamrix
