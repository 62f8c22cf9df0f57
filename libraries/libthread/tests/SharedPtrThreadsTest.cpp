// Counts of one base::SharedPtr changed from many threads at once.
#include "libbase/SharedPtr.h"

#include "libthread/Thread.h"
#include "libbase/tests/LambdaTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tamrix;
using thread::Thread;
using base::test::task;

namespace {

// Counts Counted destructions; it is atomic because the destructor runs on whichever thread drops
// the last copy, and each test or round sets it back to 0 first.
std::atomic<int> l_deleted(0);

struct Counted {
    ~Counted() { ++l_deleted; }
};

const int THREADS = 8;
const int ROUNDS = 20000;

} // namespace

TEST(SharedPtrThreadsTest, ConcurrentCopiesDeleteOnceAfterTheOwner)
{
    l_deleted = 0;
    base::SharedPtr<Counted> shared(new Counted);
    // The threads spin on this flag until all eight exist, so that their copying overlaps as much
    // as possible.
    std::atomic<bool> go(false);
    std::vector<base::SharedPtr<Thread>> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.push_back(Thread::create(task([&] {
            while (!go)
                std::this_thread::yield();
            for (int n = 0; n < ROUNDS; ++n) {
                // A copy construction and an assignment per round each raise and lower the shared
                // count, 8 × 20000 times across the threads.
                base::SharedPtr<Counted> copy = shared;
                base::SharedPtr<Counted> another;
                another = copy;
            }
        })));
    go = true;
    // Dropping the last pointer to each Thread joins it, so every copy made in the loops is gone
    // after this line.
    threads.clear();
    EXPECT_EQ(0, l_deleted);
    // With every thread's copies destroyed only `shared` is left, so the count is back to 1 and
    // nothing was deleted early.
    EXPECT_EQ(1, shared.useCount());
    shared.reset();
    EXPECT_EQ(1, l_deleted);
}

TEST(SharedPtrThreadsTest, LastCopiesDroppedOnDifferentThreadsDeleteOnce)
{
    for (int round = 0; round < 50; ++round) {
        l_deleted = 0;
        std::atomic<bool> go(false);
        std::vector<base::SharedPtr<Thread>> threads;
        {
            base::SharedPtr<Counted> shared(new Counted);
            for (int i = 0; i < THREADS; ++i) {
                // Each thread captures its own copy by value; when this scope ends `shared` and
                // `mine` are gone and the eight captured copies are the only owners.
                base::SharedPtr<Counted> mine = shared;
                threads.push_back(Thread::create(task([mine, &go]() mutable {
                    while (!go)
                        std::this_thread::yield();
                    // The eight resets race and exactly one of them must reach zero and delete; 50
                    // rounds vary which thread that is.
                    mine.reset();
                })));
            }
        }
        go = true;
        threads.clear();
        ASSERT_EQ(1, l_deleted) << "round " << round;
    }
}
