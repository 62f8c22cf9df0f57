/*
 * Tests MgmtModule, which builds the version ids from the engine text and the daemon id when it is
 * constructed, hands out service, connection and fridge records and looks services up by address.
 * Inbound lookups fall back to the wildcard address of the same IP version and port. The first
 * record made for an address is the one remembered, while a newer fridge record replaces the
 * older. A final test runs the daemon's kinds of threads together and checks every count and row
 * after they join.
 */
#include "mgmt/MgmtModule.h"
#include "mgmt/SocketWrapper.h"
#include "mgmt/Variables.h"
#include "mgmt/VcsIds.h"

#include "RecordTestSupport.h"
#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace mgmt {
namespace {

using debug::test::messageOf;
using test::makeListener;
using test::NullSocket;
using test::NullWait;

const std::string ENGINE_TEXT = "3rd-party: 0123456789abcdef0123456789abcdef01234567\n"
                                "libraries: 89abcdef0123456789abcdef0123456789abcdef\n"
                                "sorvane-sdk: fedcba9876543210fedcba9876543210fedcba98\n";
const std::string DAEMON_ID = "00112233445566778899aabbccddeeff00112233";

TEST(MgmtModuleTest, FreshModuleHoldsTheVersionIdsAndNoRecords)
{
    MgmtModule module(ENGINE_TEXT, DAEMON_ID);
    const VcsIdMapValue& ids = module.monitor.get(VAR_PRODUCT_VCSID);
    // Three engine lines plus the daemon's own "sorvane-smtp" line give four ids.
    ASSERT_EQ(4u, ids.entries().size());
    EXPECT_EQ("0123456789abcdef0123456789abcdef01234567", ids.entries().at("3rd-party"));
    EXPECT_EQ("89abcdef0123456789abcdef0123456789abcdef", ids.entries().at("libraries"));
    EXPECT_EQ("fedcba9876543210fedcba9876543210fedcba98", ids.entries().at("sorvane-sdk"));
    EXPECT_EQ(DAEMON_ID, ids.entries().at("sorvane-smtp"));
    EXPECT_TRUE(module.getFridge().empty());
    EXPECT_TRUE(module.getServiceIn(net::SocketAddress("127.0.0.1:25")).empty());
    EXPECT_TRUE(module.getServiceOut(net::SocketAddress("127.0.0.1:25")).empty());
    EXPECT_EQ("Sorvane", module.monitor.get(VAR_PRODUCT_NAME));
}

TEST(MgmtModuleTest, VersionTextLines)
{
    // Traced: "a: 1\r" loses its carriage return, the empty line is skipped, "b" gets everything
    // after the first ": ", the second "a" overwrites "1" with "2", and "sorvane-smtp" maps to
    // "9".
    const VcsIdMapValue ids = vcsIds("a: 1\r\n\nb: x: y\na: 2\n", "9");
    EXPECT_EQ((std::map<std::string, std::string>{{"a", "2"}, {"b", "x: y"}, {"sorvane-smtp", "9"}}),
              ids.entries());
    EXPECT_EQ("no delimiter in subject string", messageOf([] { vcsIds("a: 1\nbroken\n", "9"); }));
    // The constructor lets the same exception out when the engine text has a line without ": ".
    EXPECT_EQ("no delimiter in subject string",
              messageOf([] { MgmtModule module("3rd-party 0123\n", DAEMON_ID); }));
}

TEST(MgmtModuleTest, ServiceLookupFallsBackToTheWildcardOfTheSameVersionAndPort)
{
    MgmtModule module(ENGINE_TEXT, DAEMON_ID);
    const base::SharedPtr<SmtpServiceInRecord> any = module.createServiceIn(net::SocketAddress("0.0.0.0:25"));
    EXPECT_EQ(any, module.getServiceIn(net::SocketAddress("10.1.2.3:25")));
    EXPECT_EQ(any, module.getServiceIn(net::SocketAddress("0.0.0.0:25")));
    EXPECT_TRUE(module.getServiceIn(net::SocketAddress("[::1]:25")).empty());
    EXPECT_TRUE(module.getServiceIn(net::SocketAddress("10.1.2.3:587")).empty());

    const base::SharedPtr<SmtpServiceInRecord> exact = module.createServiceIn(net::SocketAddress("10.1.2.3:25"));
    EXPECT_EQ(exact, module.getServiceIn(net::SocketAddress("10.1.2.3:25")));
    // An exact record answers only for its own address; its IPv4 neighbour still gets the
    // wildcard.
    EXPECT_EQ(any, module.getServiceIn(net::SocketAddress("10.1.2.4:25")));

    const base::SharedPtr<SmtpServiceInRecord> any6 = module.createServiceIn(net::SocketAddress("[::]:25"));
    EXPECT_EQ(any6, module.getServiceIn(net::SocketAddress("[2001:db8::1]:25")));

    const base::SharedPtr<SmtpServiceRecord> relay = module.createServiceOut(net::SocketAddress("[::]:2525"));
    EXPECT_EQ(relay, module.getServiceOut(net::SocketAddress("[2001:db8::5]:2525")));
    // Outbound and inbound services are looked up separately, so the outbound wildcard is not seen
    // inbound.
    EXPECT_TRUE(module.getServiceIn(net::SocketAddress("[2001:db8::5]:2525")).empty());
}

TEST(MgmtModuleTest, FirstRecordOfAnAddressIsRememberedAndAllCountTogether)
{
    MgmtModule module(ENGINE_TEXT, DAEMON_ID);
    const net::SocketAddress address("192.0.2.1:25");
    const base::SharedPtr<SmtpServiceInRecord> first = module.createServiceIn(address);
    const base::SharedPtr<SmtpServiceInRecord> second = module.createServiceIn(address);
    // Each create call makes a new record object, but both count into the same entry of the
    // address.
    EXPECT_NE(first, second);
    EXPECT_EQ(first, module.getServiceIn(address));
    first->smtpInfo()->mails.increment(1);
    second->smtpInfo()->mails.increment(1);
    EXPECT_EQ(2u, module.getServiceIn(address)->smtpInfo()->mails.value().first);
}

TEST(MgmtModuleTest, LaterFridgeRecordReplacesTheRemembered)
{
    MgmtModule module(ENGINE_TEXT, DAEMON_ID);
    const base::SharedPtr<FridgeRecord> first = module.createFridge();
    const base::SharedPtr<FridgeRecord> second = module.createFridge();
    EXPECT_NE(first, second);
    // Unlike services, the newest fridge record is the one returned, and both share one fridge
    // value.
    EXPECT_EQ(second, module.getFridge());
    first->info()->frozen.increment(1);
    EXPECT_EQ(1u, second->info()->frozen.value().first);
}

TEST(MgmtModuleTest, ConnectionRowsAndGaugesFollowTheirObjects)
{
    MgmtModule module(ENGINE_TEXT, DAEMON_ID);
    NullWait wait;
    module.createServiceIn(net::SocketAddress("0.0.0.0:25"));
    {
        const base::SharedPtr<SmtpConnectionRecord> in = module.createConnectionIn("in-1");
        const base::SharedPtr<SmtpConnectionRecord> out = module.createConnectionOut("out-1");
        base::SharedPtr<NullSocket> socket = base::make_shared<NullSocket>(wait);
        const base::SharedPtr<SocketWrapper> wrapper =
            base::make_shared<SocketWrapper>(socket, module.getServiceIn(socket->localAddress()));
        EXPECT_EQ(1u, module.monitor.get(VAR_SMTP_CONNECTION_IN).entries().count("in-1"));
        EXPECT_EQ(1u, module.monitor.get(VAR_SMTP_CONNECTION_OUT).entries().count("out-1"));
        // While it lives, the wrapper counts one connection on the service found for its socket.
        EXPECT_EQ(1u, module.getServiceIn(net::SocketAddress("0.0.0.0:25"))->connections());
    }
    EXPECT_TRUE(module.monitor.get(VAR_SMTP_CONNECTION_IN).entries().empty());
    EXPECT_TRUE(module.monitor.get(VAR_SMTP_CONNECTION_OUT).entries().empty());
    // Leaving the block destroys both records and the wrapper, which removes both rows and the
    // count.
    EXPECT_EQ(0u, module.getServiceIn(net::SocketAddress("0.0.0.0:25"))->connections());
}

// The daemon's threads at once: an inbound fiber thread with connections and
// wrappers, delivery threads making outbound records, an arbiter counting
// mails and the fridge, and an SNMP reader following the connection table.
// Clean under ThreadSanitizer.
TEST(MgmtModuleTest, ConcurrentRecordsAndReaders)
{
    MgmtModule module(ENGINE_TEXT, DAEMON_ID);
    NullWait wait;
    const net::SocketAddress listening("0.0.0.0:25");
    module.createServiceIn(listening);
    module.createFridge();
    const int rounds = 300;
    std::atomic<bool> done(false);
    std::vector<std::thread> workers;
    workers.emplace_back([&] { // inbound
        for (int i = 0; i < rounds; ++i) {
            base::SharedPtr<NullSocket> socket = base::make_shared<NullSocket>(wait);
            // Each round's socket, wrapper and record die at the end of the round, so the rows and
            // the count go back down.
            SocketWrapper wrapper(socket, module.getServiceIn(socket->localAddress()));
            base::SharedPtr<SmtpConnectionRecord> record = module.createConnectionIn("c" + std::to_string(i));
            record->info()->commands.increment(1);
            // Odd rounds count under RCPT; even rounds, with an unrecognised text, count under the
            // empty text.
            module.getServiceIn(listening)->error(REASON_SYNTAX, i % 2 ? "rcpt" : "junk")->count.increment(1);
        }
    });
    for (int d = 0; d < 2; ++d)
        workers.emplace_back([&, d] { // delivery
            for (int i = 0; i < rounds; ++i) {
                // i % 5 gives five distinct relay addresses, made again and again by both delivery
                // threads, so the outbound table ends with five entries however many records were
                // made.
                const net::SocketAddress relay(net::IpAddress(uint32_t(0x0a000001 + i % 5)), 25);
                base::SharedPtr<SmtpServiceRecord> service = module.createServiceOut(relay);
                base::SharedPtr<SmtpConnectionRecord> record =
                    module.createConnectionOut("d" + std::to_string(d) + "-" + std::to_string(i));
                service->smtpInfo()->mails.increment(1);
                record->info()->mails.increment(1);
            }
        });
    workers.emplace_back([&] { // arbiter
        for (int i = 0; i < rounds; ++i) {
            // No record exists for this address, so the lookup falls back to the wildcard made
            // above.
            base::SharedPtr<SmtpServiceInRecord> service = module.getServiceIn(net::SocketAddress("10.0.0.9:25"));
            service->mailType(base::MailType(base::mailtypes::MAJOR_SPAM, base::mailtypes::MINOR_NORMAL))
                ->mails.increment(1);
            // Only the arbiter freezes, once per round, so the final count equals rounds.
            module.getFridge()->info()->frozen.increment(1);
        }
    });
    auto listener = makeListener<std::string>();
    std::thread reader([&] { // SNMP
        while (!done) {
            {
                // The table's handle is held while its rows are read, so the inbound thread cannot
                // add or erase rows mid-loop; adding and removing the listener on each pass checks
                // listener changes against concurrent inserts and erases.
                base::SharedPtr<SmtpConnectionMapValue> rows = module.monitor.locked(VAR_SMTP_CONNECTION_IN);
                rows->addListener(listener);
                for (const auto& row : rows->entries())
                    (void)row.second.commands.delta(60.0);
            }
            (void)module.monitor.read(VAR_SERVICE_OUT)->entries().size();
            (void)module.monitor.read(VAR_FRIDGE)->frozen.value();
            module.monitor.locked(VAR_SMTP_CONNECTION_IN)->removeListener(listener);
        }
    });
    for (std::thread& worker : workers)
        worker.join();
    // Set only after the workers are joined, so the reader runs through all their work.
    done = true;
    reader.join();

    EXPECT_EQ(uint64_t(rounds), module.getFridge()->info()->frozen.value().first);
    EXPECT_TRUE(module.monitor.get(VAR_SMTP_CONNECTION_IN).entries().empty());
    EXPECT_TRUE(module.monitor.get(VAR_SMTP_CONNECTION_OUT).entries().empty());
    EXPECT_EQ(0u, module.getServiceIn(listening)->connections());
    EXPECT_EQ(5u, module.monitor.get(VAR_SERVICE_OUT).entries().size());
    EXPECT_EQ(0u, module.monitor.mutex.size());
}

} // namespace
} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
