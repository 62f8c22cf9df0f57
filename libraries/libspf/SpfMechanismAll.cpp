#include "libspf/SpfMechanismAll.h"

namespace tamrix {
namespace spf {

bool SpfMechanismAll::match(const net::IpAddress&)
{
    return true;
}

} // namespace spf
} // namespace tamrix
