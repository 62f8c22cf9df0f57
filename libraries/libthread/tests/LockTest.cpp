/*
 * Tests the library's locks across threads: a plain mutex used through std::lock_guard, a shared
 * mutex with shared and exclusive modes, and a ScopedMutex table that locks per key and is empty
 * again once every key is unlocked. A ScopedLock holds its key from construction until its last
 * SharedPtr copy is released.
 */
#include "libthread/Mutex.h"
#include "libthread/ScopedLock.h"
#include "libthread/ScopedMutex.h"
#include "libthread/SharedMutex.h"
#include "libthread/Thread.h"
#include "libbase/tests/LambdaTask.h"

#include "libdebug/Assert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace tamrix;
using thread::Thread;
using base::test::task;

TEST(MutexTest, SerialisesThreads)
{
    thread::Mutex mutex;
    long counter = 0;
    std::vector<base::SharedPtr<Thread>> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(Thread::create(task([&] {
            for (int n = 0; n < 20000; ++n) {
                // Without the mutex, increments could be lost; 4 threads doing 20000 increments
                // each must give exactly 80000.
                std::lock_guard<thread::Mutex> guard(mutex);
                ++counter;
            }
        })));
    threads.clear();
    EXPECT_EQ(80000, counter);
}

TEST(SharedMutexTest, ReadersShareWritersExclude)
{
    thread::SharedMutex lock;
    // The test thread keeps this shared lock until after the writer has started.
    lock.lock(thread::LOCK_SHARED);

    // A second reader gets in while the first holds the lock.
    std::atomic<bool> read(false);
    base::SharedPtr<Thread> reader = Thread::create(task([&] {
        lock.lock(thread::LOCK_SHARED);
        read = true;
        lock.unlock();
    }));
    // Waits for the reader, which can only finish because shared locks do not exclude one another.
    reader.reset();
    EXPECT_TRUE(read);

    // A writer waits for the reader.
    std::atomic<bool> written(false);
    base::SharedPtr<Thread> writer = Thread::create(task([&] {
        lock.lock(thread::LOCK_EXCLUSIVE);
        written = true;
        lock.unlock();
    }));
    // The writer's exclusive lock blocks for as long as the main thread's shared lock is held.
    Thread::sleep(0.05);
    EXPECT_FALSE(written);
    lock.unlock();
    writer.reset();
    EXPECT_TRUE(written);
}

TEST(ScopedMutexTest, SameKeyRunsOneAfterOtherAndTableEmpties)
{
    thread::ScopedMutex<int> table;
    std::atomic<int> inside(0);
    std::atomic<int> overlaps(0);
    std::atomic<int> otherKey(0);
    std::vector<base::SharedPtr<Thread>> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(Thread::create(task([&] {
            for (int n = 0; n < 5; ++n) {
                table.lock(1);
                // inside counts the threads between lock(1) and unlock(1), so any value other than
                // 1 on entry is an overlap; the 2 ms sleep widens the window for one to happen.
                if (++inside != 1)
                    ++overlaps;
                Thread::sleep(0.002);
                --inside;
                table.unlock(1);
            }
        })));
    // Another key is not held up by the busy one.
    table.lock(2);
    ++otherKey;
    table.unlock(2);
    threads.clear();
    EXPECT_EQ(0, overlaps);
    EXPECT_EQ(1, otherKey);
    // The entries for keys 1 and 2 have both been removed once everything is unlocked.
    EXPECT_EQ(0u, table.size());
}

TEST(ScopedMutexTest, SharedLockHoldsKeyUntilLastCopyIsGone)
{
    thread::ScopedMutex<const void*> table;
    int variable = 0;
    typedef thread::ScopedLock<const void*> Lock;
    base::SharedPtr<Lock> held = base::make_shared<Lock>(table, &variable);
    // The copy keeps the key locked after held is reset.
    base::SharedPtr<Lock> copy = held;
    held.reset();

    std::atomic<bool> got(false);
    base::SharedPtr<Thread> other = Thread::create(task([&] {
        Lock lock(table, &variable);
        got = true;
    }));
    // The other thread is blocked in its Lock constructor, and the table holds the one entry for
    // the key.
    Thread::sleep(0.05);
    EXPECT_FALSE(got);
    EXPECT_EQ(1u, table.size());
    // Releasing the last copy unlocks the key and lets the other thread in; its own lock ends with
    // the lambda, leaving the table empty.
    copy.reset();
    other.reset();
    EXPECT_TRUE(got);
    EXPECT_EQ(0u, table.size());
}

TEST(ScopedMutexTest, UnlockOfUnknownKeyFailsAndLeavesTableUsable)
{
    thread::ScopedMutex<int> table;
    try {
        table.unlock(3);
        FAIL();
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Assertion 'it != m_mutexes.end()' failed", e.message());
    }
    table.lock(3);
    table.unlock(3);
    EXPECT_EQ(0u, table.size());
}
