/*
 * Maps each MajorType enumerator to a fixed INTEGER through a switch that returns from every case.
 */
#include "snmp/MajorTypeEncoder.h"

#include "libdebug/Assert.h"
#include "snmp/IntegerValue.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

tamrix::snmp::data::Value MajorTypeEncoder::operator()(const base::mailtypes::MajorType& major) const
{
    switch (major) {
    case base::mailtypes::MAJOR_UNKNOWN:
        return integer(1);
    case base::mailtypes::MAJOR_CLEAN:
        return integer(2);
    case base::mailtypes::MAJOR_SUSPECT:
        return integer(3);
    case base::mailtypes::MAJOR_SPAM:
        return integer(4);
    case base::mailtypes::MAJOR_BULK:
        return integer(5);
    case base::mailtypes::MAJOR_DANGEROUS:
        return integer(6);
    }
    // Only a value matching no case gets here; an enumerator added without its own case above ends
    // here too.
    TAMRIX_FAIL("invalid major type");
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
