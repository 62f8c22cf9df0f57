/*
 * Checks how connection and fridge records use the Monitor. A connection record owns the row of
 * its id in the table of its direction: the row is inserted when the record is made and erased
 * when it, or another record of that id, dies, and a listener that throws on erase does not break
 * the destructor. Fridge records all reach the single fridge value, so counts made through one are
 * read through another.
 */
#include "mgmt/FridgeRecord.h"
#include "mgmt/SmtpConnectionRecord.h"
#include "mgmt/Variables.h"

#include "RecordTestSupport.h"
#include "libmgmt/Monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace mgmt {
namespace {

using test::makeListener;
using tamrix::mgmt::Monitor;
using Ids = std::vector<std::string>;

TEST(ConnectionRecordTest, RowLivesExactlyAsLongAsTheRecord)
{
    Monitor monitor;
    auto listener = makeListener<std::string>();
    // The listener is added before the record is made so it sees the insert.
    monitor.locked(VAR_SMTP_CONNECTION_IN)->addListener(listener);
    {
        SmtpConnectionRecord record(monitor, "c1", DIRECTION_IN);
        EXPECT_EQ(Ids{"c1"}, listener->inserted);
        const SmtpConnectionInfo& row = monitor.get(VAR_SMTP_CONNECTION_IN).entries().at("c1");
        EXPECT_EQ(net::SocketAddress(), row.peer);
        EXPECT_EQ(0u, row.state);
        EXPECT_TRUE(row.helo.empty());
        EXPECT_FALSE(row.flags.isSet(smtp::VARIANT_ESMTP));
        EXPECT_EQ(0u, row.commands.value().first);
        // A new row's last activity is its creation.
        EXPECT_EQ(row.errors.created(), row.errors.lastChange());

        base::SharedPtr<SmtpConnectionInfo> info = record.info();
        info->peer = net::SocketAddress("198.51.100.4:1025");
        info->state = 3;
        info->flags.set(smtp::VARIANT_TLS);
        info->recipients.increment(1);
        // Drops the handle before record.info() takes another on the same variable;
        // ServiceRecordTest shows that a held handle makes other users of the variable wait.
        info = base::SharedPtr<SmtpConnectionInfo>();
        EXPECT_EQ(1u, record.info()->recipients.value().first);
        EXPECT_TRUE(listener->erased.empty());
    }
    EXPECT_EQ(Ids{"c1"}, listener->inserted);
    EXPECT_EQ(Ids{"c1"}, listener->erased);
    EXPECT_TRUE(monitor.get(VAR_SMTP_CONNECTION_IN).entries().empty());
    // The monitor's mutex is left empty once every handle and record is gone.
    EXPECT_EQ(0u, monitor.mutex.size());
}

TEST(ConnectionRecordTest, SameIdSharesARowPerDirection)
{
    Monitor monitor;
    auto listener = makeListener<std::string>();
    monitor.locked(VAR_SMTP_CONNECTION_IN)->addListener(listener);
    SmtpConnectionRecord outbound(monitor, "c7", DIRECTION_OUT);
    base::UniquePtr<SmtpConnectionRecord> first(new SmtpConnectionRecord(monitor, "c7", DIRECTION_IN));
    SmtpConnectionRecord second(monitor, "c7", DIRECTION_IN);
    second.info()->helo = "client.example";
    EXPECT_EQ(Ids{"c7"}, listener->inserted);
    // Destroying one of the two inbound records of "c7" already erases the shared row, though the
    // other record still lives.
    first.reset();
    EXPECT_EQ(Ids{"c7"}, listener->erased);
    EXPECT_TRUE(monitor.get(VAR_SMTP_CONNECTION_IN).entries().empty());
    // The survivor's next access makes a fresh default row.
    EXPECT_EQ("", second.info()->helo);
    EXPECT_EQ((Ids{"c7", "c7"}), listener->inserted);
    // The outbound row was never touched.
    EXPECT_EQ(1u, monitor.get(VAR_SMTP_CONNECTION_OUT).entries().count("c7"));
}

TEST(ConnectionRecordTest, FailingRemovalStaysInsideTheDestructor)
{
    Monitor monitor;
    auto listener = makeListener<std::string>();
    // Makes the erase in the record's destructor throw; the test passes only if the exception
    // stays inside, the erase is still reported and no lock is left.
    listener->failErase = true;
    monitor.locked(VAR_SMTP_CONNECTION_OUT)->addListener(listener);
    {
        SmtpConnectionRecord record(monitor, "c9", DIRECTION_OUT);
    }
    EXPECT_EQ(Ids{"c9"}, listener->erased);
    EXPECT_EQ(0u, monitor.mutex.size());
}

TEST(FridgeRecordTest, EveryRecordReachesTheOneFridge)
{
    Monitor monitor;
    FridgeRecord first(monitor);
    {
        base::SharedPtr<Fridge> fridge = first.info();
        EXPECT_EQ(0u, fridge->frozen.value().first);
        EXPECT_EQ(0u, fridge->bytes.value());
        fridge->frozen.increment(1);
        fridge->mails.increment(1);
        fridge->recipients.increment(3);
        fridge->bytes.increment(2048);
    }
    // A record made after the changes through the first one reads them, as both reach the same
    // fridge value.
    FridgeRecord second(monitor);
    base::SharedPtr<Fridge> fridge = second.info();
    EXPECT_EQ(1u, fridge->frozen.value().first);
    EXPECT_EQ(3u, fridge->recipients.value());
    EXPECT_EQ(2048u, fridge->bytes.value());
}

} // namespace
} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
