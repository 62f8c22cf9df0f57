// The live rules of one QRL store revision, in ascending rule number. The
// engine asks it for the first rule that a mail matches. A rule whose
// variable the mail lacks, or whose regular expression exceeds its match
// limits on the mail's content (content the sender chooses), counts as not
// matching; any other failure of a rule ends the evaluation with "Error in
// QRL rule #<number>: <message>". Immutable once built and handed over, so
// concurrent scans share it without a lock.
#pragma once

#include "libbase/Maybe.h"
#include "libbase/SharedPtr.h"
#include "libqrl/Rule.h"

#include <cstdint>
#include <list>

namespace tamrix {
namespace qrl {

class RuleSet {
public:
    using Rules = std::list<base::SharedPtr<Rule>>;
    using const_iterator = Rules::const_iterator;

    explicit RuleSet(std::uint32_t revision);

    std::uint32_t revision() const { return m_revision; }
    bool empty() const { return m_rules.empty(); }
    std::size_t size() const { return m_rules.size(); }
    const_iterator begin() const { return m_rules.begin(); }
    const_iterator end() const { return m_rules.end(); }
    void add(const base::SharedPtr<Rule>& rule);
    void clear();

    // The number of the first rule that matched; unset when none did.
    base::Maybe<std::uint32_t> compute(const converter::ResultTree& tree) const;

private:
    const std::uint32_t m_revision;
    Rules m_rules;
};

} // namespace qrl
} // namespace tamrix
