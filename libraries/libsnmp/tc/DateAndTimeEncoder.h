// DateAndTime of RFC 2579: a date with its offset from UTC as the 11-octet
// string: year (two octets, big-endian), month, day, hour, minutes, whole
// seconds, deci-seconds (always 0), the direction from UTC ("+" for an
// offset of 0 or east, "-" west), hours and minutes from UTC. Stateless;
// never fails.
#pragma once

#include "libbase/DateTime.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace snmp {
namespace tc {

class DateAndTimeEncoder {
public:
    data::Value operator()(const base::DateTime& value) const;
};

} // namespace tc
} // namespace snmp
} // namespace tamrix
