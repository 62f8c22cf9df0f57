// The sender rules of one answer, grouped by mail type in ascending order
// of major and then minor type; rules of one mail type keep the order in
// which they were added, and equal rules are all kept. compute gives the
// first mail type all of whose rules hold the header, with matched true;
// when none does, the last group's mail type with matched false (the
// caller then ignores the type). Filled once, then only read.
#pragma once

#include "libbase/MailType.h"
#include "libbase/SharedPtr.h"
#include "libsender/Rule.h"

#include <cstddef>
#include <map>
#include <utility>

namespace tamrix {
namespace sender {

class RuleSet {
public:
    // Major, then minor type, each as a signed 32-bit number.
    struct MailTypeLess {
        bool operator()(const base::MailType& a, const base::MailType& b) const;
    };
    using Rules = std::multimap<base::MailType, base::SharedPtr<Rule>, MailTypeLess>;
    using const_iterator = Rules::const_iterator;

    void add(const base::SharedPtr<Rule>& rule);
    std::pair<base::MailType, bool> compute(const mime::Header& header) const;
    void clear() { m_rules.clear(); }
    bool empty() const { return m_rules.empty(); }
    std::size_t size() const { return m_rules.size(); }
    const_iterator begin() const { return m_rules.begin(); }
    const_iterator end() const { return m_rules.end(); }

private:
    Rules m_rules;
};

} // namespace sender
} // namespace tamrix
