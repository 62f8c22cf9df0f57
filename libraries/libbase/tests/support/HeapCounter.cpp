#include "libbase/tests/support/HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

namespace tamrix {
namespace test {

namespace {

std::atomic<std::uint64_t> g_inUse{0};
std::atomic<std::uint64_t> g_peak{0};

// Keeps the size in front of the block, at the strictest fundamental
// alignment.
constexpr std::size_t BLOCK_HEADER = alignof(std::max_align_t);

// Without the replaced operators the counts would stay 0 and every bound
// a test puts on them would hold: refuse to answer instead. The marker is
// a weak reference, as the helpers are linked in one piece into programs
// that do not count their heap.
void requireOperators()
{
    if (!&impl::HEAP_OPERATORS_REPLACED)
        throw std::logic_error("this test program does not count its heap: include "
                               "libbase/tests/support/HeapCounterOperators.h in one source");
}

} // namespace

namespace impl {

void* heapTake(std::size_t size)
{
    // The header must not wrap a huge request round to a small block.
    if (size > std::numeric_limits<std::size_t>::max() - BLOCK_HEADER)
        throw std::bad_alloc();
    void* block = std::malloc(size + BLOCK_HEADER);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::uint64_t now = g_inUse.fetch_add(size, std::memory_order_relaxed) + size;
    std::uint64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return static_cast<char*>(block) + BLOCK_HEADER;
}

void heapGive(void* memory) noexcept
{
    if (!memory)
        return;
    void* block = static_cast<char*>(memory) - BLOCK_HEADER;
    g_inUse.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

} // namespace impl

std::uint64_t heapInUse()
{
    requireOperators();
    return g_inUse.load(std::memory_order_relaxed);
}

std::uint64_t heapPeak()
{
    requireOperators();
    return g_peak.load(std::memory_order_relaxed);
}

void resetHeapPeak()
{
    requireOperators();
    g_peak.store(g_inUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

} // namespace test
} // namespace tamrix
