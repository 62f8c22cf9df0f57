/*
 * Tests a pool that hands out items made by a factory, checks idle items before handing them out
 * again, and keeps a returned item only if reuse marked it and the pool stays within its cap.
 * Releasing an item's SharedPtr is what returns it. The constructor takes the factory, a wait
 * event, a period in seconds and a starting average from which the cap follows demand. Factory
 * counts creations, checks and destructions, and each test can inject a callback or an exception
 * at any of them. Gate holds a callback inside the pool until the test opens it, so the pool can
 * be observed mid-operation.
 */
#include "libthread/SharedPool.h"

#include "libdebug/Exception.h"
#include "libthread/DefaultSharedPoolEvent.h"
#include "libthread/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

using namespace tamrix;

namespace {

using std::chrono::milliseconds;

// Items report their own destruction, which is how Factory counts every item the pool lets go.
struct Item {
    explicit Item(int n, std::function<void(int)> onDestroy) : id(n), destroyed(std::move(onDestroy)) {}
    ~Item()
    {
        if (destroyed)
            destroyed(id);
    }
    int id;
    // Setting this to false makes Factory::check reject the item.
    bool usable = true;
    std::function<void(int)> destroyed;
};

class Factory : public thread::SharedPoolFactory<Item> {
public:
    base::SharedPtr<Item> create() override
    {
        if (onCreate)
            onCreate();
        // Ids count up from 1 in creation order. The destroy callback captures this, so the
        // factory must outlive every item it made.
        return base::make_shared<Item>(++created, [this](int id) {
            ++destroyed;
            if (onDestroy)
                onDestroy(id);
        });
    }
    bool check(Item& item) override
    {
        // The count is taken before onCheck runs, so a check that throws is still counted.
        ++checked;
        if (onCheck)
            onCheck();
        return item.usable;
    }

    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> checked{0};
    std::function<void()> onCreate;
    std::function<void()> onCheck;
    std::function<void(int)> onDestroy;
};

// A one-shot gate: the pool's callback announces itself and then waits
// until the test opens it.
class Gate {
public:
    void pass()
    {
        // A promise can be set only once, and its future fetched only once, so each Gate serves a
        // single pass and a single entered.
        m_entered.set_value();
        m_open.get_future().wait();
    }
    // The 5 s wait makes a stuck pool fail the test instead of hanging it.
    bool entered() { return m_entered.get_future().wait_for(milliseconds(5000)) == std::future_status::ready; }
    void open() { m_open.set_value(); }

private:
    std::promise<void> m_entered;
    std::promise<void> m_open;
};

template <class F>
bool blocks(std::future<F>& future, int ms = 150)
{
    // Returns true when the future is still not ready after ms milliseconds, which the tests take
    // to mean the call is blocked.
    return future.wait_for(milliseconds(ms)) == std::future_status::timeout;
}

class SharedPoolTest : public ::testing::Test {
protected:
    typedef thread::SharedPool<Item> Pool;

    Factory factory;
    thread::DefaultSharedPoolEvent event;
};

} // namespace

TEST_F(SharedPoolTest, FirstCallerGetsOneItemAndSecondWaitsForItsReturn)
{
    // A starting average of 0 gives a cap of 1, so a second acquire has to wait.
    Pool pool(factory, event, 30.0, 0);
    base::SharedPtr<Item> first = pool.acquire();
    EXPECT_EQ(pool.size(), 1u);

    std::future<base::SharedPtr<Item>> second = std::async(std::launch::async, [&] { return pool.acquire(); });
    ASSERT_TRUE(blocks(second));
    // The waiting caller already counts as a request.
    EXPECT_EQ(pool.requests(), 2u);

    // reuse marks the item to be kept; dropping the pointer then returns it, and the waiter
    // receives it after a single check.
    pool.reuse(first);
    first = base::SharedPtr<Item>();
    ASSERT_FALSE(blocks(second, 5000));
    base::SharedPtr<Item> item = second.get();
    EXPECT_EQ(item->id, 1);
    EXPECT_EQ(factory.created, 1);
    EXPECT_EQ(factory.checked, 1);
    EXPECT_EQ(pool.size(), 1u);
}

