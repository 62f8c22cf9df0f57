/*
 * Keeps the rules in a multimap ordered by mail type. compute walks the groups of equal type in
 * that order. A group matches only when every rule in it holds. After the first rule that fails,
 * the rest of its group is passed over without being computed, so the walk reaches the next group.
 */
#include "libsender/RuleSet.h"

#include <cstdint>

namespace tamrix {
namespace sender {

bool RuleSet::MailTypeLess::operator()(const base::MailType& a, const base::MailType& b) const
{
    // Both parts are compared as signed 32-bit numbers.
    const std::int32_t majorA = static_cast<std::int32_t>(a.major);
    const std::int32_t majorB = static_cast<std::int32_t>(b.major);
    if (majorA != majorB)
        return majorA < majorB;
    return static_cast<std::int32_t>(a.minor) < static_cast<std::int32_t>(b.minor);
}

void RuleSet::add(const base::SharedPtr<Rule>& rule)
{
    // A multimap inserts after the equal keys already present.
    m_rules.insert(Rules::value_type(rule->mailType(), rule));
}

std::pair<base::MailType, bool> RuleSet::compute(const mime::Header& header) const
{
    std::pair<base::MailType, bool> result(
        base::MailType(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL), false);
    const MailTypeLess less;
    for (const_iterator rule = m_rules.begin(); rule != m_rules.end();) {
        result.first = rule->first;
        result.second = rule->second->compute(header);
        const_iterator next = rule;
        // In sorted order, !less(current, next) means the next key is equal, so the loop stays
        // inside the current group.
        for (++next; next != m_rules.end() && !less(rule->first, next->first); ++next)
            if (result.second)
                result.second = next->second->compute(header);
        // The first group that holds wins; if none holds, result keeps the last group's type with
        // false.
        if (result.second)
            return result;
        rule = next;
    }
    return result;
}

} // namespace sender
} // namespace tamrix
