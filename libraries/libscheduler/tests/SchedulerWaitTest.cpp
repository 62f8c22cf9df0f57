/*
 * Tests SchedulerWait, the wait behind scheduler sockets and selects. Inside a running scheduler a
 * wait with a time-out parks the fiber, and a time-out is reported as "wait: …". With a zero
 * time-out, or outside any scheduler, it polls the descriptor directly, and a time-out is reported
 * as "poll: …". timeoutText returns the message of an OperationTimedOut, and the fixture gives
 * each test a fresh connected socket pair.
 */
#include "libscheduler/SchedulerWait.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libscheduler/SchedulerListenerFactory.h"
#include "libscheduler/SchedulerSelectFactory.h"
#include "libscheduler/SchedulerSocketFactory.h"
#include "libbase/tests/LambdaTask.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tamrix {
namespace scheduler {
namespace {

using base::test::task;

typedef std::pair<base::SharedPtr<net::Socket>, base::SharedPtr<net::Socket>> SocketPair;

// Returns the OperationTimedOut message, or "no time-out" if call returns.
std::string timeoutText(std::function<void()> call)
{
    try {
        call();
    } catch (const net::OperationTimedOut& e) {
        return e.message();
    }
    return "no time-out";
}

class SchedulerWaitTest : public testing::Test {
protected:
    void start(std::function<void()> body)
    {
        scheduler.schedule(Fiber::create(task(std::move(body))), base::Timestamp());
    }

    Scheduler scheduler;
    SocketPair pair = SchedulerSocketFactory::instance().socketpair();
};

TEST_F(SchedulerWaitTest, ZeroTimeOutTestsReadinessWithoutParking)
{
    std::string text;
    bool otherRan = false;
    // With a zero time-out the read on the empty socket fails at once. otherRan keeps its value,
    // so the fiber never yielded. The write on the fresh socket is ready and does not throw.
    start([&] {
        const bool ranBefore = otherRan;
        text = timeoutText([&] {
            base::Timeout none(0.0);
            SchedulerWait::instance().wait(*pair.first, net::IO_READ, &none);
        });
        EXPECT_EQ(ranBefore, otherRan);
        base::Timeout none(0.0);
        SchedulerWait::instance().wait(*pair.first, net::IO_WRITE, &none);
    });
    start([&] { otherRan = true; });
    scheduler.run();
    EXPECT_EQ("poll: Operation timed out", text);
}

TEST_F(SchedulerWaitTest, InsideASchedulerTheFiberParksAndTheTimeOutIsKept)
{
    std::string text;
    base::Timeout timeout(0.03);
    int ticks = 0;
    start([&] {
        // The time-out ends the parked wait and is left at 0.03 s. Meanwhile the ticker gets its
        // three turns.
        text = timeoutText([&] { SchedulerWait::instance().wait(*pair.first, net::IO_READ, &timeout); });
    });
    start([&] {
        for (; ticks < 3; ++ticks)
            Scheduler::sleep(0.001);
    });
    scheduler.run();
    EXPECT_EQ("wait: Operation timed out", text);
    EXPECT_EQ(0.03, timeout.seconds());
    EXPECT_EQ(3, ticks);
}

// No scheduler runs here, so the thread itself blocks. 0.045 leaves slack under the 0.05 s
// time-out.
TEST_F(SchedulerWaitTest, OutsideASchedulerTheThreadBlocksInPoll)
{
    char byte;
    const base::Timestamp before = base::Timestamp::now();
    EXPECT_EQ("poll: Operation timed out",
              timeoutText([&] { pair.first->recv(&byte, 1, base::Timeout(0.05)); }));
    EXPECT_GE(base::Timestamp::now() - before, 0.045);
    pair.second->send("z", 1);
    EXPECT_EQ(1u, pair.first->recv(&byte, 1, base::Timeout(1.0)));
    EXPECT_EQ('z', byte);
}

TEST_F(SchedulerWaitTest, ListenerFactoryOfTheSocketFactoryIsTheSchedulerOne)
{
    EXPECT_EQ(&SchedulerListenerFactory::instance(), &SchedulerSocketFactory::instance().listenerFactory());
}

TEST_F(SchedulerWaitTest, SelectParksTheFiberInsideAndPollsOutside)
{
    base::SharedPtr<net::Select> select = SchedulerSelectFactory::instance().create();
    select->add(pair.first, net::IO_READ);
    select->add(pair.second, net::IO_READ);

    net::WaitableMap ready;
    base::Timeout timeout(0.02);
    // Outside run() the select polls: after 0.02 s it returns 0 and leaves ready empty.
    EXPECT_EQ(0u, select->wait(ready, timeout));
    EXPECT_TRUE(ready.empty());

    std::size_t count = 0;
    int ticks = 0;
    start([&] {
        ready[pair.second] = net::IO_WRITE; // replaced by the select's own registrations
        base::Timeout limit(1.0);
        // Inside run() the select parks the fiber until the other fiber's send makes pair.first
        // readable. Only that entry is left in ready, and limit is reduced by the time spent but
        // stays positive.
        count = select->wait(ready, limit);
        EXPECT_GT(limit.seconds(), 0.0);
        EXPECT_LT(limit.seconds(), 1.0);
    });
    start([&] {
        for (; ticks < 3; ++ticks)
            Scheduler::sleep(0.005);
        pair.second->send("x", 1);
    });
    scheduler.run();
    EXPECT_EQ(1u, count);
    ASSERT_EQ(1u, ready.size());
    EXPECT_EQ(pair.first.get(), ready.begin()->first.get());
    EXPECT_EQ(net::IoFlags(net::IO_READ), ready.begin()->second);
    EXPECT_EQ(3, ticks);
}

} // namespace
} // namespace scheduler
} // namespace tamrix
