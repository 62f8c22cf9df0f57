/*
 * Keeps a per-thread stack of budgets linked through m_previous: a constructor pushes, a
 * destructor pops, and the static charge functions act on the top one.
 */
#include "libstructure/ScanBudget.h"

#include "libstructure/LimitExceeded.h"

namespace tamrix {
namespace structure {

namespace {

// Null while no budget lives on this thread, and then every charge returns at once.
thread_local ScanBudget* currentScanBudget = nullptr;

} // namespace

ScanBudget::ScanBudget() : m_nodes(0), m_text(0), m_previous(currentScanBudget)
{
    currentScanBudget = this;
}

ScanBudget::~ScanBudget()
{
    currentScanBudget = m_previous;
}

void ScanBudget::chargeNodes(std::uint64_t count)
{
    ScanBudget* budget = currentScanBudget;
    if (!budget)
        return;
    // Compared by subtraction so the sum cannot overflow: with 3,999,999 nodes spent, a charge of
    // 2 exceeds the 1 left and throws, leaving m_nodes unchanged.
    if (count > MAX_NODES - budget->m_nodes)
        throw LimitExceeded("Structure node limit exceeded", __FILE__, __LINE__);
    budget->m_nodes += count;
}

void ScanBudget::chargeText(std::uint64_t bytes)
{
    ScanBudget* budget = currentScanBudget;
    if (!budget)
        return;
    if (bytes > MAX_TEXT - budget->m_text)
        throw LimitExceeded("Structure text limit exceeded", __FILE__, __LINE__);
    budget->m_text += bytes;
}

} // namespace structure
} // namespace tamrix
