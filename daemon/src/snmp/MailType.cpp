/*
 * Builds the mailtypeIn columns over a map entry of MailTypeKey and MailTypeInfo. Member getters
 * are composed into one function per column, and each is handed to an encoder.
 */
#include "snmp/MailType.h"

#include "libbase/Function.h"
#include "libbase/MailType.h"
#include "libsnmp/tc/InetAddressEncoder.h"
#include "libsnmp/tc/InetAddressTypeEncoder.h"
#include "libsnmp/tc/InetPortEncoder.h"
#include "snmp/MajorTypeEncoder.h"
#include "snmp/MinorTypeEncoder.h"
#include "snmp/ColumnRuns.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

MailType::MailType()
{
    using Entry = std::pair<const mgmt::MailTypeKey, mgmt::MailTypeInfo>;
    using CounterOf = base::Function<const tamrix::mgmt::Counter&(const Entry&)>;
    const base::Function<const mgmt::MailTypeKey&(const Entry&)> key = base::make_function(&Entry::first);
    // `f * g` composes: as the declared types show, g runs first, so this reads the entry's key
    // and then its service address.
    const base::Function<const net::SocketAddress&(const Entry&)> service =
        base::make_function(&mgmt::MailTypeKey::service) * key;
    const base::Function<const base::MailType&(const Entry&)> type = base::make_function(&mgmt::MailTypeKey::type) * key;
    const base::Function<const mgmt::MailTypeInfo&(const Entry&)> info = base::make_function(&Entry::second);
    const CounterOf mails = base::make_function(&mgmt::MailTypeInfo::mails) * info;
    const CounterOf recipients = base::make_function(&mgmt::MailTypeInfo::recipients) * info;
    const CounterOf bytes = base::make_function(&mgmt::MailTypeInfo::bytes) * info;

    // The same service function feeds three encoders, giving the address type, the address octets
    // and the port as separate columns.
    add(tamrix::snmp::tc::InetAddressTypeEncoder(), service);
    add(tamrix::snmp::tc::InetAddressEncoder(), service);
    add(tamrix::snmp::tc::InetPortEncoder(), service);
    add(MajorTypeEncoder(), base::make_function(&base::MailType::major) * type);
    add(MinorTypeEncoder(), base::make_function(&base::MailType::minor) * type);
    // The traffic run ends the row, after the five columns derived from the key.
    addTraffic(*this, mails, recipients, bytes);
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
