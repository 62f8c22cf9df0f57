#include "libqrl/RuleSet.h"

#include "libbase/Regex.h"
#include "libbase/UndefinedVariable.h"

namespace tamrix {
namespace qrl {

RuleSet::RuleSet(std::uint32_t revision) : m_revision(revision) {}

void RuleSet::add(const base::SharedPtr<Rule>& rule)
{
    m_rules.push_back(rule);
}

void RuleSet::clear()
{
    m_rules.clear();
}

base::Maybe<std::uint32_t> RuleSet::compute(const converter::ResultTree& tree) const
{
    for (const base::SharedPtr<Rule>& rule : m_rules) {
        try {
            if (rule->compute(tree))
                return rule->id();
        } catch (const base::UndefinedVariable&) {
        } catch (const base::RegexFailed&) {
            // A downloaded pattern that a sender's content drives past the
            // match limits must not fail the scan of that mail.
        } catch (...) {
            throw debug::Exception("Error in QRL rule #" + std::to_string(rule->id()) + ": " + debug::what(),
                                   __FILE__, __LINE__);
        }
    }
    return base::Maybe<std::uint32_t>();
}

} // namespace qrl
} // namespace tamrix
