/*
 * Builds the column list of the SMTP-service tables from accessors on a map entry of address and
 * SmtpServiceInfo. The constructor registers the three address columns from the entry's key and
 * then hands the mail, recipient and byte counters to addTraffic. Columns are added in call order,
 * so the order of these calls is the order of the published columns.
 */
#include "snmp/SmtpService.h"

#include "libbase/Function.h"
#include "libsnmp/tc/InetAddressEncoder.h"
#include "libsnmp/tc/InetAddressTypeEncoder.h"
#include "libsnmp/tc/InetPortEncoder.h"
#include "snmp/ColumnRuns.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

SmtpService::SmtpService()
{
    using Entry = std::pair<const net::SocketAddress, mgmt::SmtpServiceInfo>;
    using CounterOf = base::Function<const tamrix::mgmt::Counter&(const Entry&)>;
    const base::Function<const net::SocketAddress&(const Entry&)> key = base::make_function(&Entry::first);
    const base::Function<const mgmt::SmtpServiceInfo&(const Entry&)> info = base::make_function(&Entry::second);
    // Composed with info, this reads the mails counter of the entry's SmtpServiceInfo. The same
    // pattern gives the recipients and bytes accessors.
    const CounterOf mails = base::make_function(&mgmt::SmtpServiceInfo::mails) * info;
    const CounterOf recipients = base::make_function(&mgmt::SmtpServiceInfo::recipients) * info;
    const CounterOf bytes = base::make_function(&mgmt::SmtpServiceInfo::bytes) * info;

    // All three encoders read the same key, and each takes its own part of the address: type,
    // octets, then port.
    add(tamrix::snmp::tc::InetAddressTypeEncoder(), key);
    add(tamrix::snmp::tc::InetAddressEncoder(), key);
    add(tamrix::snmp::tc::InetPortEncoder(), key);
    addTraffic(*this, mails, recipients, bytes);
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
