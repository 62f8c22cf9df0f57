/*
 * Checks that a thread::ThreadLocal keeps a separate value per thread, that a new thread starts
 * with an empty value, and that an owned value is destroyed when it is replaced and when its
 * thread ends. Each test joins the thread by resetting its last pointer before checking.
 */
#include "libthread/ThreadLocal.h"

#include "libthread/Thread.h"
#include "libbase/tests/LambdaTask.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tamrix;
using thread::Thread;
using base::test::task;

namespace {

std::atomic<int> l_destroyed(0);

struct Tracked {
    ~Tracked() { ++l_destroyed; }
};

} // namespace

TEST(ThreadLocalTest, PointerIsPerThread)
{
    thread::ThreadLocal<int*> local;
    int mine = 1;
    int theirs = 2;
    local.set(&mine);
    int* before = &mine;
    int* after = nullptr;
    base::SharedPtr<Thread> t = Thread::create(task([&] {
        before = local.get();
        local.set(&theirs);
        after = local.get();
    }));
    // Joining here makes the thread's writes to before and after visible to the checks.
    t.reset();
    EXPECT_EQ(nullptr, before);
    EXPECT_EQ(&theirs, after);
    EXPECT_EQ(&mine, local.get());
}

TEST(ThreadLocalTest, OwnedValueIsDestroyedWhenReplacedAndWhenThreadEnds)
{
    thread::ThreadLocal<base::UniquePtr<Tracked>> local;
    l_destroyed = 0;
    int replaced = -1;
    base::SharedPtr<Thread> t = Thread::create(task([&] {
        local.set(base::make_unique<Tracked>());
        local.set(base::make_unique<Tracked>());
        // The second set() destroyed the first Tracked, so this reads 1; the second one dies with
        // the thread.
        replaced = l_destroyed;
    }));
    t.reset();
    EXPECT_EQ(1, replaced);
    EXPECT_EQ(2, l_destroyed);
    // The main thread never set a value, so it still sees an empty one.
    EXPECT_EQ(nullptr, local.get());
}
