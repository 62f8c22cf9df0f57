// The arbiter's decisions per recipient: the actions by mail type (the
// header lines every scanned mail gets, the defaults when the policy has
// nothing, the hand-over from one type to another and its end), and
// whether a mail is frozen, by type and code, invalid recipients, spam
// trap, IP block and the age of the mail by day and by night.
#include "ArbiterSupport.h"
#include "libbase/DateTime.h"
#include "libbase/Timezone.h"
#include "libsdkbase/HeaderTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {
namespace {

using test::ArbiterSetup;

// Shortens the cases' type names; the text is parsed as it stands, so "unknown" gets through here
// and fails only later in getMailActions.
base::MailType mailType(const std::string& text)
{
    return base::MailType::fromString(text);
}

// Turns each action into its printed form so that a whole decision compares with one EXPECT_EQ and
// a mismatch shows readable lines.
std::vector<std::string> texts(const Arbiter::MailActions& actions)
{
    std::vector<std::string> result;
    for (const policy::MailAction& action : actions)
        result.push_back(policy::toString(action));
    return result;
}

// The header lines every scanned mail gets, expanded for r@x.example under
// the fake's id "U/0-0/0-0" and a body of 6 bytes.
std::vector<std::string> required(const std::string& type)
{
    // The list is compared in order, so the arbiter must emit each REMOVE-HEADER before the
    // ADD-HEADER of the same name, with the Ad line last.
    return {"REMOVE-HEADER X-tidmark-ID",         "REMOVE-HEADER X-tidmark-type",
            "REMOVE-HEADER X-tidmark-size",       "ADD-HEADER X-tidmark-ID: U/0-0/0-0",
            "ADD-HEADER X-tidmark-type: " + type, "ADD-HEADER X-tidmark-size: 6",
            "REMOVE-HEADER X-tidmark-Ad",         std::string("ADD-HEADER X-tidmark-Ad: ") + ARBITER_AD_TEXT};
}

// The left list is taken by value, so the result is a copy with the right list appended; this lets
// expectations read as required(...) + {...}.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The body after the blank line is "Body\r\n", 6 bytes, which is the size that required() expects
// in X-tidmark-size.
const std::string MAIL_TEXT = "From: s@example.org\r\nSubject: Offer\r\n\r\nBody\r\n";

// The arbiter bound to a parsed mail, so that expansion has a subject and
// a body size.
struct DecisionRun {
    // Runs processMail once so that the arbiter holds a parsed mail with subject "Offer", then
    // empties the log lines and the recorded policy queries so that later checks see only what the
    // test itself causes.
    explicit DecisionRun(ArbiterSetup& setup)
    {
        setup.policy.features.setDefaultFeatures(policy::Features(policy::FEATURE_SPAM));
        setup.build();
        spool = setup.spool(MAIL_TEXT);
        setup.envelope.recipients.insert(net::EmailAddress("r@x.example"));
        JobReport report;
        // The freeze id is a member rather than a temporary because processMail takes it by
        // reference; "F1" is the same id the fake adapter hands out when none was set.
        setup.arbiter->processMail(setup.envelope, *spool, freezeId, report);
        setup.sink.lines.clear();
        setup.actions->asked.clear();
    }

