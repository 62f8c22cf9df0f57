// Sender rules from the database's records: the condition types and their
// parameters, invalid records, and the order in which a rule set lets its
// mail types speak.
#include "libbase/Regex.h"
#include "libmime/Header.h"
#include "libsender/HasHeader.h"
#include "libsender/HeaderEqual.h"
#include "libsender/HeaderRegexMatch.h"
#include "libsender/InvalidSenderRule.h"
#include "libsender/RuleFactory.h"
#include "libsvproto/SenderRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sender;
using base::mailtypes::MajorType;
using base::mailtypes::MinorType;

namespace {

svproto::SenderCondition condition(std::uint32_t type, const std::string& parameter)
{
    svproto::SenderCondition made;
    made.type = static_cast<svproto::SenderConditionType>(type);
    made.parameter = parameter;
    return made;
}

svproto::SenderRule record(std::uint32_t mailType, const std::vector<svproto::SenderCondition>& conditions)
{
    svproto::SenderRule made;
    made.mailType = static_cast<svproto::MailType>(mailType);
    made.conditions.assign(conditions.begin(), conditions.end());
    return made;
}

mime::Header sampleHeader()
{
    mime::Header header;
    header.append("From", "Alice <alice@example.com>");
    header.append("X-Tag", "first");
    header.append("x-tag", "a:b");
    header.append("X-Empty", "");
    header.append("Subject", "CHEAP WATCHES today");
    return header;
}

// Counts its computations and answers as told.
class CountingCondition : public Condition {
public:
    explicit CountingCondition(bool answer) : m_answer(answer) {}
    bool compute(const mime::Header&) const override
    {
        ++calls;
        return m_answer;
    }
    mutable int calls = 0;

private:
    bool m_answer;
};

// A downloaded pattern that the header drives past its match limits.
class TrippedCondition : public Condition {
public:
    bool compute(const mime::Header&) const override { throw base::RegexFailed("match limit", __FILE__, __LINE__); }
};

base::SharedPtr<Rule> rule(MajorType major, MinorType minor, const base::SharedPtr<Condition>& condition)
{
    const base::SharedPtr<Rule> made = base::make_shared<Rule>(base::MailType(major, minor));
    made->add(condition);
    return made;
}

} // namespace

TEST(SenderRuleTest, ConditionsFromRecords)
{
    const mime::Header header = sampleHeader();
    const struct {
        std::uint32_t type;
        const char* parameter;
        bool holds;
    } rows[] = {
        // The name ends at the first colon; the rest is not looked at.
        {0, "x-tag: anything", true},
        {0, "X-TAG", true},
        {0, "X-Missing:first", false},
        // Values compare whole and case-sensitive, after the first colon.
        {1, "X-Tag:first", true},
        {1, "X-Tag:a:b", true},
        {1, "X-Tag:FIRST", false},
        {1, "X-Tag:firs", false},
        {1, "X-Empty:", true},
        {1, "X-Missing:", false},
        // Patterns search anywhere and ignore case.
        {2, "Subject:watches", true},
        {1, "Subject:watches", false},
        {2, "Subject:^today", false},
        {2, "X-Tag:^a:b$", true},
        {2, "X-Missing:.*", false},
    };
    for (const auto& row : rows) {
        const base::SharedPtr<Rule> made = RuleFactory::create(record(3, {condition(row.type, row.parameter)}));
        EXPECT_EQ(row.holds, made->compute(header)) << row.type << " " << row.parameter;
    }
    // Type 3 is passed over: a rule of such conditions, or of none, holds.
    EXPECT_TRUE(RuleFactory::create(record(3, {condition(3, "X-Missing:x")}))->compute(header));
    EXPECT_TRUE(RuleFactory::create(record(3, {condition(3, "")}))->conditions().empty());
    EXPECT_TRUE(RuleFactory::create(record(3, {}))->compute(header));
    EXPECT_EQ(MajorType::MAJOR_SPAM, RuleFactory::create(record(3, {}))->mailType().major);
}

