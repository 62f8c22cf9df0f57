#include "libscheduler/posix/FiberStackPool.h"

#include "libscheduler/posix/FiberStack.h"
#include "libthread/ThreadLocal.h"

#include <utility>

namespace tamrix {
namespace scheduler {

namespace {

// Deleted, with its stacks, when its thread ends.
thread::ThreadLocal<base::UniquePtr<FiberStackPool>>& threadPool()
{
    static thread::ThreadLocal<base::UniquePtr<FiberStackPool>> t_pool;
    return t_pool;
}

} // namespace

FiberStackPool::FiberStackPool()
{
    // release() then never allocates.
    m_spares.reserve(MAX_SPARE_STACKS);
}

FiberStackPool::~FiberStackPool() = default;

base::UniquePtr<FiberStack> FiberStackPool::acquire(std::size_t size)
{
    FiberStackPool* pool = threadPool().get();
    if (!pool) {
        threadPool().set(base::UniquePtr<FiberStackPool>(new FiberStackPool()));
        pool = threadPool().get();
    }
    const std::size_t wanted = FiberStack::usableSize(size);
    std::vector<base::UniquePtr<FiberStack>>& spares = pool->m_spares;
    // The most recently used fits best: its pages are the likeliest still
    // cached.
    for (std::size_t i = spares.size(); i-- > 0;) {
        if (spares[i]->size() != wanted)
            continue;
        base::UniquePtr<FiberStack> stack = std::move(spares[i]);
        spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(i));
        return stack;
    }
    return base::UniquePtr<FiberStack>(new FiberStack(size));
}

void FiberStackPool::release(base::UniquePtr<FiberStack> stack)
{
    FiberStackPool* pool = threadPool().get();
    if (stack.empty() || !pool || pool->m_spares.size() >= MAX_SPARE_STACKS)
        return; // unmapped as it goes
    stack->scrub();
    pool->m_spares.push_back(std::move(stack));
}

std::size_t FiberStackPool::spareCount()
{
    const FiberStackPool* pool = threadPool().get();
    return pool ? pool->m_spares.size() : 0;
}

} // namespace scheduler
} // namespace tamrix