TEST_F(SharedPoolTest, IdleItemsAreReusedOldestReturnFirst)
{
    // The average decays from 3 at the first update: a cap of 2.
    Pool pool(factory, event, 30.0, 3);
    base::SharedPtr<Item> a = pool.acquire();
    base::SharedPtr<Item> b = pool.acquire();
    // Both items are marked. b is released before a, so b has been idle longer and is handed out
    // first, with id 2.
    pool.reuse(a);
    pool.reuse(b);
    b = base::SharedPtr<Item>();
    a = base::SharedPtr<Item>();
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool.acquire()->id, 2);
    EXPECT_EQ(factory.created, 2);
}

TEST_F(SharedPoolTest, ReturnDestroysItemsNotMarkedOrOverTheCap)
{
    Pool pool(factory, event, 30.0, 0);
    base::SharedPtr<Item> a = pool.acquire();
    // create() goes past the cap of 1.
    base::SharedPtr<Item> b = pool.create();
    EXPECT_EQ(pool.size(), 2u);
    pool.reuse(a);
    pool.reuse(b);

    b = base::SharedPtr<Item>();
    // b is returned while there are 2 items against a cap of 1, so it is destroyed even though it
    // was marked.
    EXPECT_EQ(factory.destroyed, 1) << "marked, but the pool is over its cap";
    EXPECT_EQ(pool.size(), 1u);

    a = base::SharedPtr<Item>();
    EXPECT_EQ(factory.destroyed, 1) << "marked and within the cap: idle";

    // The idle item a passes its check and is handed out; it is not marked this time, so releasing
    // it destroys it.
    base::SharedPtr<Item> c = pool.acquire();
    EXPECT_EQ(c->id, 1);
    c = base::SharedPtr<Item>();
    EXPECT_EQ(factory.destroyed, 2) << "not marked";
    EXPECT_EQ(pool.size(), 0u);
}

// An item from create() counts as a request like one from acquire(): its
// return must not wrap the count, which would open the cap without bound.
TEST_F(SharedPoolTest, CreatedItemsCountAsRequests)
{
    Pool pool(factory, event, 0.05, 0);
    // Each created item is released within its own iteration, so the request count goes to 1 and
    // back to 0 each time.
    for (int i = 0; i < 3; ++i) {
        base::SharedPtr<Item> item = pool.create();
        EXPECT_EQ(pool.requests(), 1u);
    }
    EXPECT_EQ(pool.requests(), 0u);

    thread::Thread::sleep(0.1);
    base::SharedPtr<Item> held = pool.acquire();
    std::future<base::SharedPtr<Item>> second = std::async(std::launch::async, [&] { return pool.acquire(); });
    EXPECT_TRUE(blocks(second)) << "the cap must still be 1";
    held = base::SharedPtr<Item>();
    ASSERT_FALSE(blocks(second, 5000));
    second.get();
    EXPECT_EQ(pool.requests(), 0u);
}

TEST_F(SharedPoolTest, CapFollowsSustainedDemandWithinTheMaximum)
{
    Pool pool(factory, event, 0.1, 0);
    // One acquire and two creates give three requests held at once.
    base::SharedPtr<Item> x = pool.acquire();
    base::SharedPtr<Item> y = pool.create();
    base::SharedPtr<Item> z = pool.create();
    for (base::SharedPtr<Item>* item : {&x, &y, &z})
        pool.reuse(*item);

    // Three requests held for a base period lift the cap to 3: a marked
    // item stays idle.
    thread::Thread::sleep(0.12);
    z = base::SharedPtr<Item>();
    EXPECT_EQ(pool.size(), 3u);
    EXPECT_EQ(factory.destroyed, 0);

    // The maximum bounds the cap whatever the demand.
    pool.setMaximum(2);
    y = base::SharedPtr<Item>();
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_EQ(factory.destroyed, 1);
}

