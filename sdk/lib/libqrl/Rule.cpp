/*
 * Holds a rule's conditions in the order they were added and evaluates them as a conjunction.
 */
#include "libqrl/Rule.h"

namespace tamrix {
namespace qrl {

Rule::Rule(std::uint32_t id) : m_id(id) {}

void Rule::add(const base::SharedPtr<Condition>& condition)
{
    // The order of add is the order of evaluation, so in compute it decides which condition's
    // exception surfaces first.
    m_conditions.push_back(condition);
}

bool Rule::compute(const converter::ResultTree& tree) const
{
    for (const base::SharedPtr<Condition>& condition : m_conditions) {
        if (!condition->compute(tree))
            return false;
    }
    return true;
}

bool Rule::tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const
{
    bool verdict = true;
    for (const base::SharedPtr<Condition>& condition : m_conditions) {
        if (!condition->tryIt(tree, stream))
            verdict = false;
    }
    return verdict;
}

} // namespace qrl
} // namespace tamrix
