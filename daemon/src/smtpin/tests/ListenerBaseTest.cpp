/*
 * Tests the smtpin pieces that work below the module, each built directly: the EventListener's
 * records, counters and log copy; the reply catalogue's names, codes and default texts; ACL
 * permission lookup; and the route test on local parts. Where records are needed a MgmtModule
 * creates them, and the checks read them back through the listener. Most tests are table-driven: a
 * local array of rows holds input and expected value, and each failure streams the row's key so
 * the failing row is named.
 */
#include "libdebug/Exception.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "libnet/SocketAddress.h"
#include "mgmt/MgmtModule.h"
#include "mgmt/ServiceInfo.h"
#include "mgmt/SmtpConnectionInfo.h"
#include "mgmt/SmtpConnectionRecord.h"
#include "mgmt/SmtpErrorInfo.h"
#include "mgmt/SmtpServiceInRecord.h"
#include "smtpin/AclSettings.h"
#include "smtpin/EventListener.h"
#include "smtpin/RelayAddressCheck.h"
#include "smtpin/SmtpMessages.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace tamrix::sorvane;

namespace {

// The three counters that one recordError call can raise: the service's error total, the count for
// one reason and text, and the connection's error total.
struct Counts {
    uint64_t service;
    uint64_t reasonText;
    uint64_t connection;
};

// Reads the first half of each counter's value. error(reason, text) is asked for the pair given;
// the last check of the next test relies on it giving a zero count for a pair that was never
// recorded.
Counts countsOf(const smtpin::EventListener& listener, sorvane::mgmt::SmtpErrorReason reason, const std::string& text)
{
    return {listener.service()->info()->errors.value().first,
            listener.service()->error(reason, text)->count.value().first,
            listener.connection()->info()->errors.value().first};
}

} // namespace

// Without setLog, log() is expected to fail an assertion rather than hand back an empty log; the
// service and connection records start empty.
TEST(SmtpInEventListener, NewListenerHasNothing)
{
    smtpin::EventListener listener;
    EXPECT_TRUE(listener.service().empty());
    EXPECT_TRUE(listener.connection().empty());
    EXPECT_THROW(listener.log(), debug::AssertionFailed);
    listener.recordError(sorvane::mgmt::REASON_RELAY, "RCPT"); // counters off: no record needed
}

// Before enableCounters, three errors leave every counter at zero. After it, "RCPT" and "rcpt"
// land on the same reason-and-text count, so all three counters read 2, while the same text under
// another reason stays at 0.
TEST(SmtpInEventListener, RecordErrorCountsOnlyWhenEnabledAndMatchesTextsWithoutCase)
{
    sorvane::mgmt::MgmtModule module("engine", "daemon");
    const net::SocketAddress address(net::IpAddress("127.0.0.1"), 2525);
    smtpin::EventListener listener;
    listener.setServiceRecord(module.createServiceIn(address));
    listener.setConnectionRecord(module.createConnectionIn("c1"));

    for (int i = 0; i < 3; ++i)
        listener.recordError(sorvane::mgmt::REASON_RELAY, "RCPT");
    Counts counts = countsOf(listener, sorvane::mgmt::REASON_RELAY, "RCPT");
    // The sum checks all three counters are zero in one assertion.
    EXPECT_EQ(0u, counts.service + counts.reasonText + counts.connection);

    listener.enableCounters();
    listener.recordError(sorvane::mgmt::REASON_RELAY, "RCPT");
    listener.recordError(sorvane::mgmt::REASON_RELAY, "rcpt");
    counts = countsOf(listener, sorvane::mgmt::REASON_RELAY, "RCPT");
    EXPECT_EQ(2u, counts.service);
    EXPECT_EQ(2u, counts.reasonText);
    EXPECT_EQ(2u, counts.connection);
    EXPECT_EQ(0u, listener.service()->error(sorvane::mgmt::REASON_ACCESS_LIST, "RCPT")->count.value().first);
}

