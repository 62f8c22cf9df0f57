// The columns of the fridge group: frozen mails (creation, total,
// increases, last change), the longest freeze time as TimeTicks averaged
// over an hour, a day and 30 days, and the mails, recipients and bytes
// frozen now (value and averages) as Unsigned32.
#pragma once

#include "libmgmt/snmp/RowConverter.h"
#include "mgmt/Fridge.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

class Fridge : public tamrix::mgmt::snmp::RowConverter<mgmt::Fridge> {
public:
    Fridge();
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
