// The BATV check: tags made by Python's hmac module, validated at a given
// day, and the check in the module's chain before the recipient check.
#include "ModuleHarness.h"

#include "libbase/Timestamp.h"
#include "libbase/tests/support/ChildProcess.h"
#include "smtpin/BatvCheck.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::smtpin::test;
namespace smtpin = tamrix::sorvane::smtpin;

namespace {

using Replies = std::vector<std::string>;

const char* const BATV_KEY = "s3cret";

// The tagged form of the address under the key number and day, computed
// the way a signing mail system does it; empty when python failed.
std::string batvTag(const std::string& key, int number, int day, const std::string& address)
{
    // The MAC covers the key number, the three-digit day and the lowercased address. Only the
    // first six hex digits are kept, and the tag reads prvs=, then the number, day and digits,
    // then = and the address.
    const char* const script = R"PY(
import hmac, hashlib, sys
key, number, day, address = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
text = '%s%03d%s' % (number, day, address.lower())
print('prvs=%s%03d%s=%s' % (number, day, hmac.new(key.encode(), text.encode(), hashlib.sha1).hexdigest()[:6], address))
)PY";
    const auto result = tamrix::test::runCommand(
        {"/usr/bin/python3", "-c", script, key, std::to_string(number), std::to_string(day), address});
    // An empty result lets callers ASSERT_FALSE on it, so a failed Python run stops the test
    // instead of feeding a bad address to the check.
    if (result.status != 0 || result.output.empty())
        return std::string();
    return result.output.substr(0, result.output.find('\n'));
}

int today()
{
    // The day number since 1970, reduced to the thousand-day cycle that tags carry. For example,
    // 1,700,000,000 seconds gives day 19675, which becomes 675.
    return static_cast<int>(static_cast<long long>(base::Timestamp::now().seconds()) / 86400 % 1000);
}

std::vector<std::string> codes(const Replies& replies)
{
    std::vector<std::string> result;
    for (const std::string& reply : replies)
        result.push_back(reply.substr(0, 3));
    return result;
}

class BatvPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!havePeer("/usr/bin/python3"))
            GTEST_SKIP() << "python3 is not installed";
        settings.enable = true;
        // The keys list has two entries, and the tests sign with BATV_KEY as key number 1; key
        // number 0 is never used for a valid tag.
        settings.keys = {"unused", BATV_KEY};
        options.settings.batv = settings;
        options.localDomains->domains = {"local.example"};
        options.recipients = base::make_shared<FakeRecipients>();
        options.recipients->recipients = {"user@local.example", "other@local.example"};
        options.batv->enforced = {"user@local.example"};
    }

    smtpin::BatvSettings settings;
    ModuleHarness::Options options;
};

} // namespace

TEST_F(BatvPeerTest, TagsAreValidFromTheirDayFor635Days)
{
    // The check is built without a policy query, since validate needs only the settings and the
    // time.
    const smtpin::BatvCheck check(settings, base::SharedPtr<sorvane::policy::BatvPolicyQuery>());
    // Day 20000 since 1970 is day 0 of the thousand-day cycle.
    const double now = 20000 * 86400.0 + 3600.0;
    struct Case {
        int number;
        int day;
        bool valid;
    };
    // The cases expect tag days 0 and 634 to be valid and days 635 and 999 to be invalid. Key
    // number 0 signed with a different key, and key number 2, which has no key, must both fail.
    for (const Case& c : std::vector<Case>{{1, 0, true}, {1, 999, false}, {1, 634, true}, {1, 635, false},
                                           {0, 0, false}, {2, 0, false}}) {
        const std::string tagged = batvTag(c.number == 0 ? "other" : BATV_KEY, c.number, c.day, "User@Local.Example");
        ASSERT_FALSE(tagged.empty());
        EXPECT_EQ(c.valid, check.validate(net::EmailAddress(tagged), now)) << tagged;
    }
    const std::string good = batvTag(BATV_KEY, 1, 0, "user@local.example");
    std::string upper = good;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // A fully uppercased tag, prefix and hex digits included, must still validate.
    EXPECT_TRUE(check.validate(net::EmailAddress(upper), now)) << upper;
    std::string forged = good;
    // Index 9 is the first hex digit of the MAC: prvs= takes five characters, then one digit for
    // the number and three for the day. Changing that digit must make the tag invalid.
    forged[9] = forged[9] == '0' ? '1' : '0';
    EXPECT_FALSE(check.validate(net::EmailAddress(forged), now)) << forged;
}

TEST_F(BatvPeerTest, ValidTagIsStrippedAndBouncesNeedOne)
{
    ModuleHarness harness(options);
    std::string tagged = batvTag(BATV_KEY, 1, today(), "user@local.example");
    ASSERT_FALSE(tagged.empty());
    // An uppercase PRVS prefix on the wire must still be recognised and stripped.
    tagged.replace(0, 4, "PRVS");
    // The recipient check knows only the untagged address.
    EXPECT_EQ((Replies{"220", "250", "250", "250", "250"}),
              codes(smtpDialogue(harness, {"EHLO c.example", "MAIL FROM:<>", "RCPT TO:<" + tagged + ">",
                                           "DATA Subject: back\n\nbounce"})));
    const Replies refused = smtpDialogue(harness, {"EHLO c.example", "MAIL FROM:<>", "RCPT TO:<user@local.example>",
                                                   "RCPT TO:<other@local.example>"});
    EXPECT_EQ("550 Invalid bounce address", refused.at(3));
    EXPECT_EQ("250", refused.at(4).substr(0, 3));
    // An ordinary sender is no bounce.
    EXPECT_EQ("250", smtpDialogue(harness, {"EHLO c.example", "MAIL FROM:<a@b.example>",
                                            "RCPT TO:<user@local.example>"})
                         .at(3)
                         .substr(0, 3));
}

TEST_F(BatvPeerTest, DelayedRejectBelongsToItsTransaction)
{
    // With delayed rejection, the bounce's RCPT is accepted and the refusal comes at DATA, naming
    // the recipient.
    options.settings.batv.delayReject = true;
    ModuleHarness harness(options);
    const Replies replies = smtpDialogue(
        harness, {"EHLO c.example", "MAIL FROM:<>", "RCPT TO:<user@local.example>", "DATA x", "DATA x",
                  // EHLO ends the transaction without a reset event: the next
                  // mail is no bounce and must not be refused.
                  "EHLO c.example", "MAIL FROM:<a@b.example>", "RCPT TO:<other@local.example>", "DATA y"});
    ASSERT_EQ(10u, replies.size()) << ::testing::PrintToString(replies);
    EXPECT_EQ("250", replies[3].substr(0, 3));
    EXPECT_EQ("550 Invalid bounce address <user@local.example>", replies[4]);
    // A repeated DATA in the same transaction gets the same refusal.
    EXPECT_EQ("550 Invalid bounce address <user@local.example>", replies[5]);
    // After EHLO resets the transaction, the ordinary sender's DATA is accepted, and it is the
    // only mail the arbiter receives.
    EXPECT_EQ("250", replies[9].substr(0, 3));
    EXPECT_EQ(1u, harness.arbiter().mails().size());
}
