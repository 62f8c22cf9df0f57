/*
 * Compares two TLS requirement records: equal only when both modes match and the parameters match
 * byte for byte; inequality is the exact negation.
 */
#include "common/Encryption.h"

namespace tamrix {
namespace sorvane {
namespace common {

bool operator==(const Encryption& a, const Encryption& b)
{
    return a.mode == b.mode && a.parameter == b.parameter;
}

bool operator!=(const Encryption& a, const Encryption& b)
{
    return !(a == b);
}

} // namespace common
} // namespace sorvane
} // namespace tamrix