TEST(SenderRuleTest, InvalidRecords)
{
    const struct {
        svproto::SenderRule record;
        const char* message;
    } rows[] = {
        {record(3, {condition(1, "X-Tag")}), "invalid sender condition: missing colon in parameter: X-Tag"},
        {record(3, {condition(2, "Subject")}), "invalid sender condition: missing colon in parameter: Subject"},
        {record(3, {condition(9, "X-Tag:x")}), "invalid sender condition: unknown condition: 9"},
        {record(3, {condition(2, "Subject:(unclosed")}), "Subject:(unclosed: invalid sender condition: "},
        {record(6, {}), "invalid sender condition: "},
    };
    for (const auto& row : rows) {
        try {
            RuleFactory::create(row.record);
            ADD_FAILURE() << row.message;
        } catch (const InvalidSenderRule& e) {
            EXPECT_EQ(0u, e.message().find(row.message)) << e.message();
        }
    }
    // The list form drops the invalid records alone.
    std::list<svproto::SenderRule> records;
    for (const auto& row : rows)
        records.push_back(row.record);
    records.push_back(record(0x0201, {condition(1, "X-Tag:first")}));
    const base::SharedPtr<RuleSet> set = RuleFactory::create(records);
    ASSERT_EQ(1u, set->size());
    const std::pair<base::MailType, bool> result = set->compute(sampleHeader());
    EXPECT_TRUE(result.second);
    EXPECT_EQ(MajorType::MAJOR_CLEAN, result.first.major);
    EXPECT_EQ(MinorType::MINOR_ALMOST_EMPTY, result.first.minor);
}

TEST(SenderRuleTest, RuleSetOrder)
{
    const mime::Header header = sampleHeader();
    RuleSet empty;
    const std::pair<base::MailType, bool> none = empty.compute(header);
    EXPECT_FALSE(none.second);
    EXPECT_EQ(MajorType::MAJOR_UNKNOWN, none.first.major);

    // Added out of order; (1, 7) is first in the set's order and wins.
    const base::SharedPtr<CountingCondition> suspectHolds = base::make_shared<CountingCondition>(true);
    const base::SharedPtr<CountingCondition> cleanHolds = base::make_shared<CountingCondition>(true);
    RuleSet set;
    set.add(rule(MajorType::MAJOR_SUSPECT, MinorType(5), suspectHolds));
    set.add(rule(MajorType::MAJOR_CLEAN, MinorType(7), cleanHolds));
    std::pair<base::MailType, bool> result = set.compute(header);
    EXPECT_TRUE(result.second);
    EXPECT_EQ(MajorType::MAJOR_CLEAN, result.first.major);
    EXPECT_EQ(0, suspectHolds->calls);

    // When (1, 7) fails, (2, 5) wins.
    RuleSet second;
    second.add(rule(MajorType::MAJOR_SUSPECT, MinorType(5), suspectHolds));
    second.add(rule(MajorType::MAJOR_CLEAN, MinorType(7), base::make_shared<CountingCondition>(false)));
    result = second.compute(header);
    EXPECT_TRUE(result.second);
    EXPECT_EQ(MajorType::MAJOR_SUSPECT, result.first.major);
    EXPECT_EQ(MinorType(5), result.first.minor);

    // Rules of one mail type must all hold; after the first fails the next
    // is not computed, and the last group's type comes back unmatched.
    const base::SharedPtr<CountingCondition> notAsked = base::make_shared<CountingCondition>(true);
    RuleSet group;
    group.add(rule(MajorType::MAJOR_SPAM, MinorType::MINOR_NORMAL, base::make_shared<CountingCondition>(false)));
    group.add(rule(MajorType::MAJOR_SPAM, MinorType::MINOR_NORMAL, notAsked));
    group.add(rule(MajorType::MAJOR_BULK, MinorType::MINOR_NORMAL, base::make_shared<CountingCondition>(false)));
    EXPECT_EQ(3u, group.size());
    result = group.compute(header);
    EXPECT_FALSE(result.second);
    EXPECT_EQ(MajorType::MAJOR_BULK, result.first.major);
    EXPECT_EQ(0, notAsked->calls);

    // Two records of one type that both hold.
    std::list<svproto::SenderRule> records;
    records.push_back(record(3, {condition(1, "X-Tag:first")}));
    records.push_back(record(3, {condition(1, "X-Tag:a:b")}));
    result = RuleFactory::create(records)->compute(header);
    EXPECT_TRUE(result.second);
    EXPECT_EQ(MajorType::MAJOR_SPAM, result.first.major);
}

// A sender's header must not fail the scan through a pattern's limits: the
// rule does not hold and the next one answers.
TEST(SenderRuleTest, PatternPastItsLimitsIsNoMatch)
{
    const mime::Header header = sampleHeader();
    RuleSet set;
    set.add(rule(MajorType::MAJOR_CLEAN, MinorType(7), base::make_shared<TrippedCondition>()));
    set.add(rule(MajorType::MAJOR_SUSPECT, MinorType(5), base::make_shared<CountingCondition>(true)));
    const std::pair<base::MailType, bool> result = set.compute(header);
    EXPECT_TRUE(result.second);
    EXPECT_EQ(MajorType::MAJOR_SUSPECT, result.first.major);
}

TEST(SenderRuleTest, EmptyConditionIsRefused)
{
    Rule made(base::MailType(MajorType::MAJOR_SPAM, MinorType::MINOR_NORMAL));
    EXPECT_THROW(made.add(base::SharedPtr<Condition>()), debug::AssertionFailed);
}
