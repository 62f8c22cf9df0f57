// The rule factory: the conditions that valid records build, the message of
// every kind of invalid record, and rule sets that leave invalid rules out.
#include "QrlTestSupport.h"

#include "libqrl/Condition.h"
#include "libqrl/InvalidQrlRule.h"
#include "libqrl/QrlStore.h"
#include "libqrl/RuleFactory.h"
#include "libqrl/RuleSet.h"
#include "libsvproto/UpdateResponse.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::qrl;
using namespace tamrix::svproto;
using qrl_test::conditionRecord;
using qrl_test::ruleRecord;
using qrl_test::valueParameter;
using qrl_test::variableParameter;

namespace {

// The message of the rule's InvalidQrlRule, or the meanings of its
// conditions joined with " & ".
std::string built(const QrlCondition& condition)
{
    // Builds rule 42 from the single condition; any InvalidQrlRule must name rule 42, and
    // exceptions of other types reach the test.
    try {
        const base::SharedPtr<Rule> rule = RuleFactory::create(ruleRecord(42, {condition}));
        std::string meanings;
        for (const base::SharedPtr<Condition>& c : rule->conditions())
            meanings += (meanings.empty() ? "" : " & ") + c->meaning();
        return meanings;
    } catch (const InvalidQrlRule& e) {
        EXPECT_EQ(42u, e.id());
        return e.message();
    }
}

const QrlParameter INT_VAR = variableParameter(QRL_PARAMETER_INTEGER_VARIABLE, BODY_LINK_COUNT);
const QrlParameter INT_VALUE = valueParameter(QRL_PARAMETER_INTEGER_VALUE, "5");
const QrlParameter STRING_VAR = variableParameter(QRL_PARAMETER_STRING_VARIABLE, HEADER_SUBJECT);
const QrlParameter STRING_VAR_ALIAS = variableParameter(QRL_PARAMETER_STRING_VARIABLE_ALIAS, MAIL_FROM);
const QrlParameter STRING_VALUE = valueParameter(QRL_PARAMETER_STRING_VALUE, "v");
const QrlParameter STRING_VALUE_ALIAS = valueParameter(QRL_PARAMETER_STRING_VALUE_ALIAS, "w");
const QrlParameter REGEX = valueParameter(QRL_PARAMETER_REGEX, "a+b");
// The ignore-case value is parsed as a number, so "yes" is refused below.
const QrlParameter CASELESS = valueParameter(QRL_PARAMETER_IGNORE_CASE, "2");

QrlCondition entityRecord(const std::string& textMode)
{
    // Type 12 with an entity selection of first number -1 and second number 100; textMode "0"
    // builds the raw-part condition, whose meaning shows -1, and "1" the text variant, whose
    // meaning shows no number.
    return conditionRecord(12, {REGEX, valueParameter(QRL_PARAMETER_ENTITY_TEXT, "unused"),
                                valueParameter(QRL_PARAMETER_ENTITY_FIRST_NUMBER, "-1"),
                                valueParameter(QRL_PARAMETER_ENTITY_SECOND_NUMBER, "100"),
                                valueParameter(QRL_PARAMETER_ENTITY_FLAG, textMode)});
}

} // namespace

