/*
 * Tests the per-thread pool of fiber stacks. Each test body runs in a new thread, so the
 * thread-local pool starts empty and goes away when the thread ends. The tests cover exact-size
 * reuse with the reused stack zeroed throughout, a fresh stack-use reading on a reused stack, the
 * cap of MAX_SPARE_STACKS with any extra stack unmapped, and the unmapping of a thread's spares
 * when it ends. FiberStack::mappedCount is read before and after, across threads, to count mapped
 * stacks.
 */
#include "libscheduler/posix/FiberStackPool.h"

#include "libscheduler/Fiber.h"
#include "libscheduler/posix/FiberStack.h"
#include "libbase/tests/LambdaTask.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tamrix {
namespace scheduler {
namespace {

using base::test::task;

// Each test starts with a thread of its own, whose pool is empty.
void onFreshThread(std::function<void()> body)
{
    // Joined at once, so the thread and its pool are gone before the caller continues, and
    // references captured by body stay valid.
    std::thread(std::move(body)).join();
}

// Walks every byte from begin to end, untouched pages included.
std::size_t nonZeroBytes(const FiberStack& stack)
{
    std::size_t count = 0;
    for (const char* p = stack.begin(); p != stack.end(); ++p)
        count += *p != 0;
    return count;
}

TEST(FiberStackPoolTest, StackHandedOutAgainIsZeroWhereThePreviousOneWrote)
{
    onFreshThread([] {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        base::UniquePtr<FiberStack> stack = FiberStackPool::acquire(Fiber::DEFAULT_STACK_SIZE);
        char* const begin = stack->begin();
        // A frame near the top, one deep down with untouched pages between,
        // and the very last byte: all that a fiber may leave behind.
        for (char* p = stack->end() - 3000; p != stack->end(); ++p)
            *p = 'x';
        // Two pages and 17 bytes above the bottom, with untouched pages between it and the top
        // writes. A scrub must reach it too.
        begin[2 * page + 17] = 'y';
        begin[0] = 'z';
        FiberStackPool::release(std::move(stack));
        EXPECT_EQ(1u, FiberStackPool::spareCount());

        // Another size never gets it.
        base::UniquePtr<FiberStack> other = FiberStackPool::acquire(16384);
        // 16384 has a different usable size, so the spare is skipped and a new stack is mapped.
        // The spare count stays 1.
        EXPECT_NE(begin, other->begin());
        EXPECT_EQ(1u, FiberStackPool::spareCount());

        base::UniquePtr<FiberStack> again = FiberStackPool::acquire(Fiber::DEFAULT_STACK_SIZE);
        // The same size brings back the very same mapping, and the pool is left empty.
        EXPECT_EQ(begin, again->begin());
        EXPECT_EQ(0u, FiberStackPool::spareCount());
        EXPECT_EQ(0u, nonZeroBytes(*again));
        EXPECT_EQ(0u, again->highWaterMark());
    });
}

TEST(FiberStackPoolTest, MaxStackUsedOnAReusedStackReadsAsOnAFreshOne)
{
    onFreshThread([] {
        base::SharedPtr<Fiber> deep = Fiber::create(task([] {
            volatile char buffer[20000];
            for (char& c : const_cast<char(&)[20000]>(buffer))
                *static_cast<volatile char*>(&c) = 1;
        }));
        // The task never yields, so one step runs it to its end.
        deep->step();
        EXPECT_GE(deep->maxStackUsed(), 20000u);
        // Dropping the last owner of the ended fiber gives its stack to this thread's pool.
        deep.reset();
        ASSERT_EQ(1u, FiberStackPool::spareCount());

        base::SharedPtr<Fiber> shallow = Fiber::create(task([] { Fiber::yield(); }));
        EXPECT_EQ(0u, FiberStackPool::spareCount()); // it runs on the stack deep left
        EXPECT_EQ(0u, shallow->maxStackUsed());
        shallow->step();
        EXPECT_GT(shallow->maxStackUsed(), 0u);
        // Staying under 20000 shows the reading reflects only this fiber, not what deep wrote
        // before.
        EXPECT_LT(shallow->maxStackUsed(), 20000u);
        // The second step lets the task return after its yield.
        shallow->step();
    });
}

TEST(FiberStackPoolTest, PoolKeepsAtMostItsBoundAndTheRestIsUnmapped)
{
    onFreshThread([] {
        const std::size_t mapped = FiberStack::mappedCount();
        // Five past the cap, all alive at once, so each maps a stack of its own.
        const std::size_t made = FiberStackPool::MAX_SPARE_STACKS + 5;
        {
            std::vector<base::SharedPtr<Fiber>> fibers;
            for (std::size_t i = 0; i < made; ++i)
                fibers.push_back(Fiber::create(task([] {})));
            EXPECT_EQ(mapped + made, FiberStack::mappedCount());
        }
        // Leaving the scope releases all of them. 64 are kept and the other 5 are unmapped at
        // once.
        EXPECT_EQ(FiberStackPool::MAX_SPARE_STACKS, FiberStackPool::spareCount());
        EXPECT_EQ(mapped + FiberStackPool::MAX_SPARE_STACKS, FiberStack::mappedCount());
    });
}

TEST(FiberStackPoolTest, ThreadsSpareStacksAreUnmappedWhenItEnds)
{
    const std::size_t mapped = FiberStack::mappedCount();
    std::size_t spares = 0;
    std::size_t mappedInside = 0;
    onFreshThread([&] {
        // Round i holds i+1 fibers at once. Each round reuses the spares of the round before and
        // maps one more, so rounds of 1, 2 and 3 leave 3 spares.
        for (int i = 0; i < 3; ++i) {
            std::vector<base::SharedPtr<Fiber>> fibers;
            for (int j = 0; j <= i; ++j)
                fibers.push_back(Fiber::create(task([] {})));
        }
        spares = FiberStackPool::spareCount();
        mappedInside = FiberStack::mappedCount();
    });
    EXPECT_EQ(3u, spares);
    EXPECT_EQ(mapped + 3, mappedInside);
    // Once the thread is joined, its pool is gone and its three spares are unmapped.
    EXPECT_EQ(mapped, FiberStack::mappedCount());
}

} // namespace
} // namespace scheduler
} // namespace tamrix
