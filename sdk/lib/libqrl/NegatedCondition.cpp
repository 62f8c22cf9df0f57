/*
 * Wraps a shared inner condition and inverts its answer in compute and tryIt, naming it in
 * meaning.
 */
#include "libqrl/NegatedCondition.h"

#include "libio/OutputStream.h"

namespace tamrix {
namespace qrl {

NegatedCondition::NegatedCondition(const base::SharedPtr<Condition>& inner) : m_inner(inner) {}

NegatedCondition::~NegatedCondition() = default;

bool NegatedCondition::compute(const converter::ResultTree& tree) const
{
    return !m_inner->compute(tree);
}

bool NegatedCondition::tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const
{
    // The inner condition prints its own line first, so the negated verdict appears on the line
    // below it.
    const bool verdict = !m_inner->tryIt(tree, stream);
    stream << meaning() << " -> " << verdict << "\n";
    return verdict;
}

std::string NegatedCondition::meaning() const
{
    return "negation of " + m_inner->meaning();
}

} // namespace qrl
} // namespace tamrix
