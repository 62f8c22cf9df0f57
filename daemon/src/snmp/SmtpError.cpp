/*
 * Builds the smtpErrorIn columns over a map entry of SmtpErrorKey and SmtpErrorInfo. The key
 * supplies the service address, command text and reason, and the info's count counter supplies the
 * remaining columns.
 */
#include "snmp/SmtpError.h"

#include "libbase/Function.h"
#include "libmgmt/snmp/CounterLastChange.h"
#include "libmgmt/snmp/CounterValue.h"
#include "libsnmp/tc/InetAddressEncoder.h"
#include "libsnmp/tc/InetAddressTypeEncoder.h"
#include "libsnmp/tc/InetPortEncoder.h"
#include "libsnmp/tc/StringEncoder.h"
#include "snmp/SmtpErrorReasonEncoder.h"
#include "snmp/ColumnRuns.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

SmtpError::SmtpError()
{
    using Entry = std::pair<const mgmt::SmtpErrorKey, mgmt::SmtpErrorInfo>;
    namespace ms = tamrix::mgmt::snmp;
    const base::Function<const mgmt::SmtpErrorKey&(const Entry&)> key = base::make_function(&Entry::first);
    const base::Function<const net::SocketAddress&(const Entry&)> service =
        base::make_function(&mgmt::SmtpErrorKey::service) * key;
    // Composed in one expression: the entry's second member first, then its count.
    const base::Function<const tamrix::mgmt::Counter&(const Entry&)> errors =
        base::make_function(&mgmt::SmtpErrorInfo::count) * base::make_function(&Entry::second);

    add(tamrix::snmp::tc::InetAddressTypeEncoder(), service);
    add(tamrix::snmp::tc::InetAddressEncoder(), service);
    add(tamrix::snmp::tc::InetPortEncoder(), service);
    // The key's text field fills the command column.
    add(tamrix::snmp::tc::StringEncoder(), base::make_function(&mgmt::SmtpErrorKey::text) * key);
    add(SmtpErrorReasonEncoder(), base::make_function(&mgmt::SmtpErrorKey::reason) * key);
    // Count: the total, the five counter-window increases, then the last change.
    add(ms::CounterValue(), errors);
    addDeltas(*this, errors);
    add(ms::CounterLastChange(), errors);
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
