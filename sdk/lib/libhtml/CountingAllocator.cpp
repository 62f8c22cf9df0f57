/*
 * Backs the allocator's leak checks: a process-wide atomic tally counts destructor reports, builds
 * without NDEBUG also print the condition with the live node count, and failLeakedNodes throws
 * that condition through debug::fail.
 */
#include "libhtml/CountingAllocator.h"

#include "libdebug/Assert.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

namespace tamrix {
namespace html {
namespace impl {

namespace {

const char LAST_HOLDER_CHECK[] = "m_counter.refcount() > 1 || *m_counter == 0";

std::atomic<std::uint64_t> g_leakReports{0};

} // namespace

void reportLeakedNodes(std::uint64_t count) noexcept
{
    // Relaxed order suffices: the tally is read on its own, with no other data ordered against it.
    g_leakReports.fetch_add(1, std::memory_order_relaxed);
#ifndef NDEBUG
    std::fprintf(stderr, "%s:%d: Assertion '%s' failed (%" PRIu64 " nodes)\n", __FILE__, __LINE__,
                 LAST_HOLDER_CHECK, count);
#else
    (void)count;
#endif
}

void failLeakedNodes(const char* file, unsigned int line)
{
    debug::fail(file, line, "Assertion '%s' failed", LAST_HOLDER_CHECK);
}

std::uint64_t leakReports() noexcept
{
    return g_leakReports.load(std::memory_order_relaxed);
}

} // namespace impl
} // namespace html
} // namespace tamrix
