// What one whole-mail structure scan may spend: structure nodes made
// (those of the plain pass's scratch trees included) and bytes of text
// handed to the plain-text pass. A mail of the usual size bound makes about
// two million nodes, but the HTML tree builder's split copies of an element
// share its attributes, and each copy's values are scanned again: a 1 MB
// title copied 50,000 times would be 50 GB of text. The budget makes such a
// mail end with LimitExceeded instead.
//
// A budget counts for the thread that made it, while it lives (a scope
// object of structure::scan); the parsers charge the thread's current
// budget before they make nodes or scan text, and charge nothing when there
// is none. Budgets nest: the inner one is current until it ends.
#pragma once

#include <cstdint>

namespace tamrix {
namespace structure {

class ScanBudget {
public:
    // About twice what a mail of 2,000,000 bytes makes, and some 450 MB of
    // nodes at most.
    static constexpr std::uint64_t MAX_NODES = 4000000;
    // 32 times a mail of the usual size bound.
    static constexpr std::uint64_t MAX_TEXT = 64 * 1024 * 1024;

    ScanBudget();
    ~ScanBudget();
    ScanBudget(const ScanBudget&) = delete;
    ScanBudget& operator=(const ScanBudget&) = delete;

    // LimitExceeded ("Structure node limit exceeded", "Structure text limit
    // exceeded") when the charge would take the current budget past its
    // maximum; nothing is charged then.
    static void chargeNodes(std::uint64_t count);
    static void chargeText(std::uint64_t bytes);

    std::uint64_t nodes() const { return m_nodes; }
    std::uint64_t text() const { return m_text; }

private:
    std::uint64_t m_nodes;
    std::uint64_t m_text;
    ScanBudget* m_previous;
};

} // namespace structure
} // namespace tamrix
