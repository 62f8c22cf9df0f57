/*
 * Gives the SMI name of each SMIv2 type.
 */
#include "libsnmp/data/SmiType.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace snmp {
namespace data {

std::string toString(SmiType type)
{
    // NAMES is indexed by the enum value, so its order must follow SmiType from SMI_NULL to
    // SMI_SEQUENCE.
    static const char* const NAMES[] = {"NULL",      "Integer32", "Unsigned32",        "Counter32",
                                        "Counter64", "TimeTicks", "IpAddress",         "OBJECT IDENTIFIER",
                                        "OCTET STRING", "Opaque", "SEQUENCE"};
    // The range is checked before NAMES is indexed.
    if (type < SMI_NULL || type > SMI_SEQUENCE)
        TAMRIX_FAIL("invalid SMIv2 type");
    return NAMES[type];
}

} // namespace data
} // namespace snmp
} // namespace tamrix