TEST_F(SharedPoolTest, LimitSetting)
{
    struct Case {
        std::uint64_t minimum;
        std::uint64_t maximum;
        std::uint64_t expected;
    };
    // A maximum of 0 reads back as 4294967295, the largest 32-bit unsigned value, meaning no
    // bound. A maximum below the minimum, such as 2 with a minimum of 4, reads back as the
    // minimum.
    const Case cases[] = {{1, 0, 4294967295u}, {1, 1, 1}, {1, 3, 3}, {4, 2, 4}};
    Pool pool(factory, event, 30.0, 0);
    EXPECT_EQ(pool.maximum(), 4294967295u);
    for (const Case& c : cases) {
        pool.setLimits(c.minimum, c.maximum);
        EXPECT_EQ(pool.maximum(), c.expected) << c.minimum << " " << c.maximum;
    }
    pool.setMaximum(0);
    EXPECT_EQ(pool.maximum(), 4294967295u);
    pool.setMaximum(1);
    EXPECT_EQ(pool.maximum(), 1u);

    try {
        pool.setLimits(0, 5);
        FAIL() << "a lower limit of 0 was accepted";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion 'm_limits.first > 0' failed");
    }
}

TEST_F(SharedPoolTest, MaximumBelowTheAverageMakesCallersWait)
{
    // An average of 5 would allow more items, but the maximum of 2 makes the third caller wait.
    Pool pool(factory, event, 30.0, 5);
    pool.setMaximum(2);
    base::SharedPtr<Item> a = pool.acquire();
    base::SharedPtr<Item> b = pool.acquire();
    std::future<base::SharedPtr<Item>> c = std::async(std::launch::async, [&] { return pool.acquire(); });
    EXPECT_TRUE(blocks(c));
    a = base::SharedPtr<Item>();
    ASSERT_FALSE(blocks(c, 5000));
    c.get();
    // a was not marked, so it is destroyed, and c gets a new item, the third one made.
    EXPECT_EQ(factory.created, 3);
}

TEST_F(SharedPoolTest, FailedCreationRestoresCountsAndWakesAWaiter)
{
    Pool pool(factory, event, 30.0, 0);
    Gate gate;
    std::atomic<int> calls{0};
    // Only the first create stops at the gate and throws; later creates succeed.
    factory.onCreate = [&] {
        if (++calls == 1) {
            gate.pass();
            throw std::runtime_error("connection refused");
        }
    };
    std::future<base::SharedPtr<Item>> failing = std::async(std::launch::async, [&] { return pool.acquire(); });
    ASSERT_TRUE(gate.entered());
    EXPECT_EQ(pool.size(), 1u) << "the slot is counted while the item is made";

    std::future<base::SharedPtr<Item>> waiting = std::async(std::launch::async, [&] { return pool.acquire(); });
    // The failing creation's slot is counted, so the cap of 1 makes this second caller wait.
    EXPECT_TRUE(blocks(waiting));
    gate.open();
    EXPECT_THROW(failing.get(), std::runtime_error);

    ASSERT_FALSE(blocks(waiting, 5000));
    base::SharedPtr<Item> item = waiting.get();
    EXPECT_EQ(pool.size(), 1u);
    // Only the waiter's request remains; the failed one has been undone.
    EXPECT_EQ(pool.requests(), 1u);
    item = base::SharedPtr<Item>();
    EXPECT_EQ(pool.requests(), 0u);

    calls = 0;
    factory.onCreate = [&] {
        if (++calls == 1)
            throw std::runtime_error("connection refused");
    };
    // create also undoes its counts when it fails, leaving both size and requests at 0.
    EXPECT_THROW(pool.create(), std::runtime_error);
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(pool.requests(), 0u);
}

TEST_F(SharedPoolTest, ItemsFailingTheirCheckAreDestroyedAndReplaced)
{
    // The average decays from 3 at the first update: a cap of 2.
    Pool pool(factory, event, 30.0, 3);
    base::SharedPtr<Item> a = pool.acquire();
    base::SharedPtr<Item> b = pool.acquire();
    // a will now fail its check at the next acquire.
    a->usable = false;
    pool.reuse(a);
    pool.reuse(b);
    a = base::SharedPtr<Item>();
    b = base::SharedPtr<Item>();

    // a, idle longest, fails its check and is destroyed; b passes and is handed out.
    base::SharedPtr<Item> c = pool.acquire();
    EXPECT_EQ(c->id, 2);
    EXPECT_EQ(factory.destroyed, 1);
    EXPECT_EQ(pool.size(), 1u);

    // A check that throws: the item is gone and the request undone.
    pool.reuse(c);
    c = base::SharedPtr<Item>();
    factory.onCheck = [] { throw std::runtime_error("probe failed"); };
    // The exception escapes acquire after the item is destroyed and its request is undone.
    EXPECT_THROW(pool.acquire(), std::runtime_error);
    EXPECT_EQ(factory.destroyed, 2);
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(pool.requests(), 0u);
}

