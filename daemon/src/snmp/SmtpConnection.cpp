/*
 * Builds the SMTP connection table columns over a map entry of connection id and
 * SmtpConnectionInfo. Most columns compose member getters with library encoders. Instead,
 * localAddressOf parses the local address from the id whenever that column function is called. The
 * local SmtpConnectionLastActivity computes the last activity from three counters, and lambdas
 * convert the flags and state first. The direction given to the constructor selects which id field
 * holds the local address.
 */
#include "snmp/SmtpConnection.h"

#include "libbase/Ascii.h"
#include "libbase/Function.h"
#include "libbase/StringTools.h"
#include "libbase/Timestamp.h"
#include "libbase/Timezone.h"
#include "libmgmt/snmp/Counter64Value.h"
#include "libmgmt/snmp/CounterCreated.h"
#include "libmgmt/snmp/CounterValue.h"
#include "libnet/IpAddress.h"
#include "libsmtp/ProtocolVariant.h"
#include "libsnmp/tc/DateAndTimeEncoder.h"
#include "libsnmp/tc/InetAddressEncoder.h"
#include "libsnmp/tc/InetAddressTypeEncoder.h"
#include "libsnmp/tc/InetPortEncoder.h"
#include "libsnmp/tc/StringEncoder.h"
#include "snmp/SmtpProtocolStateEncoder.h"

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace snmp {

namespace {

// The latest change of commands, errors and bytes as DateAndTime in UTC;
// a mail or recipient counted is no activity of its own.
class SmtpConnectionLastActivity {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_OCTET_STRING;

    tamrix::snmp::data::Value operator()(const mgmt::SmtpConnectionInfo& info) const
    {
        // Starts at timestamp 0, so a connection whose three counters never changed shows that
        // instant.
        base::Timestamp latest(0.0);
        for (const tamrix::mgmt::Counter* counter : {&info.commands, &info.errors, &info.bytes})
            if (counter->lastChange().seconds() > latest.seconds())
                latest = counter->lastChange();
        return tamrix::snmp::tc::DateAndTimeEncoder()(latest.toDateTime(base::Timezone(base::Timezone::UTC)));
    }
};

// Hex digits of an IPv4 and an IPv6 address, each followed by 4 of the
// port.
const std::size_t HEX_SOCKET_V4 = 12;
// 12 is 8 digits for 4 IPv4 bytes plus 4; 36 is 32 digits for 16 IPv6 bytes plus 4.
const std::size_t HEX_SOCKET_V6 = 36;

} // namespace

net::SocketAddress SmtpConnection::localAddressOf(const std::string& id, mgmt::Direction direction)
{
    // "<seconds>-<pid>-<first address>-<second address>"; inbound ids put
    // the local address first, outbound ids the peer.
    const std::size_t wanted = direction == mgmt::DIRECTION_IN ? 2 : 3;
    std::size_t begin = 0;
    for (std::size_t field = 0; field < wanted; ++field) {
        // Each pass moves begin just past the next dash; too few dashes means no address.
        begin = id.find('-', begin);
        if (begin == std::string::npos)
            return net::SocketAddress();
        ++begin;
    }
    const std::size_t end = id.find('-', begin);
    // Without a further dash, the field runs to the end of the id.
    const std::string hex = id.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (hex.size() != HEX_SOCKET_V4 && hex.size() != HEX_SOCKET_V6)
        return net::SocketAddress();
    // Checked before decoding, so hexDecode only ever sees pure hex digits of even length.
    for (char c : hex)
        if (!base::ascii::isHexDigit(static_cast<unsigned char>(c)))
            return net::SocketAddress();
    const std::string bytes = base::hexDecode(hex);
    // A 12-digit field decodes to 6 bytes, giving ipSize 4; a 36-digit field decodes to 18, giving
    // ipSize 16.
    const std::size_t ipSize = bytes.size() - 2;
    const uint16_t port = static_cast<uint16_t>(static_cast<unsigned char>(bytes[ipSize]) << 8 |
                                                static_cast<unsigned char>(bytes[ipSize + 1]));
    return net::SocketAddress(net::IpAddress(bytes.data(), ipSize), port);
}

SmtpConnection::SmtpConnection(mgmt::Direction direction)
{
    using Entry = std::pair<const std::string, mgmt::SmtpConnectionInfo>;
    using CounterOf = base::Function<const tamrix::mgmt::Counter&(const Entry&)>;
    namespace ms = tamrix::mgmt::snmp;
    namespace tc = tamrix::snmp::tc;
    const base::Function<const mgmt::SmtpConnectionInfo&(const Entry&)> info = base::make_function(&Entry::second);
    // Returns by value, unlike the other getters, because the address is built from the id rather
    // than held in the entry; the captured direction fixes which field is read.
    const base::Function<net::SocketAddress(const Entry&)> local = [direction](const Entry& entry) {
        return localAddressOf(entry.first, direction);
    };
    const base::Function<const net::SocketAddress&(const Entry&)> peer =
        base::make_function(&mgmt::SmtpConnectionInfo::peer) * info;
    const CounterOf commands = base::make_function(&mgmt::SmtpConnectionInfo::commands) * info;

    add(tc::InetAddressTypeEncoder(), local);
    add(tc::InetAddressEncoder(), local);
    add(tc::InetPortEncoder(), local);
    add(tc::InetAddressTypeEncoder(), peer);
    add(tc::InetAddressEncoder(), peer);
    add(tc::InetPortEncoder(), peer);
    // The commands counter's creation time serves as the connection's start.
    add(ms::CounterCreated(), commands);
    add(SmtpConnectionLastActivity(), info);
    // Flags and state need a conversion first, so these columns use lambdas instead of composed
    // getters.
    add(tc::StringEncoder(), base::Function<std::string(const Entry&)>([](const Entry& entry) {
            return smtp::toString(entry.second.flags);
        }));
    add(SmtpProtocolStateEncoder(), base::Function<smtp::ProtocolState(const Entry&)>([](const Entry& entry) {
            // state is held in another type and is cast to the enumeration the encoder takes.
            return static_cast<smtp::ProtocolState>(entry.second.state);
        }));
    add(tc::StringEncoder(), base::make_function(&mgmt::SmtpConnectionInfo::helo) * info);
    add(ms::CounterValue(), base::make_function(&mgmt::SmtpConnectionInfo::mails) * info);
    add(ms::CounterValue(), base::make_function(&mgmt::SmtpConnectionInfo::recipients) * info);
    add(ms::Counter64Value(), base::make_function(&mgmt::SmtpConnectionInfo::bytes) * info);
    add(ms::CounterValue(), commands);
    add(ms::CounterValue(), base::make_function(&mgmt::SmtpConnectionInfo::errors) * info);
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
