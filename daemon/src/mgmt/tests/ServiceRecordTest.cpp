/*
 * Tests the service records and SocketWrapper against a Monitor. A service record makes or joins
 * the entry of its address in its direction's service table, and an SMTP record does the same in
 * the SMTP table; the entries outlive the records. Inbound SMTP records add rows per mail type and
 * per error, and each info() handle locks its whole variable until it is released. Wrappers count
 * a connection on their service for exactly as long as they live, and a failure while uncounting
 * stays inside the destructor.
 */
#include "mgmt/ServiceRecord.h"
#include "mgmt/SmtpServiceInRecord.h"
#include "mgmt/SmtpServiceRecord.h"
#include "mgmt/SocketWrapper.h"
#include "mgmt/Variables.h"

#include "RecordTestSupport.h"
#include "libbase/MailType.h"
#include "libdebug/tests/MessageOf.h"
#include "libmgmt/Monitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace mgmt {
namespace {

using debug::test::assertionOf;
using test::makeListener;
using test::NullSocket;
using test::NullWait;
using test::RecordingListener;
using tamrix::mgmt::Monitor;

const net::SocketAddress SERVICE("192.0.2.1:25");
const net::SocketAddress OTHER_SERVICE("192.0.2.2:25");

TEST(ServiceRecordTest, SmtpRecordCreatesBothEntriesOfItsDirection)
{
    // Each direction gets its own monitor, so nothing carries over between the rounds.
    for (Direction direction : {DIRECTION_IN, DIRECTION_OUT}) {
        Monitor monitor;
        const bool in = direction == DIRECTION_IN;
        auto services = makeListener<net::SocketAddress>();
        auto smtp = makeListener<net::SocketAddress>();
        monitor.locked(in ? VAR_SERVICE_IN : VAR_SERVICE_OUT)->addListener(services);
        monitor.locked(in ? VAR_SMTP_SERVICE_IN : VAR_SMTP_SERVICE_OUT)->addListener(smtp);

        SmtpServiceRecord record(monitor, SERVICE, direction);
        SmtpServiceRecord again(monitor, SERVICE, direction);
        // The second record of the same address inserts nothing, so each table reports one insert.
        EXPECT_EQ(std::vector<net::SocketAddress>{SERVICE}, services->inserted);
        EXPECT_EQ(std::vector<net::SocketAddress>{SERVICE}, smtp->inserted);
        const ServiceInfo& info = monitor.get(in ? VAR_SERVICE_IN : VAR_SERVICE_OUT).entries().at(SERVICE);
        EXPECT_EQ(PROTOCOL_SMTP, info.protocol);
        EXPECT_EQ(0u, info.errors.value().first);
        EXPECT_EQ(0u, record.connections());
        // Nothing in the other direction.
        EXPECT_TRUE(monitor.get(in ? VAR_SERVICE_OUT : VAR_SERVICE_IN).entries().empty());
        EXPECT_TRUE(monitor.get(in ? VAR_SMTP_SERVICE_OUT : VAR_SMTP_SERVICE_IN).entries().empty());
    }
}

TEST(ServiceRecordTest, RecordsOfOneAddressShareAnEntryThatOutlivesThem)
{
    Monitor monitor;
    {
        SmtpServiceRecord first(monitor, SERVICE, DIRECTION_OUT);
        SmtpServiceRecord second(monitor, SERVICE, DIRECTION_OUT);
        first.smtpInfo()->mails.increment(2);
        second.smtpInfo()->mails.increment(3);
        first.info()->errors.increment(1);
    }
    // Both records are gone, yet the entry keeps their 2 + 3 mails.
    const SmtpServiceInfo& smtp = monitor.get(VAR_SMTP_SERVICE_OUT).entries().at(SERVICE);
    EXPECT_EQ(5u, smtp.mails.value().first);
    SmtpServiceRecord later(monitor, SERVICE, DIRECTION_OUT);
    // A later record finds the error counted earlier through the first record's generic entry.
    EXPECT_EQ(1u, later.info()->errors.value().first);
}

TEST(ServiceRecordTest, InboundRecordPreparesTheUsualMailTypes)
{
    Monitor monitor;
    SmtpServiceInRecord record(monitor, SERVICE);
    SmtpServiceInRecord other(monitor, OTHER_SERVICE);
    std::vector<std::string> types;
    for (const auto& entry : monitor.get(VAR_MAILTYPE_IN).entries())
        if (entry.first.service == SERVICE)
            types.push_back(entry.first.type.toString(base::STYLE_LOWERCASE));
    const std::vector<std::string> expected = {
        "clean",           "clean.empty",          "clean.almost-empty", "clean.empty-body",
        "clean.bounce",    "spam",                 "bulk",               "bulk.advertising",
        "bulk.porn",       "dangerous.virus",      "dangerous.attachment", "dangerous.code",
        "dangerous.iframe", "dangerous.virus-outbreak"};
    EXPECT_EQ(expected, types); // this order is also the key order
    // 14 prepared types for each of the two services.
    EXPECT_EQ(28u, monitor.get(VAR_MAILTYPE_IN).entries().size());
    record.mailType(base::MailType::fromString("suspect.url"))->mails.increment(1);
    // An unprepared type gets its row on first use.
    EXPECT_EQ(29u, monitor.get(VAR_MAILTYPE_IN).entries().size());
    EXPECT_EQ(PROTOCOL_SMTP, monitor.get(VAR_SERVICE_IN).entries().at(SERVICE).protocol);
}

TEST(ServiceRecordTest, ErrorsAreKeyedByRecognisedVerbsOnly)
{
    Monitor monitor;
    SmtpServiceInRecord record(monitor, SERVICE);
    SmtpServiceInRecord other(monitor, OTHER_SERVICE);
    // (text given, text counted under)
    const std::pair<const char*, const char*> texts[] = {
        {"HELO", "HELO"},         {"ehlo", "EHLO"},         {"Mail", "MAIL"},
        {"rcpt", "RCPT"},         {"DATA", "DATA"},         {"rset", "RSET"},
        {"QUIT", "QUIT"},         {"noop", "NOOP"},         {"VRFY", "VRFY"},
        {"help", "HELP"},         {"AUTH", "AUTH"},         {"starttls", "STARTTLS"},
        {"XCLIENT", "XCLIENT"},   {"xforward", "XFORWARD"}, {"", ""},
        {"GET", ""},              {"EXPN", ""},             {"RCPT ", ""},
        {"MAIL FROM:<a@b>", ""},  {"\x01\xff", ""},         {"HELOX", ""}};
    // Fourteen recognised verbs are counted in upper case; the other seven texts, the empty one
    // included, all fall under the empty text.
    for (const auto& text : texts)
        record.error(REASON_SYNTAX, text.first)->count.increment(1);
    record.error(REASON_RELAY, "rcpt")->count.increment(1);
    other.error(REASON_RELAY, "RCPT")->count.increment(1);

    const SmtpErrorMapValue& errors = monitor.get(VAR_SMTP_ERROR_IN);
    // Traced: 14 verb rows plus the empty-text row for REASON_SYNTAX, plus one REASON_RELAY row
    // for each service.
    EXPECT_EQ(15u + 2u, errors.entries().size());
    for (const auto& text : texts) {
        const auto found = errors.entries().find(SmtpErrorKey(SERVICE, text.second, REASON_SYNTAX));
        ASSERT_NE(errors.entries().end(), found) << text.first;
    }
    EXPECT_EQ(7u, errors.entries().at(SmtpErrorKey(SERVICE, "", REASON_SYNTAX)).count.value().first);
    EXPECT_EQ(1u, errors.entries().at(SmtpErrorKey(SERVICE, "RCPT", REASON_SYNTAX)).count.value().first);
    EXPECT_EQ(1u, errors.entries().at(SmtpErrorKey(SERVICE, "RCPT", REASON_RELAY)).count.value().first);
    EXPECT_EQ(1u, errors.entries().at(SmtpErrorKey(OTHER_SERVICE, "RCPT", REASON_RELAY)).count.value().first);
}

TEST(ServiceRecordTest, HandleLocksItsWholeVariableOnly)
{
    Monitor monitor;
    SmtpServiceInRecord first(monitor, SERVICE);
    SmtpServiceInRecord second(monitor, OTHER_SERVICE);
    base::SharedPtr<ServiceInfo> held = first.info();
    std::atomic<int> stage(0);
    std::thread other([&] {
        second.smtpInfo()->mails.increment(1); // another variable: no wait
        stage = 1;
        second.info()->errors.increment(1); // the same variable: waits
        stage = 2;
    });
    // Waits until the thread has passed the other variable, then gives it time to block on the
    // held one.
    while (stage.load() < 1)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Still 1: the second info() waits although it asks for another address, since the handle
    // locks all of VAR_SERVICE_IN.
    EXPECT_EQ(1, stage.load());
    // Releasing the handle lets the waiting thread finish.
    held = base::SharedPtr<ServiceInfo>();
    other.join();
    EXPECT_EQ(2, stage.load());
}

TEST(ServiceRecordTest, ConnectionsFollowTheLivingWrappers)
{
    Monitor monitor;
    NullWait wait;
    base::SharedPtr<SmtpServiceInRecord> service = base::make_shared<SmtpServiceInRecord>(monitor, SERVICE);
    std::vector<base::SharedPtr<net::Socket>> wrappers;
    for (int i = 0; i < 5; ++i)
        wrappers.push_back(base::make_shared<SocketWrapper>(base::make_shared<NullSocket>(wait), service));
    EXPECT_EQ(5u, service->connections());
    // Shutting a connection down does not end its count; only destruction does.
    wrappers[0]->shutdown(net::IO_READ | net::IO_WRITE);
    EXPECT_EQ(5u, service->connections());
    EXPECT_EQ(net::SocketAddress("127.0.0.1:25"), wrappers[1]->localAddress());
    char byte;
    EXPECT_EQ(0u, wrappers[1]->recv(&byte, 1));
    // Destroying three wrappers, the shut one included, leaves two counted.
    wrappers.erase(wrappers.begin(), wrappers.begin() + 3);
    EXPECT_EQ(2u, service->connections());
    wrappers.clear();
    EXPECT_EQ(0u, service->connections());
    EXPECT_EQ(0u, monitor.mutex.size());
    // A wrapper without a service counts nothing.
    SocketWrapper uncounted(base::make_shared<NullSocket>(wait), base::SharedPtr<ServiceRecord>());
    EXPECT_EQ(0u, service->connections());
}

TEST(ServiceRecordTest, WrapperSurvivesAFailingUncount)
{
    Monitor monitor;
    NullWait wait;
    base::SharedPtr<SmtpServiceInRecord> service = base::make_shared<SmtpServiceInRecord>(monitor, SERVICE);
    auto refusing = makeListener<net::SocketAddress>();
    {
        // The wrapper is declared first so it is destroyed last, after the table's handle has
        // released its lock.
        SocketWrapper wrapper(base::make_shared<NullSocket>(wait), service);
        // The entry vanishes and its re-creation is refused by a listener.
        base::SharedPtr<ServiceMapValue> services = monitor.locked(VAR_SERVICE_IN);
        services->erase(SERVICE);
        refusing->failInsert = true;
        services->addListener(refusing);
    }
    // The wrapper's uncount tried once to re-create the entry and was refused, yet no exception
    // left the block and no lock was kept.
    EXPECT_EQ(1u, refusing->inserted.size());
    EXPECT_EQ(0u, monitor.mutex.size());
}

TEST(ServiceRecordTest, ConnectionsOfAnUnknownServiceIsABrokenInvariant)
{
    Monitor monitor;
    ServiceRecord record(monitor, SERVICE, DIRECTION_IN);
    // A plain ServiceRecord has no entry until info() is called, so asking for its connections
    // first fails this assertion.
    EXPECT_EQ("no statistics entry for service 192.0.2.1:25", assertionOf([&] { record.connections(); }));
    EXPECT_EQ(0u, monitor.mutex.size());
    record.info();
    // info() creates the entry, after which the count is zero.
    EXPECT_EQ(0u, record.connections());
}

} // namespace
} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
