/*
 * Tests the fridge module against a real store in a temporary directory, with a recording log sink
 * and a live statistics record. Mails are put into the store beforehand through the engine's
 * backend, so the module loads them at start. Because loading happens on the fridge's thread, the
 * counts are polled. Every envelope has two recipients and a size of 1000, so n mails give the
 * counts n/n/2n/1000n.
 */
#include "fridge/FridgeModule.h"

#include "common/Logging.h"
#include "libbase/tests/TempDir.h"
#include "libdebug/Exception.h"
#include "libfridge/Backend.h"
#include "libfridge/FridgeException.h"
#include "libfridge/Logging.h"
#include "libfridge/tests/FridgeTestSupport.h"
#include "libio/MemoryDevice.h"
#include "libio/Path.h"
#include "liblog/LogConfig.h"
#include "liblog/Sections.h"
#include "libmgmt/Monitor.h"
#include "libmime/Email.h"
#include "libmime/ParserFlags.h"
#include "libsmtp/SmtpEnvelope.h"
#include "mgmt/FridgeRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane;
using namespace tamrix::sorvane::fridge;

namespace {

// Two distinct recipients and a size of 1000: the numbers behind every expected count.
smtp::SmtpEnvelope moduleEnvelope(const std::string& id)
{
    smtp::SmtpEnvelope e;
    e.peer = net::SocketAddress("192.0.2.1:4000");
    e.messageSize = 1000;
    e.recipients.insert(net::EmailAddress("a-" + id + "@example.net"));
    e.recipients.insert(net::EmailAddress("b-" + id + "@example.net"));
    return e;
}

// Equality and printing let EXPECT_EQ compare counts and show them as
// total/mails/recipients/bytes.
struct Counts {
    std::uint64_t total, mails, recipients, bytes;
    bool operator==(const Counts& o) const
    {
        return total == o.total && mails == o.mails && recipients == o.recipients && bytes == o.bytes;
    }
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.total << "/" << c.mails << "/" << c.recipients << "/" << c.bytes;
}

class FridgeModuleTest : public ::testing::Test {
protected:
    // Only the module's three messages are enabled, so sink.lines() holds exactly the start, stop
    // and completion lines.
    FridgeModuleTest() : temp("fridge-module"), record(base::make_shared<sorvane::mgmt::FridgeRecord>(monitor))
    {
        log::LogConfig catalogue;
        for (const log::MessageName* m :
             {&common::INFO_FRIDGE_START, &common::INFO_FRIDGE_SHUTDOWN, &common::INFO_FRIDGE_SHUTDOWN_COMPLETE})
            catalogue.messages.set(*m);
        catalogue.sections.set(log::sections::LOG_SECTION_GENERAL);
        catalogue.sections.set(tamrix::fridge::logging::LOG_SECTION_FRIDGE);
        log = log::Log(sink, catalogue.messages, catalogue.sections);
        // The same directory storeBefore() writes into, so the module finds those mails.
        config.directory = io::Path(temp.path());
        config.snmpEnabled = true;
        mail.parse(device, mime::allParserFlags(), 1);
    }

    Counts counts()
    {
        base::SharedPtr<sorvane::mgmt::Fridge> info = record->info();
        return Counts{info->frozen.value().first, info->mails.value(), info->recipients.value(), info->bytes.value()};
    }
    void storeBefore(const std::string& id)
    {
        // A separate backend on the module's directory writes the mail and freezes it, with its
        // time one hour ahead so it is still waiting when the module starts.
        tamrix::fridge::Backend backend(io::Path(temp.path()), log, false);
        backend.write(id, moduleEnvelope(id), base::make_shared<io::MemoryDevice>(text),
                      base::Timestamp::now() + base::Timeout(3600.0));
        backend.freeze(id);
    }
    // The engine's refusal message, or "accepted" when the freeze returns.
    std::string refusal(FridgeModule& module, const std::string& id)
    {
        try {
            module.proxy().freeze(id, moduleEnvelope(id), mail, base::Timeout(3600.0));
        } catch (const tamrix::fridge::FridgeException& e) {
            return e.message();
        }
        return "accepted";
    }