    base::SharedPtr<io::SpoolDevice> spool;
    std::string freezeId = "F1";
};

TEST(ArbiterDecisionTest, DefaultsCompleteWhatThePolicyLeavesOpen)
{
    ArbiterSetup setup(false);
    setup.policy.mailActions.addMailtype(policy::AddHeader("X-Policy", "spam"), mailType("spam"));
    DecisionRun run(setup);
    Arbiter& arbiter = *setup.arbiter;
    const net::IpAddress client("192.0.2.9");
    const net::EmailAddress sender("s@example.org");
    const net::EmailAddress r("r@x.example");
    const base::MailType bulk = mailType("bulk");

    // The policy has no entry for bulk, so the defaults follow the required lines: X-tidmark is
    // replaced by the type's long and short forms, and the mail is delivered.
    EXPECT_EQ(
        (required("bulk") + std::vector<std::string>{"REMOVE-HEADER X-tidmark",
                                                     "ADD-HEADER X-tidmark: " + sdkbase::toLongHeader(bulk),
                                                     "ADD-HEADER X-tidmark: bulk", "DELIVER"}),
        texts(arbiter.getMailActions(client, sender, r, bulk, false)));
    // Each policy query is recorded as "client <sender> type", so one line here means the arbiter
    // asked once, with the connection's client and sender.
    EXPECT_EQ(std::vector<std::string>{"192.0.2.9 <s@example.org> bulk"}, setup.actions->asked);

    // Empty goes to spam; the policy is asked again as for an unknown
    // client and the null sender.
    setup.actions->asked.clear();
    // The true argument marks the decision as after freezing, which shows up as "after-freezing"
    // in both queries. The header still names clean.empty while the actions come from the spam
    // entry, whose single added header is all that is returned: no DELIVER default is appended
    // here.
    EXPECT_EQ(required("clean.empty") + std::vector<std::string>{"ADD-HEADER X-Policy: spam"},
              texts(arbiter.getMailActions(client, sender, r, mailType("clean.empty"), true)));
    EXPECT_EQ((std::vector<std::string>{"192.0.2.9 <s@example.org> clean.empty after-freezing",
                                        "0.0.0.0 <> spam after-freezing"}),
              setup.actions->asked);

    // The adapter's virus name is expanded both in the X-tidmark text and in the rewritten
    // subject, where it is followed by the mail's own subject "Offer".
    setup.sdk.virus = "Eicar";
    EXPECT_EQ((required("dangerous.virus") +
               std::vector<std::string>{"REMOVE-HEADER X-tidmark",
                                        "ADD-HEADER X-tidmark: This mail contains the virus: Eicar",
                                        "ADD-HEADER X-tidmark: dangerous",
                                        "REWRITE-SUBJECT [Sorvane warning, virus: Eicar] Offer", "DELIVER"}),
              texts(arbiter.getMailActions(client, sender, r, mailType("dangerous.virus"), false)));

    // A major type the arbiter has no branch for ends in debug::AssertionFailed; reaching the next
    // line means nothing was thrown.
    try {
        arbiter.getMailActions(client, sender, r, mailType("unknown"), false);
        ADD_FAILURE() << "no failure";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_NE(std::string::npos, e.message().find("unknown major mail type")) << e.message();
    }
}

// Type a adds "A" then hands over to b, and b adds "B" then hands back to a. The trace shows a, b,
// a: when a comes up the second time, its header is added once more but its hand-over to b is not
// followed, so the loop stops there without a DELIVER.
TEST(ArbiterDecisionTest, TypeHandOverEndsAtTheFirstRepetition)
{
    ArbiterSetup setup(false);
    const base::MailType a = mailType("bulk.advertising");
    const base::MailType b = mailType("bulk.porn");
    setup.policy.mailActions.addMailtype(policy::AddHeader("X-Type", "A"), a);
    setup.policy.mailActions.addMailtype(policy::SubstituteType(b), a);
    setup.policy.mailActions.addMailtype(policy::AddHeader("X-Type", "B"), b);
    setup.policy.mailActions.addMailtype(policy::SubstituteType(a), b);
    DecisionRun run(setup);
    const Arbiter::MailActions actions =
        setup.arbiter->getMailActions(net::IpAddress("192.0.2.9"), net::EmailAddress("s@example.org"),
                                      net::EmailAddress("r@x.example"), a, false);
    EXPECT_EQ(
        (required("bulk.advertising") +
         std::vector<std::string>{"ADD-HEADER X-Type: A", "ADD-HEADER X-Type: B", "ADD-HEADER X-Type: A"}),
        texts(actions));
    EXPECT_EQ((std::vector<std::string>{"192.0.2.9 <s@example.org> bulk.advertising", "0.0.0.0 <> bulk.porn",
                                        "0.0.0.0 <> bulk.advertising"}),
              setup.actions->asked);
}

// Pins the day and the local zone so that only the hour and minute of each case change, since the
// freezing age limits depend on the local time of day.
base::Timestamp localTime(int hour, int minute)
{
    return base::Timestamp(
        base::DateTime(2026, 6, 15, hour, minute, 0, base::Timezone(base::Timezone::LOCAL)));
}

// One row of the freezing table: the scripted type, id and features, the invalid recipient count
// and limit, the clock and mail age in seconds, the block list state, and the expected answer,
// reason and text.
struct FreezeCase {
    const char* name;
    const char* type;
    const char* id;
    policy::Features features;
    std::uint32_t invalid;
    std::uint32_t limit;
    int hour;
    int minute;
    double age;
    // The IP block list: 0 not listed, 1 listed, 2 failing.
    int block;
    bool freezable;
    sdkbase::types::FreezingReason reason;
    const char* text;
};

TEST(ArbiterDecisionTest, FreezableByTypeCountsTrapBlockAndAge)
{
    using namespace sdkbase::types;
    const policy::Features freezing = policy::FEATURE_SPAM | policy::FEATURE_FREEZING;
    const policy::Features trap = freezing | policy::FEATURE_SPAMTRAP;
    // Read from the rows: code 21 as suspect.sender freezes with a sender mismatch, codes 13 and 9
    // do not, and another code freezes with an unknown reason. Invalid recipients freeze from the
    // limit upward, and a limit of 0 turns this off. At noon 1200 s is still fresh enough and 1201
    // s is not; at 03:00, 1201 s freezes but 7201 s does not; at 02:30, 1201 s no longer does.
    const std::vector<FreezeCase> cases = {
        {"suspect code 21", "suspect.sender", "U/0-0/0-21", freezing, 0, 0, 12, 0, 60, 0, true,
         FREEZING_REASON_SENDER_MISMATCH, "detail-21"},
        {"suspect code 13", "suspect.url-count", "U/0-0/0-13", freezing, 0, 0, 12, 0, 60, 0, false,
         FREEZING_REASON_UNKNOWN, ""},
        {"suspect code 9", "suspect.url", "U/0-0/0-9", freezing, 0, 0, 12, 0, 60, 0, false,
         FREEZING_REASON_UNKNOWN, ""},
        {"suspect other code", "suspect.url", "U/0-0/0-77", freezing, 0, 0, 12, 0, 60, 0, true,
         FREEZING_REASON_UNKNOWN, "detail-21"},
        {"no freezing feature", "suspect.sender", "U/0-0/0-21", policy::Features(policy::FEATURE_SPAM), 0, 0,
         12, 0, 60, 0, false, FREEZING_REASON_UNKNOWN, ""},
        {"5 invalid at limit 5", "clean", "U/0-0/0-0", freezing, 5, 5, 12, 0, 60, 0, true,
         FREEZING_REASON_INVALID_RCPT, "5"},
        {"4 invalid at limit 5", "clean", "U/0-0/0-0", freezing, 4, 5, 12, 0, 60, 0, false,
         FREEZING_REASON_UNKNOWN, ""},
        {"5 invalid, limit off", "clean", "U/0-0/0-0", freezing, 5, 0, 12, 0, 60, 0, false,
         FREEZING_REASON_UNKNOWN, ""},
        {"spam trap", "clean.almost-empty", "U/0-0/0-0", trap, 0, 0, 12, 0, 60, 0, true,
         FREEZING_REASON_SPAMTRAP, "r@x.example"},
        {"empty clean mail", "clean.empty", "U/0-0/0-0", trap, 0, 0, 12, 0, 60, 0, false,
         FREEZING_REASON_UNKNOWN, ""},
        {"spam", "spam", "U/0-0/0-0", trap, 0, 0, 12, 0, 60, 0, false, FREEZING_REASON_UNKNOWN, ""},
        {"blocked client", "clean", "U/0-0/0-0", freezing, 0, 0, 12, 0, 60, 1, true, FREEZING_REASON_IP_BLOCK,
         "listed"},
        {"block list fails", "clean", "U/0-0/0-0", freezing, 0, 0, 12, 0, 60, 2, false,
         FREEZING_REASON_UNKNOWN, ""},
        {"1201 s at noon", "suspect.sender", "U/0-0/0-21", freezing, 0, 0, 12, 0, 1201, 0, false,
         FREEZING_REASON_UNKNOWN, ""},
        {"1200 s at noon", "suspect.sender", "U/0-0/0-21", freezing, 0, 0, 12, 0, 1200, 0, true,
         FREEZING_REASON_SENDER_MISMATCH, "detail-21"},
        {"1201 s at 03:00", "suspect.sender", "U/0-0/0-21", freezing, 0, 0, 3, 0, 1201, 0, true,
         FREEZING_REASON_SENDER_MISMATCH, "detail-21"},
        {"7201 s at 03:00", "suspect.sender", "U/0-0/0-21", freezing, 0, 0, 3, 0, 7201, 0, false,
         FREEZING_REASON_UNKNOWN, ""},
        {"1201 s at 02:30", "suspect.sender", "U/0-0/0-21", freezing, 0, 0, 2, 30, 1201, 0, false,
         FREEZING_REASON_UNKNOWN, ""},
    };
    for (const FreezeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh setup for each row, so no clock, block list or log line carries over into the
        // next case.
        ArbiterSetup setup(false);
        setup.config.freezingEnabled = true;
        setup.config.invalidRecipientLimit = c.limit;
        // With block 0 no scripted block list is installed; 1 makes the client listed and 2 makes
        // the query fail.
        if (c.block != 0) {
            setup.ipBlock = base::make_shared<test::ScriptedIpBlockQuery>();
            setup.ipBlock->blocked = c.block == 1;
            setup.ipBlock->fail = c.block == 2;
        }
        setup.now = localTime(c.hour, c.minute);
        // These bindings fill the mail id, sender and peer fields of the failure line expected
        // below.
        setup.log.bindings().set("message-id", "M1");
        setup.log.bindings().set("mailfrom", "s@example.org");
        setup.log.bindings().set("peer", "192.0.2.9");
        Arbiter& arbiter = setup.build();
        const net::EmailAddress r("r@x.example");
        // Without added features the fake's per-recipient getters throw, so the recipient is
        // registered before the type, id and detail are scripted.
        setup.sdk.addRecipient(r, c.features);
        setup.sdk.types.emplace(r, mailType(c.type));
        setup.sdk.ids[r] = c.id;
        // Every row gets the same detail; the expected texts show that only the sender-mismatch
        // and unknown-code reasons pass it on.
        setup.sdk.details[r] = "detail-21";
        setup.envelope.invalidRecipients = c.invalid;
        // Sets received to now minus the age, so that at the noon cases with an age of 1200 s the
        // mail is exactly 1200 s old.
        setup.envelope.received = base::Timestamp(setup.now.seconds() - c.age);
        // The outputs start as unknown and empty; the rows that do not freeze expect them to stay
        // that way.
        sdkbase::types::FreezingReason reason = FREEZING_REASON_UNKNOWN;
        std::string text;
        EXPECT_EQ(c.freezable, arbiter.isFreezable(r, setup.envelope, reason, text));
        EXPECT_EQ(c.reason, reason);
        EXPECT_EQ(c.text, text);
        // A failing block list does not freeze the mail and is logged exactly once; every other
        // row must log nothing.
        if (c.block == 2) {
            ASSERT_EQ(1u, setup.sink.lines.size());
            EXPECT_EQ("Ip block query failed for  mail M1 from <s@example.org> by "
                      "192.0.2.9 error "
                      "\"block list unreachable\"",
                      setup.sink.lines[0]);
        } else {
            EXPECT_TRUE(setup.sink.lines.empty());
        }
    }
}

} // namespace
} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
