#include "libutil/HostPortPriority.h"

#include <tuple>

namespace tamrix {
namespace util {

bool operator<(const HostPortPriority& a, const HostPortPriority& b)
{
    // std::string compares as unsigned bytes and puts a prefix first.
    typedef std::tuple<std::uint16_t, const std::string&, std::uint16_t> Key;
    return Key(a.priority(), a.host(), a.port()) < Key(b.priority(), b.host(), b.port());
}

} // namespace util
} // namespace tamrix
