/*
 * Tests the MailAction value type: how actions of different kinds and of the same kind order under
 * operator<, the text toString gives each kind and each freezing reason, that copies, assignments
 * and swaps carry their own data, which misuses trip an assertion, and how the HasMailActionType
 * predicate finds actions by kind. oneOfEachKind is the shared fixture. Its list order is the
 * order the sort test expects of the tags and the order the text test pairs with its expected
 * strings.
 */
#include "policy/HasMailActionType.h"
#include "policy/MailAction.h"

#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace policy {
namespace {

using base::MailType;
using debug::test::assertionOf;
using namespace base::mailtypes;
using namespace sdkbase::types;

// One action of each of the twelve kinds, listed so that index i holds the action whose type() is
// i. Both KindsSortInTagOrder and Texts index by that position, so a new kind must be inserted at
// its tag's place.
std::vector<MailAction> oneOfEachKind()
{
    return {
        Deliver(),
        Delete(),
        Reject(),
        Freeze(FREEZING_REASON_UNKNOWN, ""),
        SetServer(net::HostPort("Quarantine", 0)),
        Forward(net::EmailAddress("boss@example.com")),
        CopyTo(net::EmailAddress("archive@example.com")),
        AddHeader("X-Checked", "yes"),
        RemoveHeader("X-Spam"),
        RewriteSubject("[SPAM] %(subject)"),
        SubstituteType(MailType(MAJOR_CLEAN, MINOR_EMPTY)),
        CopyMail(net::HostPort("relay.example", 2525)),
    };
}

TEST(PolicyMailActionTest, KindsSortInTagOrder)
{
    std::vector<MailAction> actions = oneOfEachKind();
    // Scrambles the tags so that sort has real work to do. Reversing gives 11,10,…,0, and rotating
    // the first five to the back gives 6,5,4,3,2,1,0,11,10,9,8,7.
    std::reverse(actions.begin(), actions.end());
    std::rotate(actions.begin(), actions.begin() + 5, actions.end());
    std::sort(actions.begin(), actions.end());
    // ASSERT rather than EXPECT, so that a wrong size stops the test before actions[tag] reads
    // past the end.
    ASSERT_EQ(12u, actions.size());
    for (int tag = 0; tag < 12; ++tag)
        EXPECT_EQ(tag, actions[tag].type());
}

TEST(PolicyMailActionTest, OrderWithinEachKind)
{
    // Each pair is checked in both directions. aLess and bLess together tell less, greater or
    // equivalent, and both false means neither orders before the other.
    struct Case {
        MailAction a;
        MailAction b;
        bool aLess;
        bool bLess;
    };
    // MINOR_NORMAL renders as the bare major type ("spam" in Texts), so this value is the major
    // type alone.
    const MailType spam(MAJOR_SPAM, MINOR_NORMAL);
    // Traced: the freezing reason outranks the detail, so SIM_COUNT with "zzz" still sorts first.
    // "Beta" sorts before "alpha" and "X-Name" before "x-name", because upper case sorts before
    // lower case. "a" sorts before "ab" because the shorter prefix comes first. The major type
    // outranks the minor type, so spam/pornography sorts before bulk/normal.
    const Case cases[] = {
        // Kinds without fields are all equal.
        {Reject(), Reject(), false, false},
        {Deliver(), Delete(), true, false},
        // Freezing reason first, as a number, then the detail.
        {Freeze(FREEZING_REASON_SIM_COUNT, "zzz"), Freeze(FREEZING_REASON_LINK_COUNT, "aaa"), true, false},
        {Freeze(FREEZING_REASON_IP_BLOCK, "a"), Freeze(FREEZING_REASON_IP_BLOCK, "b"), true, false},
        {Freeze(FREEZING_REASON_IP_BLOCK, "same"), Freeze(FREEZING_REASON_IP_BLOCK, "same"), false, false},
        // Servers by host text, then port.
        {SetServer(net::HostPort("alpha", 2525)), SetServer(net::HostPort("beta", 25)), true, false},
        {CopyMail(net::HostPort("alpha", 25)), CopyMail(net::HostPort("alpha", 26)), true, false},
        {CopyMail(net::HostPort("Beta", 0)), CopyMail(net::HostPort("alpha", 0)), true, false},
        // Addresses by local part first, case-sensitive.
        {Forward(net::EmailAddress("a@zzz.example")), Forward(net::EmailAddress("b@aaa.example")), true, false},
        {CopyTo(net::EmailAddress("B@example.com")), CopyTo(net::EmailAddress("a@example.com")), true, false},
        // Header names decide before values; the value only for equal names.
        {AddHeader("A-Name", "zzz"), AddHeader("B-Name", "aaa"), true, false},
        {AddHeader("X-Name", "a"), AddHeader("X-Name", "b"), true, false},
        {AddHeader("X-Name", "zzz"), AddHeader("x-name", "aaa"), true, false},
        {AddHeader("X-Name", "v"), AddHeader("X-Name", "v"), false, false},
        {RemoveHeader("X-A"), RemoveHeader("X-B"), true, false},
        {RewriteSubject("a"), RewriteSubject("ab"), true, false},
        // Major type first; the major type alone before its minor types.
        {SubstituteType(spam), SubstituteType(MailType(MAJOR_DANGEROUS, MINOR_NORMAL)), true, false},
        {SubstituteType(spam), SubstituteType(MailType(MAJOR_SPAM, MINOR_ADVERTISEMENT)), true, false},
        {SubstituteType(MailType(MAJOR_SPAM, MINOR_PORNOGRAPHY)), SubstituteType(MailType(MAJOR_BULK, MINOR_NORMAL)),
         true, false},
    };
    for (const Case& c : cases) {
        // On failure the message shows both actions as text, so the failing case can be told apart
        // from the others.
        EXPECT_EQ(c.aLess, c.a < c.b) << toString(c.a) << " < " << toString(c.b);
        EXPECT_EQ(c.bLess, c.b < c.a) << toString(c.b) << " < " << toString(c.a);
    }
}

TEST(PolicyMailActionTest, Texts)
{
    // One expected text per entry of oneOfEachKind, in the same order. SetServer with port 0
    // prints the host alone, while CopyMail with port 2525 prints "host: port". An empty freeze
    // detail still prints as "[]".
    const std::vector<std::string> expected = {
        "DELIVER",
        "DELETE",
        "REJECT",
        "FREEZE UNKNOWN []",
        "SET-SERVER Quarantine",
        "FORWARD boss@example.com",
        "COPY-TO archive@example.com",
        "ADD-HEADER X-Checked: yes",
        "REMOVE-HEADER X-Spam",
        "REWRITE-SUBJECT [SPAM] %(subject)",
        "SUBSTITUTE-TYPE clean.empty",
        "COPY-MAIL relay.example: 2525",
    };
    const std::vector<MailAction> actions = oneOfEachKind();
    for (std::size_t i = 0; i < actions.size(); ++i)
        EXPECT_EQ(expected[i], toString(actions[i]));
    // The explicit MailAction wrapper and the bare Freeze on the next line must give the same kind
    // of text.
    EXPECT_EQ("FREEZE INVALID-RCPT [3]", toString(MailAction(Freeze(FREEZING_REASON_INVALID_RCPT, "3"))));
    EXPECT_EQ("FREEZE SPAMTRAP [trap@example.com]", toString(Freeze(FREEZING_REASON_SPAMTRAP, "trap@example.com")));
    EXPECT_EQ("SUBSTITUTE-TYPE spam", toString(SubstituteType(MailType(MAJOR_SPAM, MINOR_NORMAL))));
    // Indexed by the numeric value of FreezingReason. The loop assumes reasons 0 to 10 in this
    // order, and ProgrammingErrors treats 11 and -1 as out of range.
    const char* const reasons[] = {"UNKNOWN",         "SIM-COUNT",       "LINK-COUNT", "STRUCTURE-COUNT",
                                   "SIM-BLOCK",       "LINK-BLOCK",      "STRUCTURE-BLOCK",
                                   "SENDER-MISMATCH", "IP-BLOCK",        "INVALID-RCPT", "SPAMTRAP"};
    for (int reason = 0; reason <= 10; ++reason)
        EXPECT_EQ(reasons[reason], toString(static_cast<FreezingReason>(reason)));
}

TEST(PolicyMailActionTest, CopiesAreDeep)
{
    MailAction original = AddHeader("X-Original", "kept");
    MailAction copy = original;
    // The non-const get<AddHeader>() gives write access to the held header. Changing it must not
    // reach the copy made above.
    original.get<AddHeader>().value = "changed";
    EXPECT_EQ("ADD-HEADER X-Original: kept", toString(copy));

    // Reassigning the original to a different kind must leave the copy's kind unchanged.
    original = Forward(net::EmailAddress("other@example.com"));
    EXPECT_EQ(MAILACTION_ADD_HEADER, copy.type());
    {
        // The copy is overwritten and then restored from a temporary that dies at the end of the
        // block. Afterwards the copy must still hold its own header text.
        MailAction shortLived = copy;
        copy = Reject();
        copy = shortLived;
    }
    EXPECT_EQ("ADD-HEADER X-Original: kept", toString(copy));

    // The free swap exchanges the whole contents, kinds included.
    swap(original, copy);
    EXPECT_EQ("ADD-HEADER X-Original: kept", toString(original));
    EXPECT_EQ("FORWARD other@example.com", toString(copy));
}

TEST(PolicyMailActionTest, ProgrammingErrors)
{
    const MailAction deliver = Deliver();
    // assertionOf runs the lambda and returns the text of the assertion it trips. Asking for a
    // kind other than the held one fails the capsule's tag check.
    EXPECT_EQ("Assertion 'm_capsule != 0 && m_capsule->tag() == traits::template tag<T>::value' failed",
              assertionOf([&] { deliver.get<Reject>(); }));
    MailAction moved = Reject();
    // After the move the source holds no capsule, so even type() asserts on it.
    MailAction target = std::move(moved);
    EXPECT_EQ("Assertion 'm_capsule != 0' failed", assertionOf([&] { moved.type(); }));
    // 11 lies one past SPAMTRAP (10) and -1 below UNKNOWN (0). toString asserts on both rather
    // than printing a name.
    EXPECT_EQ("unknown freezing reason",
              assertionOf([] { toString(Freeze(static_cast<FreezingReason>(11), "")); }));
    EXPECT_EQ("unknown freezing reason",
              assertionOf([] { toString(Freeze(static_cast<FreezingReason>(-1), "")); }));
}

TEST(PolicyMailActionTest, HasMailActionType)
{
    const std::vector<MailAction> actions = {Deliver(), Reject(), Reject()};
    // With two REJECTs, find_if stops at the first, index 1. A kind that is not present gives
    // end().
    EXPECT_EQ(actions.begin() + 1, std::find_if(actions.begin(), actions.end(), HasMailActionType(MAILACTION_REJECT)));
    EXPECT_EQ(actions.end(), std::find_if(actions.begin(), actions.end(), HasMailActionType(MAILACTION_FREEZE)));
}

} // namespace
} // namespace policy
} // namespace sorvane
} // namespace tamrix
