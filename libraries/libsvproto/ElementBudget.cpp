/*
 * Keeps one budget per thread through a thread-local pointer. The first budget built on a thread
 * claims it, nested budgets leave it alone, and charge draws from whichever budget holds the
 * claim.
 */
#include "libsvproto/ElementBudget.h"

#include "libsvproto/OverflowException.h"

namespace tamrix {
namespace svproto {

namespace {

thread_local ElementBudget* t_open = nullptr;

} // namespace

// m_opened records whether this instance claimed the slot, so only the outermost budget releases
// it when destroyed.
ElementBudget::ElementBudget(std::uint64_t bytes) : m_left(bytes), m_opened(t_open == nullptr)
{
    if (m_opened)
        t_open = this;
}

ElementBudget::~ElementBudget()
{
    if (m_opened)
        t_open = nullptr;
}

void ElementBudget::charge(std::size_t elementSize)
{
    ElementBudget* budget = t_open;
    if (budget == nullptr)
        return;
    // An element of 16 bytes costs 64 once NODE_BYTES is added. The comparison comes before the
    // subtraction, so m_left never wraps below zero.
    const std::uint64_t cost = elementSize + NODE_BYTES;
    if (cost > budget->m_left)
        throw OverflowException(__FILE__, __LINE__);
    budget->m_left -= cost;
}

} // namespace svproto
} // namespace tamrix
