#include "libnet/SocketSharedPoolEvent.h"

#include "libbase/Timestamp.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libscheduler/SchedulerSocketFactory.h"
#include "libbase/tests/LambdaTask.h"
#include "libthread/SharedPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace scheduler {
namespace {

using base::test::task;

struct Connection {
    int id;
};

class ConnectionFactory : public thread::SharedPoolFactory<Connection> {
public:
    base::SharedPtr<Connection> create() override { return base::make_shared<Connection>(Connection{++created}); }
    bool check(Connection&) override { return true; }
    std::atomic<int> created{0};
};

// A pool whose callers are a fiber and a plain thread: the fiber parks while
// it waits, so the other fibers of its thread go on, and the thread blocks;
// each return wakes one of them.
TEST(PoolEventFiberTest, WaitingFiberParksWhileAWaitingThreadBlocks)
{
    ConnectionFactory factory;
    net::SocketSharedPoolEvent event(SchedulerSocketFactory::instance());
    thread::SharedPool<Connection> pool(factory, event, 30.0, 0);
    base::SharedPtr<Connection> held = pool.acquire();

    std::future<int> plain = std::async(std::launch::async, [&] {
        base::SharedPtr<Connection> connection = pool.acquire();
        pool.reuse(connection);
        return connection->id;
    });
    while (pool.requests() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::vector<std::string> log;
    int ticks = 0;
    Scheduler scheduler;
    base::SharedPtr<Fiber> waiter = Fiber::create(task([&] {
        log.push_back("waiting");
        base::SharedPtr<Connection> connection = pool.acquire();
        log.push_back("got " + std::to_string(connection->id) + " after " + std::to_string(ticks) + " ticks");
        pool.reuse(connection);
    }));
    base::SharedPtr<Fiber> ticker = Fiber::create(task([&] {
        while (ticks < 5) {
            Scheduler::sleep(0.01);
            ++ticks;
        }
        log.push_back("returning");
        pool.reuse(held);
        held = base::SharedPtr<Connection>();
    }));
    scheduler.schedule(waiter, base::Timestamp());
    scheduler.schedule(ticker, base::Timestamp());

    // Should a waiting fiber block its thread, the ticker never returns the
    // item; an extra item made after a while ends the test instead of
    // hanging it.
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 5000 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!finished)
            pool.create();
    });
    scheduler.run();
    ASSERT_EQ(plain.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    finished = true;
    watchdog.join();

    EXPECT_EQ(log, (std::vector<std::string>{"waiting", "returning", "got 1 after 5 ticks"}));
    EXPECT_EQ(plain.get(), 1);
    EXPECT_EQ(factory.created, 1);
    EXPECT_EQ(pool.requests(), 0u);
}

} // namespace
} // namespace scheduler
} // namespace tamrix
