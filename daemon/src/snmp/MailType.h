// The columns of mailtypeIn, one row per inbound service and
// classification: the service address (type, octets, port), the major and
// minor type, then mails (total, increases, last change) and recipients
// (total, increases) as Counter32 and bytes (total, increases) as
// Counter64.
#pragma once

#include "libmgmt/snmp/RowConverter.h"
#include "mgmt/MailTypeInfo.h"
#include "mgmt/MailTypeKey.h"

#include <utility>

namespace tamrix {
namespace sorvane {
namespace snmp {

class MailType : public tamrix::mgmt::snmp::RowConverter<std::pair<const mgmt::MailTypeKey, mgmt::MailTypeInfo>> {
public:
    MailType();
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
