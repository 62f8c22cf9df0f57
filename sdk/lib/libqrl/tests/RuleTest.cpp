// Rules and rule sets: conjunction with early stop, the diagnosis of every
// condition, and the first matching rule of a set when a rule's variable is
// missing, its pattern exceeds its match limits or it fails otherwise.
#include "QrlTestSupport.h"

#include "libbase/Regex.h"
#include "libio/StringStream.h"
#include "libqrl/IntComparison.h"
#include "libqrl/RegexMatch.h"
#include "libqrl/RuleSet.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::qrl;

namespace {

// Counts its evaluations; throws a plain failure when asked to.
class ScriptedCondition : public Condition {
public:
    ScriptedCondition(bool verdict, bool fails) : m_verdict(verdict), m_fails(fails) {}

    bool compute(const converter::ResultTree&) const override
    {
        ++calls;
        if (m_fails)
            throw debug::Exception("buffer unreadable", __FILE__, __LINE__);
        return m_verdict;
    }
    bool tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const override
    {
        const bool verdict = compute(tree);
        stream << meaning() << " -> " << verdict << "\n";
        return verdict;
    }
    std::string meaning() const override { return m_verdict ? "yes" : "no"; }

    mutable int calls = 0;

private:
    bool m_verdict;
    bool m_fails;
};

base::SharedPtr<Rule> ruleOf(std::uint32_t id, std::initializer_list<base::SharedPtr<Condition>> conditions)
{
    const base::SharedPtr<Rule> rule = base::make_shared<Rule>(id);
    for (const base::SharedPtr<Condition>& condition : conditions)
        rule->add(condition);
    return rule;
}

const std::string MAIL = "Subject: s\r\nContent-Type: text/plain\r\n\r\nbody\r\n";

} // namespace

TEST(QrlRuleTest, ConjunctionStopsEarlyButDiagnosisWritesEveryLine)
{
    qrl_test::MailTree mail(MAIL);
    const base::SharedPtr<ScriptedCondition> no = base::make_shared<ScriptedCondition>(false, false);
    const base::SharedPtr<ScriptedCondition> yes = base::make_shared<ScriptedCondition>(true, false);
    const base::SharedPtr<Rule> rule = ruleOf(3, {no, yes});
    EXPECT_FALSE(rule->compute(mail.tree()));
    EXPECT_EQ(0, yes->calls);
    io::StringStream text;
    EXPECT_FALSE(rule->tryIt(mail.tree(), text.stream()));
    EXPECT_EQ("no -> false\nyes -> true\n", text.str());
    EXPECT_TRUE(Rule(4).compute(mail.tree()));
}

TEST(QrlRuleTest, FirstMatchingRuleAnswers)
{
    qrl_test::MailTree mail(MAIL);
    mail.root().setQrlVariable(sdkbase::HEADER_SUBJECT, std::string(30, 'a') + "b");

    const base::SharedPtr<Condition> missing = base::make_shared<Greater>(sdkbase::BODY_LINK_COUNT, 5);
    // Catastrophic backtracking over the subject, cut by the match limit.
    base::Regex explosive("(a+)+$");
    explosive.setMatchLimit(1000);
    const base::SharedPtr<Condition> tripped = base::make_shared<RegexMatch>(sdkbase::HEADER_SUBJECT, explosive);
    const base::SharedPtr<Condition> yes = base::make_shared<ScriptedCondition>(true, false);
    const base::SharedPtr<Condition> failing = base::make_shared<ScriptedCondition>(true, true);

    RuleSet set(1);
    set.add(ruleOf(5, {missing}));
    set.add(ruleOf(9, {yes}));
    EXPECT_EQ(9u, set.compute(mail.tree()).value());

    // A pattern that the mail's content drives past its limits is no match.
    EXPECT_THROW(tripped->compute(mail.tree()), base::RegexFailed);
    RuleSet limited(1);
    limited.add(ruleOf(5, {tripped}));
    limited.add(ruleOf(9, {yes}));
    EXPECT_EQ(9u, limited.compute(mail.tree()).value());

    RuleSet broken(1);
    broken.add(ruleOf(5, {failing}));
    broken.add(ruleOf(9, {yes}));
    try {
        broken.compute(mail.tree());
        ADD_FAILURE() << "no exception";
    } catch (const debug::Exception& e) {
        EXPECT_EQ("Error in QRL rule #5: buffer unreadable", e.message());
    }

    RuleSet none(1);
    none.add(ruleOf(5, {missing}));
    EXPECT_FALSE(none.compute(mail.tree()).isSet());
    EXPECT_FALSE(RuleSet(0).compute(mail.tree()).isSet());
}
