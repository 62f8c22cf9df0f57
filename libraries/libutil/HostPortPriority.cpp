#include "libutil/HostPortPriority.h"

namespace tamrix {
namespace util {

bool operator<(const HostPortPriority& a, const HostPortPriority& b)
{
    if (a.priority() != b.priority())
        return a.priority() < b.priority();
    // std::string compares as unsigned bytes and puts a prefix first.
    const int byHost = a.host().compare(b.host());
    if (byHost != 0)
        return byHost < 0;
    return a.port() < b.port();
}

} // namespace util
} // namespace tamrix