    base::test::TempDir temp;
    fridge_test::RecordingSink sink;
    log::Log log;
    tamrix::mgmt::Monitor monitor;
    base::SharedPtr<sorvane::mgmt::FridgeRecord> record;
    FridgeConfig config;
    const std::string text = "Subject: frozen\r\n\r\nbody\r\n";
    io::MemoryDevice device{text};
    mime::Email mail;
};

// Polls up to 2000 times, 5 ms apart: about ten seconds before giving up.
template <class Predicate>
bool eventually(Predicate predicate)
{
    for (int i = 0; i < 2000; ++i) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace

TEST_F(FridgeModuleTest, StoredMailsAreCountedAtStart)
{
    storeBefore("s1");
    storeBefore("s2");
    storeBefore("s3");
    FridgeModule module(log, record, config);
    EXPECT_TRUE(module.proxy().counting());
    EXPECT_FALSE(module.isAlive());
    module.start();
    // Loading happens on the fridge's thread after start(), so the count is awaited.
    ASSERT_TRUE(eventually([&] { return counts().mails == 3; }));
    // Three stored mails: 3 frozen, 3 mails, 3×2 recipients, 3×1000 bytes.
    EXPECT_EQ((Counts{3, 3, 6, 3000}), counts());
    EXPECT_TRUE(module.isAlive());

    EXPECT_EQ("accepted", refusal(module, "new"));
    // One more freeze adds 1, 1, 2 and 1000.
    EXPECT_EQ((Counts{4, 4, 8, 4000}), counts());
    module.shutdown();
    module.wait();
    EXPECT_FALSE(module.isAlive());
    // One line each from start(), shutdown() and wait(), in that order.
    EXPECT_EQ((std::vector<std::string>{"Starting fridge", "Stopping fridge", "Shut down fridge"}), sink.lines());
}

TEST_F(FridgeModuleTest, NothingIsCountedWithoutSnmpOrForARefusal)
{
    storeBefore("s1");
    config.snmpEnabled = false;
    {
        // The block ends this module before the second one opens the same store.
        FridgeModule module(log, record, config);
        EXPECT_FALSE(module.proxy().counting());
        module.start();
        EXPECT_EQ("accepted", refusal(module, "quiet"));
        module.shutdown();
        module.wait();
    }
    // With counting off, neither the loaded nor the new mail touched the record.
    EXPECT_EQ((Counts{0, 0, 0, 0}), counts());

    // Two stored now; a limit of 2 refuses the next, and it counts nothing.
    config.snmpEnabled = true;
    // s1 and "quiet" are both in the store now, so a limit of 2 is already full.
    config.maxFrozenMails = 2;
    FridgeModule module(log, record, config);
    module.start();
    ASSERT_TRUE(eventually([&] { return counts().mails == 2; }));
    EXPECT_EQ("no free places in the fridge", refusal(module, "refused"));
    EXPECT_EQ((Counts{2, 2, 4, 2000}), counts());

    // A raised limit takes effect at the next freeze.
    config.maxFrozenMails = 3;
    // The same id, refused before, is accepted under the raised limit, which brings the counts to
    // 3/3/6/3000.
    module.reconfigure(config);
    EXPECT_EQ("accepted", refusal(module, "refused"));
    EXPECT_EQ((Counts{3, 3, 6, 3000}), counts());
    module.shutdown();
    module.wait();
}

TEST_F(FridgeModuleTest, WaitWithoutStartOnlyLogs)
{
    FridgeModule module(log, record, config);
    // With no thread started, releasing it does nothing, and only the completion line is logged.
    module.wait();
    EXPECT_FALSE(module.isAlive());
    EXPECT_EQ((std::vector<std::string>{"Shut down fridge"}), sink.lines());
    // The module is shut down before it is destroyed, as it must be.
    module.shutdown();
}

TEST_F(FridgeModuleTest, ProxyNeedsARecord)
{
    tamrix::fridge::ReprocessQueue queue;
    tamrix::fridge::Fridge engine(config, queue, log);
    // An empty record fails the constructor's assertion even with counting on.
    EXPECT_THROW(SvFridgeProxy(engine, base::SharedPtr<sorvane::mgmt::FridgeRecord>(), true), debug::AssertionFailed);
}
