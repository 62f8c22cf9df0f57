// Replaces the global operator new and delete of the test program to count
// the bytes held, so that tests can bound a parse's peak heap.
#include "TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> g_inUse{0};
std::atomic<std::uint64_t> g_peak{0};

// Keeps the size in front of the block, at the strictest fundamental
// alignment.
constexpr std::size_t HEADER = alignof(std::max_align_t);

void* take(std::size_t size)
{
    void* block = std::malloc(size + HEADER);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::uint64_t now = g_inUse.fetch_add(size, std::memory_order_relaxed) + size;
    std::uint64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return static_cast<char*>(block) + HEADER;
}

void give(void* memory) noexcept
{
    if (!memory)
        return;
    void* block = static_cast<char*>(memory) - HEADER;
    g_inUse.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    return take(size);
}
void* operator new[](std::size_t size)
{
    return take(size);
}
void operator delete(void* memory) noexcept
{
    give(memory);
}
void operator delete[](void* memory) noexcept
{
    give(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    give(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    give(memory);
}

namespace tamrix {
namespace html {
namespace test {

std::uint64_t heapInUse()
{
    return g_inUse.load(std::memory_order_relaxed);
}

std::uint64_t heapPeak()
{
    return g_peak.load(std::memory_order_relaxed);
}

void resetHeapPeak()
{
    g_peak.store(g_inUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

} // namespace test
} // namespace html
} // namespace tamrix