TEST(QrlRuleFactoryTest, RecordsBuildTheirConditions)
{
    struct Case {
        QrlCondition record;
        std::string built;
    };
    // Type 6 gets its value before its variable and still builds; the negation flag wraps type 14
    // in a negation; archive members split at each space, so two spaces leave an empty member
    // between '.zip' and '.rar', shown as ',,'.
    const std::vector<Case> cases = {
        {conditionRecord(4, {INT_VAR, INT_VALUE}), "body-link-count > 5"},
        {conditionRecord(6, {INT_VALUE, INT_VAR}), "body-link-count != 5"},
        {conditionRecord(7, {STRING_VAR_ALIAS, STRING_VALUE_ALIAS}), "mail-from equal 'w'"},
        // Of the variable given twice under its two types, the later counts.
        {conditionRecord(8, {STRING_VAR, STRING_VAR_ALIAS, STRING_VALUE}), "mail-from equal no case 'v'"},
        {conditionRecord(9, {STRING_VAR, STRING_VALUE}), "header-subject search no case 'v'"},
        {conditionRecord(10, {STRING_VAR, STRING_VALUE}), "header-subject starts with no case 'v'"},
        {conditionRecord(11, {STRING_VAR, REGEX, CASELESS}), "header-subject matches 'a+b'"},
        {entityRecord("0"), "entity -1 regex 'a+b'"},
        {entityRecord("1"), "entity text regex 'a+b'"},
        {conditionRecord(13, {valueParameter(QRL_PARAMETER_HEADER_NAME, "X-Spam")}), "has header 'X-Spam'"},
        {conditionRecord(14, {}, true), "negation of is plain text"},
        {conditionRecord(15, {valueParameter(QRL_PARAMETER_ARCHIVE_MEMBERS, ".zip  .rar")}),
         "has archive member '.zip,,.rar'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, built(c.record));
}

TEST(QrlRuleFactoryTest, InvalidRecordsAreNamed)
{
    struct Case {
        QrlCondition record;
        std::string message;
    };
    // Types 0 and 16 are unknown; type 14 takes no parameter; type 13 needs a header name; a
    // parameter may appear once; an integer comparison refuses a string variable and an entity
    // condition refuses ignore-case; a variable parameter naming a variable of the other kind, or
    // an unknown code, gives an unknown-variable message; 4294967296, one past the largest
    // unsigned 32-bit value, is not accepted as a number.
    const std::vector<Case> cases = {
        {conditionRecord(0, {}), "unknown condition"},
        {conditionRecord(16, {}), "unknown condition"},
        {conditionRecord(14, {CASELESS}), "unknown parameter"},
        {conditionRecord(13, {}), "missing parameter"},
        {conditionRecord(1, {INT_VAR, INT_VALUE, INT_VAR}), "multiple definition of parameter"},
        {conditionRecord(1, {INT_VAR, INT_VALUE, STRING_VAR}), "unknown parameter"},
        {conditionRecord(12, {REGEX, CASELESS}), "unknown parameter"},
        {conditionRecord(1, {variableParameter(1, HEADER_SUBJECT), INT_VALUE}), "unknown int variable"},
        {conditionRecord(1, {variableParameter(1, 31), INT_VALUE}), "unknown int variable"},
        {conditionRecord(7, {variableParameter(5, BODY_LINK_COUNT), STRING_VALUE}), "unknown string variable"},
        {conditionRecord(7, {variableParameter(3, 0), STRING_VALUE}), "unknown string variable"},
        {conditionRecord(11, {STRING_VAR, valueParameter(QRL_PARAMETER_REGEX, "a("), CASELESS}),
         "cannot parse regex 'a('"},
        {conditionRecord(11, {STRING_VAR, REGEX, valueParameter(QRL_PARAMETER_IGNORE_CASE, "yes")}),
         "cannot parse number"},
        {conditionRecord(1, {INT_VAR, valueParameter(QRL_PARAMETER_INTEGER_VALUE, "4294967296")}),
         "cannot parse number"},
        // The second value is converted before the duplicate is noticed.
        {conditionRecord(1, {INT_VAR, INT_VALUE, valueParameter(QRL_PARAMETER_INTEGER_VALUE, "x")}),
         "cannot parse number"},
    };
    for (const Case& c : cases) {
        const std::string message = built(c.record);
        // Only the start is checked: the message is "invalid QRL rule #42: " plus the reason, and
        // may carry more text after it.
        EXPECT_EQ(0u, message.find("invalid QRL rule #42: " + c.message)) << message;
    }
}

TEST(QrlRuleFactoryTest, RuleSetLeavesInvalidRulesOut)
{
    UpdateResponse answer;
    answer.qrlRevision = 12;
    answer.rules.push_back(qrl_test::linkCountRule(1, 5));
    // The first condition is fine, the second names no variable: the whole
    // rule goes.
    answer.rules.push_back(ruleRecord(
        2, {conditionRecord(14, {}), conditionRecord(1, {variableParameter(1, 99), INT_VALUE})}));
    answer.rules.push_back(qrl_test::linkCountRule(3, 9));
    QrlStore store;
    // The store takes the answer with rule 2 in it; the factory leaves that rule out when it
    // builds the set.
    ASSERT_TRUE(store.update(answer));
    const base::SharedPtr<RuleSet> set = RuleFactory::create(store);
    // The set carries the store's revision.
    EXPECT_EQ(12u, set->revision());
    std::vector<std::uint32_t> ids;
    for (const base::SharedPtr<Rule>& rule : *set)
        ids.push_back(rule->id());
    EXPECT_EQ((std::vector<std::uint32_t>{1, 3}), ids);

    // A full update whose only rule is invalid yields an empty set that still has revision 13.
    UpdateResponse bad;
    bad.qrlRevision = 13;
    bad.fullUpdate = true;
    bad.rules.push_back(ruleRecord(7, {conditionRecord(0, {})}));
    ASSERT_TRUE(store.update(bad));
    const base::SharedPtr<RuleSet> empty = RuleFactory::create(store);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(13u, empty->revision());
}
