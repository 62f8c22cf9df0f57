/*
 * Checks the variable catalogue and the key types: the defaults a fresh Monitor shows, the names
 * and descriptions, that the fridge starts from its default, and how error keys and mail-type keys
 * are ordered.
 */
#include "mgmt/Variables.h"

#include "libbase/DateTime.h"
#include "libbase/MailType.h"
#include "libbase/Timestamp.h"
#include "libmgmt/Monitor.h"
#include "mgmt/MailTypeKey.h"
#include "mgmt/SmtpErrorKey.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace sorvane {
namespace mgmt {
namespace {

using namespace base::mailtypes;

TEST(MgmtVariablesTest, FreshMonitorShowsProductNameVersionAndStart)
{
    tamrix::mgmt::Monitor monitor;
    EXPECT_EQ("Sorvane", monitor.get(VAR_PRODUCT_NAME));
    EXPECT_EQ("4.0.0", monitor.get(VAR_PRODUCT_VERSION));
    const base::DateTime& start = monitor.get(VAR_LAST_START);
    // The start time is kept with a zero offset and lies within the last hour.
    EXPECT_EQ(0, start.offset);
    const double startSeconds = base::Timestamp(start).seconds();
    const double now = base::Timestamp::now().seconds();
    EXPECT_LE(startSeconds, now);
    EXPECT_GT(startSeconds, now - 3600.0);
    // The same start for every monitor of the process.
    tamrix::mgmt::Monitor later;
    EXPECT_EQ(startSeconds, base::Timestamp(later.get(VAR_LAST_START)).seconds());
}

TEST(MgmtVariablesTest, NamesAndDescriptions)
{
    EXPECT_EQ("productVcsId", VAR_PRODUCT_VCSID.info.name);
    EXPECT_EQ("lastStart", VAR_LAST_START.info.name);
    EXPECT_EQ("smtpErrorIn", VAR_SMTP_ERROR_IN.info.name);
    EXPECT_EQ("errors on inbound SMTP connections", VAR_SMTP_ERROR_IN.info.description);
    EXPECT_EQ("fridge", VAR_FRIDGE.info.name);
    EXPECT_EQ("fridge", VAR_FRIDGE.info.description);
    EXPECT_EQ("network services used by this application", VAR_SERVICE_OUT.info.description);
}

TEST(MgmtVariablesTest, FridgeIsCreatedFromItsStartDefault)
{
    tamrix::mgmt::Monitor monitor;
    base::SharedPtr<Fridge> fridge = monitor.locked(VAR_FRIDGE);
    EXPECT_EQ(0u, fridge->frozen.value().first);
    // The counter's creation time equals the default's, so the fridge takes its start from
    // VAR_FRIDGE's default value and not from when the monitor made it.
    EXPECT_EQ(VAR_FRIDGE.defaultValue.frozen.created(), fridge->frozen.created());
    EXPECT_EQ(0u, fridge->mails.value());
    EXPECT_EQ(0u, fridge->mails.average(60.0));
    EXPECT_EQ(0u, fridge->freezeTime.value());
}

TEST(MgmtKeysTest, SmtpErrorKeysOrderByServiceTextThenReason)
{
    const net::SocketAddress a("10.0.0.1:25"), b("10.0.0.1:587"), v6("[::1]:25");
    // Each pair must order first before second, and never the other way round.
    const struct {
        SmtpErrorKey first, second;
    } ordered[] = {
        {{a, "DATA", REASON_BATV}, {a, "MAIL", REASON_SYNTAX}},
        {{a, "RCPT", REASON_SPF}, {a, "RCPT ", REASON_ACCESS_LIST}},
        {{a, "", REASON_SPF}, {a, "AUTH", REASON_ACCESS_LIST}},
        {{a, "MAIL", REASON_SYNTAX}, {a, "MAIL", REASON_CALLOUT}},
        {{a, "ZZZZ", REASON_BLACKLIST_SENDER}, {b, "AUTH", REASON_ACCESS_LIST}},
        {{b, "ZZZZ", REASON_BLACKLIST_SENDER}, {v6, "", REASON_ACCESS_LIST}},
        {{a, std::string("A\x7f"), REASON_SPF}, {a, std::string("A\x80"), REASON_SPF}},
    };
    // The pairs show that the address decides before the text, and the port decides between equal
    // IPv4 hosts, with IPv4 before IPv6. For the same address and text the reason decides. A text
    // that is a prefix of another comes first, and the empty text comes before any other. A text
    // byte of 0x80 orders after 0x7f, so texts compare as unsigned bytes.
    for (const auto& pair : ordered) {
        EXPECT_TRUE(pair.first < pair.second) << pair.first.text << " / " << pair.second.text;
        EXPECT_FALSE(pair.second < pair.first) << pair.first.text << " / " << pair.second.text;
    }
    const SmtpErrorKey same(a, "DATA", REASON_BATV);
    EXPECT_FALSE(same < SmtpErrorKey(a, "DATA", REASON_BATV));
    // Two default keys are equal, so neither is less.
    EXPECT_FALSE(SmtpErrorKey() < SmtpErrorKey());
}

TEST(MgmtKeysTest, MailTypeKeysOrderByServiceThenTypes)
{
    const net::SocketAddress a("10.0.0.1:25"), b("10.0.0.2:25");
    const MailTypeKey dangerousOnA(a, base::MailType(MAJOR_DANGEROUS, MINOR_VIRUS));
    const MailTypeKey cleanOnB(b, base::MailType(MAJOR_CLEAN, MINOR_NORMAL));
    // The service decides first, so even a dangerous type on a lower address comes before a clean
    // one on a higher.
    EXPECT_TRUE(dangerousOnA < cleanOnB);
    EXPECT_FALSE(cleanOnB < dangerousOnA);
    const MailTypeKey spam(a, base::MailType(MAJOR_SPAM, MINOR_NORMAL));
    const MailTypeKey bulkPorn(a, base::MailType(MAJOR_BULK, MINOR_PORNOGRAPHY));
    const MailTypeKey bulkAds(a, base::MailType(MAJOR_BULK, MINOR_ADVERTISEMENT));
    // Within one service the type decides: spam before bulk, then bulk advertising before bulk
    // porn.
    EXPECT_TRUE(spam < bulkAds);
    EXPECT_TRUE(bulkAds < bulkPorn);
    EXPECT_FALSE(bulkAds < MailTypeKey(a, base::MailType(MAJOR_BULK, MINOR_ADVERTISEMENT)));
}

} // namespace
} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
