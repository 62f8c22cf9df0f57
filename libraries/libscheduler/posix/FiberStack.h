// The memory a fiber runs on: a zero-filled private mapping of whole pages
// with an inaccessible guard page below it, so that an overflow faults
// instead of overwriting other memory. Given the wanted size (rounded up to
// whole pages); registered with valgrind while it exists. Throws
// std::bad_alloc when the system has no memory for it. An empty stack
// (size 0) stands for a thread's own stack. scrub() makes a used stack read
// as a fresh one again without giving its pages back, so that it can be
// handed to another fiber without the cost of a new mapping.
#pragma once

#include <cstddef>

namespace tamrix {
namespace scheduler {

class FiberStack {
public:
    FiberStack();
    explicit FiberStack(std::size_t size);
    ~FiberStack();
    FiberStack(const FiberStack&) = delete;
    FiberStack& operator=(const FiberStack&) = delete;

    // The lowest usable address; the stack grows down from end().
    char* begin() const { return m_begin; }
    char* end() const { return m_begin + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The deepest the stack has been used: the distance from the top to the
    // lowest byte that is no longer zero.
    std::size_t highWaterMark() const;
    // Zeroes every byte from the high-water mark to the top: afterwards the
    // stack reads as zero throughout, as when it was made. Only for a stack
    // no fiber runs on any more.
    void scrub();

    // The stacks of the process that are mapped now.
    static std::size_t mappedCount();
    // The usable size of a stack made for the given size: whole pages.
    static std::size_t usableSize(std::size_t size);

private:
    // The distance from the top to the lowest non-zero byte at or above
    // from, which lies on a block boundary.
    std::size_t dirtyAbove(const char* from) const;

    void* m_mapping;
    std::size_t m_mappingSize;
    char* m_begin;
    std::size_t m_size;
    unsigned int m_valgrindId;
};

} // namespace scheduler
} // namespace tamrix
