// The report of one mail: one entry per envelope recipient, in the
// arbiter's address order, and the target map of a delivery: the address
// the mail goes to (a forward or copy address, else the recipient itself)
// with the recipients it goes for, those of one target in the order added.
#pragma once

#include "arbiter/AddressOrder.h"
#include "arbiter/JobReportEntry.h"
#include "libnet/EmailAddress.h"

#include <map>

namespace tamrix {
namespace sorvane {
namespace arbiter {

typedef std::map<net::EmailAddress, JobReportEntry, AddressOrder> JobReport;
typedef std::multimap<net::EmailAddress, net::EmailAddress, AddressOrder> TargetMap;

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
