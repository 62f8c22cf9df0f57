/*
 * Checks that base::Spinlock gives mutual exclusion with more threads than cores, and that
 * unlocking a free lock raises an assertion and leaves the lock usable afterwards.
 */
#include "libbase/Spinlock.h"

#include "libdebug/Assert.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace tamrix;

TEST(SpinlockTest, SerialisesMoreThreadsThanCores)
{
    static base::Spinlock lock; // usable as a static object
    long counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < 20000; ++n) {
                lock.lock();
                ++counter;
                lock.unlock();
            }
        });
    for (std::thread& t : threads)
        t.join();
    // Eight threads times 20000 increments; any increment lost through overlapping access would
    // leave the counter short of 160000.
    EXPECT_EQ(160000, counter);
}

TEST(SpinlockTest, UnlockingAFreeLockIsAnAssertion)
{
    base::Spinlock lock;
    try {
        lock.unlock();
        FAIL();
    } catch (const debug::AssertionFailed& e) {
        // The failure comes from an expectation that the exchange found the lock held; the lock is
        // left unlocked either way.
        EXPECT_EQ("Expectation 'atomic::exchange(m_lock, SPINLOCK_UNLOCKED) == SPINLOCK_LOCKED' failed",
                  e.message());
    }
    // Still usable.
    lock.lock();
    lock.unlock();
}
