// The memory that the elements of lists, sets and maps may take while one
// bounded record is read. An element can take 4 bytes on the wire (an empty
// record) and a few hundred bytes in memory, so a body within its byte
// limit could otherwise ask for a hundred times its size. The outermost
// bounded read on a thread opens the budget; the reads nested in it charge
// the same one. Charging past it fails with OverflowException "Size limit
// exceeded" before the element is made. Without an open budget charging
// costs nothing: an unbounded read stays bounded by its counts alone.
//
// The budget lives on the reading thread's stack while the body is parsed
// from memory, so no other fiber runs on the thread meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace svproto {

class ElementBudget {
public:
    // What a list or tree node around an element and the allocator's own
    // header add to the element's size.
    static constexpr std::uint64_t NODE_BYTES = 48;

    // Opens a budget of that many bytes unless the thread has one open.
    explicit ElementBudget(std::uint64_t bytes);
    ~ElementBudget();
    ElementBudget(const ElementBudget&) = delete;
    ElementBudget& operator=(const ElementBudget&) = delete;

    // Charges the thread's open budget, if any, with one element.
    static void charge(std::size_t elementSize);

private:
    std::uint64_t m_left;
    bool m_opened;
};

} // namespace svproto
} // namespace tamrix
