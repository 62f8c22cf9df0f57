/*
 * Equality compares all three fields, the two strings byte for byte; inequality is its negation.
 */
#include "policy/TlsPolicyParameters.h"

namespace tamrix {
namespace sorvane {
namespace policy {

bool operator==(const TlsPolicyParameters& a, const TlsPolicyParameters& b)
{
    return a.requirement == b.requirement && a.commonName == b.commonName && a.certificates == b.certificates;
}

bool operator!=(const TlsPolicyParameters& a, const TlsPolicyParameters& b)
{
    return !(a == b);
}

} // namespace policy
} // namespace sorvane
} // namespace tamrix
