/*
 * Builds the two columns of the VCS id table from a map entry: the key first, then the mapped id.
 * Both are encoded as SnmpAdminString, and the column order follows the order of the add calls.
 */
#include "snmp/VcsId.h"

#include "libbase/Function.h"
#include "libsnmp/tc/SnmpAdminStringEncoder.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

VcsId::VcsId()
{
    using Entry = std::pair<const std::string, std::string>;
    add(tamrix::snmp::tc::SnmpAdminStringEncoder(), base::make_function(&Entry::first));
    add(tamrix::snmp::tc::SnmpAdminStringEncoder(), base::make_function(&Entry::second));
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
