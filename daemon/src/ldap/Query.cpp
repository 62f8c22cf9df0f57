#include "ldap/Query.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

std::string Query::source() const
{
    return "LDAP";
}

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