// setLog stores a copy. A change to the caller's log after the call does not show. A second setLog
// picks up that change. A change made through listener.log() does not reach the caller's log.
TEST(SmtpInEventListener, LogIsACopyOfItsOwn)
{
    log::Log given;
    given.bindings().set("name", "first");
    smtpin::EventListener listener;
    listener.setLog(given);
    given.bindings().set("name", "changed");
    EXPECT_EQ("first", listener.log().bindings().get("name"));
    listener.setLog(given);
    EXPECT_EQ("changed", listener.log().bindings().get("name"));
    listener.log().bindings().set("name", "own");
    EXPECT_EQ("changed", given.bindings().get("name"));
}

// Each row holds a reference to the catalogue's own entry and compares its name, code and default
// text. Placeholders such as %(message) are expected literally in the default text.
TEST(SmtpInReplyCatalogue, NamesCodesAndTexts)
{
    const struct {
        const smtp::SmtpMessageName& entry;
        const char* name;
        unsigned int code;
        const char* text;
    } rows[] = {
        {smtpin::SMTP_MSG_ACL_CONNECT_DENIED, "acl-connect-denied", 550, "Access denied"},
        {smtpin::SMTP_MSG_ACL_RELAY_DENIED, "acl-relay-denied", 550, "Relaying denied"},
        {smtpin::SMTP_MSG_ACL_XCLIENT_DENIED, "acl-xclient-denied", 550, "Not authorized"},
        {smtpin::SMTP_MSG_ACL_XFORWARD_DENIED, "acl-xforward-denied", 550, "Not authorized"},
        {smtpin::SMTP_MSG_BATV_DENIED, "batv-denied", 550, "Invalid bounce address"},
        {smtpin::SMTP_MSG_BATV_DELAYED_DENY, "batv-delayed-deny", 550, "Invalid bounce address <%(rcptto)>"},
        {smtpin::SMTP_MSG_TLS_NOT_ENCRYPTED, "tls-not-encrypted", 550, "TLS encryption required"},
        {smtpin::SMTP_MSG_TLS_VERIFICATION_FAILED, "tls-verification-failed", 550, "TLS verification failed"},
        {smtpin::SMTP_MSG_CHECK_MAILFROM_TEMPORARY_ERROR, "check-mailfrom-temporary-error", 450, "%(message)"},
        {smtpin::SMTP_MSG_CHECK_MAILFROM_PERMANENT_ERROR, "check-mailfrom-permanent-error", 550, "%(message)"},
        {smtpin::SMTP_MSG_CHECK_RCPTTO_TEMPORARY_ERROR, "check-rcptto-temporary-error", 450, "%(message)"},
        {smtpin::SMTP_MSG_CHECK_RCPTTO_PERMANENT_ERROR, "check-rcptto-permanent-error", 550, "%(message)"},
        {smtpin::SMTP_MSG_GUARDLINE_THROTTLED, "guardline-throttled", 450, "Traffic is being throttled (%(limit))"},
        {smtpin::SMTP_MSG_GUARDLINE_BLACKLISTED, "guardline-blacklisted", 550, "Ip or mailfrom is blacklisted"},
        {smtpin::SMTP_MSG_GUARDLINE_INVALID, "guardline-invalid", 550, "Recipient does not exist"},
        {smtpin::SMTP_MSG_GUARDLINE_HIGHLOAD, "guardline-highload", 421, "High load operation, come back later"},
        {smtpin::SMTP_MSG_GUARDLINE_GREYLISTED, "guardline-greylisted", 450, "Greylisted, come back later"},
        {smtpin::SMTP_MSG_BLACKLIST_IP, "blacklist-ip", 550, "Ip is blacklisted"},
        {smtpin::SMTP_MSG_BLACKLIST_MAILFROM, "blacklist-mailfrom", 550, "Mailfrom is blacklisted"},
        {smtpin::SMTP_MSG_ENDOFDATA_ACCEPT, "endofdata-accept", 250, "OK id=%(sorvane-id)"},
        {smtpin::SMTP_MSG_ENDOFDATA_REJECT, "endofdata-reject", 550, "SPAM id=%(sorvane-id)"},
        {smtpin::SMTP_MSG_ENDOFDATA_TEMPORARY_ERROR, "endofdata-temporary-error", 450, "%(message)"},
        {smtpin::SMTP_MSG_ENDOFDATA_PERMANENT_ERROR, "endofdata-permanent-error", 550, "%(message)"},
        {smtpin::SMTP_MSG_SPF_TEMPORARY_ERROR, "spf-temporary-error", 451,
         "SPF check aborted: local error in processing"},
        {smtpin::SMTP_MSG_SPF_PERMANENT_ERROR, "spf-permanent-error", 550, "SPF records could not be interpreted"},
        {smtpin::SMTP_MSG_SPF_UNKNOWN, "spf-unknown", 550, "Unknown error while SPF check"},
        {smtpin::SMTP_MSG_INVALID_RECIPIENT, "invalid-recipient", 550, "Invalid recipient"},
    };
    // Pins the table at 27 rows, so a row dropped from it is noticed.
    EXPECT_EQ(27u, sizeof rows / sizeof rows[0]);
    for (const auto& row : rows) {
        EXPECT_EQ(row.name, row.entry.info.name);
        EXPECT_EQ(row.code, row.entry.info.code) << row.name;
        EXPECT_EQ(row.text, row.entry.defaultValue) << row.name;
    }
}