// A check that throws while another caller waits for the only slot: the
// slot is freed and the waiter woken, so it can make a new item.
TEST_F(SharedPoolTest, CheckThatThrowsWakesAWaiter)
{
    Pool pool(factory, event, 30.0, 0);
    base::SharedPtr<Item> first = pool.acquire();
    pool.reuse(first);
    first = base::SharedPtr<Item>();

    Gate gate;
    std::atomic<int> checks{0};
    factory.onCheck = [&] {
        if (++checks == 1) {
            gate.pass();
            throw std::runtime_error("stray bytes");
        }
    };
    // Holds the first check at the gate while the pool's only slot is in use.
    std::future<base::SharedPtr<Item>> checking = std::async(std::launch::async, [&] { return pool.acquire(); });
    ASSERT_TRUE(gate.entered());
    std::future<base::SharedPtr<Item>> waiting = std::async(std::launch::async, [&] { return pool.acquire(); });
    // Polls for up to 5 s until the second caller counts as waiting.
    for (int i = 0; i < 5000 && pool.requests() < 2; ++i)
        std::this_thread::sleep_for(milliseconds(1));
    EXPECT_EQ(pool.requests(), 2u);
    EXPECT_TRUE(blocks(waiting));
    gate.open();
    EXPECT_THROW(checking.get(), std::runtime_error);

    const bool woken = !blocks(waiting, 5000);
    if (!woken) {
        // Let the waiter go, so that the test ends.
        thread::Locked locked(event.mutex());
        event.signal();
    }
    EXPECT_TRUE(woken);
    base::SharedPtr<Item> item = waiting.get();
    // With the checked item destroyed, the waiter has made a new item, number 2.
    EXPECT_EQ(item->id, 2);
    EXPECT_EQ(factory.destroyed, 1);
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool.requests(), 1u);
    item = base::SharedPtr<Item>();
    EXPECT_EQ(pool.requests(), 0u);
}

// Slow set-up, checks and tear-down must not hold up other callers.
TEST_F(SharedPoolTest, CreateCheckAndDestroyRunWithoutTheLock)
{
    enum Stage { CREATE, CHECK, DESTROY };
    // Each stage gets a fresh factory and pool. The gate halts the create, check or destroy
    // callback while another thread asks for the size.
    for (Stage stage : {CREATE, CHECK, DESTROY}) {
        SCOPED_TRACE(stage);
        Factory factory;
        Pool pool(factory, event, 30.0, 0);
        base::SharedPtr<Item> item;
        // CHECK and DESTROY need an existing item. CHECK returns it marked, so the next acquire
        // must check it, while DESTROY later drops it unmarked, so it is destroyed.
        if (stage != CREATE)
            item = pool.acquire();
        if (stage == CHECK) {
            pool.reuse(item);
            item = base::SharedPtr<Item>();
        }

        Gate gate;
        factory.onCreate = [&] {
            if (stage == CREATE)
                gate.pass();
        };
        factory.onCheck = [&] { gate.pass(); };
        factory.onDestroy = [&](int) { gate.pass(); };

        std::future<void> work = std::async(std::launch::async, [&] {
            if (stage == DESTROY)
                item = base::SharedPtr<Item>();
            else
                item = pool.acquire();
        });
        ASSERT_TRUE(gate.entered());
        // If the gated callback ran while holding the pool's lock, this call could not finish
        // within 2 s.
        std::future<std::uint64_t> size = std::async(std::launch::async, [&] { return pool.size(); });
        EXPECT_EQ(size.wait_for(milliseconds(2000)), std::future_status::ready) << "the pool stayed locked";
        gate.open();
        work.get();
        size.get();
        // Cleared before the last release, because the gate's promises are already set and a
        // second pass would throw.
        factory.onDestroy = nullptr;
        item = base::SharedPtr<Item>();
    }
}
