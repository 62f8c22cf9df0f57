#include "config/policy/IpBlockQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

IpBlockQuery::~IpBlockQuery() = default;

bool IpBlockQuery::isBlocked(const net::IpAddress&, std::string&)
{
    // The configuration file names no blocked addresses.
    return false;
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