TEST(SmtpInAclSettings, PermissionsByLongestPrefix)
{
    smtpin::AclSettings acl;
    acl.relay.set(net::Netmask(net::IpAddress("10.0.0.0"), 8), true);
    acl.relay.set(net::Netmask(net::IpAddress("10.1.0.0"), 16), false);
    acl.xclient.set(net::Netmask(net::IpAddress("192.0.2.0"), 24), true);
    acl.xforward.set(net::Netmask(net::IpAddress("192.0.2.7"), 32), true);
    acl.xforward.set(net::Netmask(net::IpAddress("192.0.2.0"), 24), false);
    smtpin::AclSettings denyOnly;
    denyOnly.connect.set(net::Netmask(net::IpAddress("10.0.0.0"), 8), false);
    smtpin::AclSettings allowSome;
    allowSome.connect.set(net::Netmask(net::IpAddress("10.0.0.0"), 8), true);
    allowSome.connect.set(net::Netmask(net::IpAddress("10.9.0.0"), 16), false);

    const struct {
        const smtpin::AclSettings& acl;
        const char* address;
        std::uint32_t permissions;
    } rows[] = {
        {acl, "10.2.3.4", 1 | 2},     // empty connect list: everyone connects
        {acl, "10.1.2.3", 1},         // the longer deny wins over the allow
        {acl, "172.16.0.1", 1},       // outside every list: only connect
        {acl, "192.0.2.7", 1 | 4 | 8},
        {acl, "192.0.2.8", 1 | 8},
        {acl, "::1", 1},              // an IPv6 client meets no IPv4 entry
        {denyOnly, "10.0.0.1", 0},
        {denyOnly, "172.16.0.1", 0},  // no containing entry refuses
        {allowSome, "10.0.0.1", 1},
        {allowSome, "10.9.0.1", 0},
        {allowSome, "11.0.0.1", 0},
    };
    // Streams the address so a failing row is named.
    for (const auto& row : rows)
        EXPECT_EQ(row.permissions, row.acl.getPermissions(net::IpAddress(row.address))) << row.address;
}

// A route is seen when '%' is followed by a dotted domain, when '!' has a dotted domain before the
// last piece, or when a quoted local part holds '@' and a dotted domain. For example, "user%host"
// has no dot after '%', so it has no route.
TEST(SmtpInRelayAddressCheck, RoutesInLocalParts)
{
    const struct {
        const char* localpart;
        bool route;
    } rows[] = {
        {"user", false},
        {"user%host.example", true},
        {"user%host", false},
        {"host.example!user", true},
        {"host!user", false},
        {"user!host.example", false}, // the last piece is the user
        {"a!b.example!c", true},
        {"a..b!c", false},            // an empty label: no domain, no route
        {"\"user@host.example\"", true},
        {"\"user@host\"", false},
        {"\"user@host.example\"%host", true}, // a later test never removes a route
        {"[192.0.2.1]!user", true}, // labels are not examined
        {"user%[192.0.2.1]", true},
        {"%", false},
        {"!", false},
    };
    // Streams the local part so a failing row is named.
    for (const auto& row : rows)
        EXPECT_EQ(row.route, smtpin::RelayAddressCheck::hasRoute(row.localpart)) << row.localpart;
}
