// The fridge gauges as reprocessing lets recipients of a frozen mail go:
// nobody released changes nothing, some released lower the recipients
// only, all released lower mails and bytes and may raise the longest stay.
#include "arbiter/ArbiterMonitor.h"

#include "libbase/Timestamp.h"
#include "libsmtp/SmtpEnvelope.h"
#include "mgmt/Fridge.h"
#include "mgmt/FridgeRecord.h"
#include "mgmt/MgmtModule.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace sorvane {
namespace arbiter {
namespace {

struct Gauges {
    std::uint64_t mails, recipients, bytes, longest;
};

Gauges fridgeGauges(mgmt::MgmtModule& module)
{
    const base::SharedPtr<mgmt::Fridge> fridge = module.getFridge()->info();
    return {fridge->mails.value(), fridge->recipients.value(), fridge->bytes.value(),
            fridge->freezeTime.value()};
}

TEST(ArbiterMonitorTest, ThawLowersTheFridgeGauges)
{
    mgmt::MgmtModule module("", "0");
    ArbiterMonitor monitor(module);
    smtp::SmtpEnvelope before;
    before.recipients = {net::EmailAddress("a@x.example"), net::EmailAddress("b@x.example"),
                         net::EmailAddress("c@x.example")};
    before.messageSize = 1000;
    before.received = base::Timestamp(5000);
    smtp::SmtpEnvelope after = before;
    // No fridge record yet: nothing to lower, and nothing fails.
    after.recipients.clear();
    monitor.onThaw(before, after, base::Timestamp(5050));
    after = before;

    module.createFridge();
    {
        const base::SharedPtr<mgmt::Fridge> fridge = module.getFridge()->info();
        fridge->mails.increment(2);
        fridge->recipients.increment(5);
        fridge->bytes.increment(3000);
        fridge->freezeTime.increment(100);
    }
    monitor.onThaw(before, after, base::Timestamp(5050));
    EXPECT_EQ(5u, fridgeGauges(module).recipients);
    EXPECT_EQ(2u, fridgeGauges(module).mails);

    // Recipients compare as addresses: "A@x.example" is still frozen.
    after.recipients = {net::EmailAddress("A@x.example")};
    monitor.onThaw(before, after, base::Timestamp(5050));
    EXPECT_EQ(3u, fridgeGauges(module).recipients);
    EXPECT_EQ(2u, fridgeGauges(module).mails);

    after.recipients.clear();
    monitor.onThaw(before, after, base::Timestamp(5050));
    const Gauges shortStay = fridgeGauges(module);
    EXPECT_EQ(0u, shortStay.recipients);
    EXPECT_EQ(1u, shortStay.mails);
    EXPECT_EQ(2000u, shortStay.bytes);
    EXPECT_EQ(100u, shortStay.longest) << "a shorter stay leaves the longest";

    before.recipients = {net::EmailAddress("d@x.example")};
    {
        const base::SharedPtr<mgmt::Fridge> fridge = module.getFridge()->info();
        fridge->recipients.increment(1);
    }
    monitor.onThaw(before, after, base::Timestamp(5250.7));
    const Gauges longStay = fridgeGauges(module);
    EXPECT_EQ(0u, longStay.mails);
    EXPECT_EQ(1000u, longStay.bytes);
    EXPECT_EQ(250u, longStay.longest);
}

} // namespace
} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
