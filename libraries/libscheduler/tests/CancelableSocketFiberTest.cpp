#include "libnet/CancelableSocket.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libnet/OperationCancelled.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/SocketWrapper.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libscheduler/SchedulerSocketFactory.h"
#include "libbase/tests/LambdaTask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>

namespace tamrix {
namespace scheduler {
namespace {

using base::test::task;

// Counts the waits that reach the connection: each one is a wake-up of the
// waiting fiber.
class WaitCountingSocket : public net::SocketWrapper {
public:
    explicit WaitCountingSocket(base::SharedPtr<net::Socket> socket) : net::SocketWrapper(socket) {}

    using net::Waitable::wait;
    void wait(net::IoFlags flags, base::Timeout* timeout) override
    {
        ++waits;
        net::Waitable::wait(flags, timeout);
    }

    std::atomic<int> waits{0};
};

// A fiber of the scheduler reads through a cancelable socket whose slice is
// short: were it still polling slice by slice, it would wake many times.
class CancelableSocketFiberTest : public testing::Test {
protected:
    CancelableSocketFiberTest()
        : pair(SchedulerSocketFactory::instance().socketpair()),
          counted(base::make_shared<WaitCountingSocket>(pair.first)),
          socket(base::make_shared<net::CancelableSocket>(counted, base::Timeout(0.01)))
    {
    }

    base::SharedPtr<Fiber> start(std::function<void()> body)
    {
        base::SharedPtr<Fiber> fiber = Fiber::create(task(std::move(body)));
        scheduler.schedule(fiber, base::Timestamp());
        return fiber;
    }

    // What a read of up to 8 bytes brings: the bytes, or the failure's text.
    std::string readOnce(base::Timeout* timeout = nullptr)
    {
        char buffer[8];
        try {
            return std::string(buffer, socket->recv(buffer, sizeof buffer, timeout));
        } catch (const net::OperationCancelled& e) {
            return e.message();
        } catch (const net::OperationTimedOut& e) {
            return e.message();
        }
    }

    Scheduler scheduler;
    std::pair<base::SharedPtr<net::Socket>, base::SharedPtr<net::Socket>> pair;
    base::SharedPtr<WaitCountingSocket> counted;
    base::SharedPtr<net::CancelableSocket> socket;
};

// The reader stays parked for its whole idle time and wakes once, for the
// cancel that another thread sends it; one cancelled before the read starts
// ends it without a wait.
TEST_F(CancelableSocketFiberTest, IdleReadParksUntilCancelledFromAnotherThread)
{
    std::string first;
    std::string second;
    int waitsOfFirst = 0;
    start([&] {
        first = readOnce();
        waitsOfFirst = counted->waits;
        second = readOnce();
    });
    std::thread canceller([&] {
        while (counted->waits == 0)
            usleep(1000);
        usleep(200000); // twenty slices
        socket->cancel(net::IO_READ);
    });
    scheduler.run();
    canceller.join();
    EXPECT_EQ("io operation cancelled", first);
    EXPECT_EQ(1, waitsOfFirst);
    EXPECT_EQ("io operation cancelled", second);
    EXPECT_EQ(1, counted->waits);
}

// A change that leaves the read's direction alone (another direction
// cancelled, a cancellation withdrawn) wakes the reader, which goes on
// waiting with what is left of its time; data then is read as usual.
TEST_F(CancelableSocketFiberTest, CancelOfAnotherDirectionLeavesTheReadWaiting)
{
    std::string received;
    std::string timedOut;
    double spent = 0;
    start([&] {
        received = readOnce();
        base::Timeout timeout(0.3);
        const base::Timestamp before = base::Timestamp::now();
        timedOut = readOnce(&timeout);
        spent = base::Timestamp::now() - before;
        EXPECT_EQ(0.0, timeout.seconds());
    });
    start([&] {
        Scheduler::sleep(0.02);
        socket->cancel(net::IO_WRITE);
        Scheduler::sleep(0.02);
        socket->cancel(net::IoFlags());
        Scheduler::sleep(0.02);
        pair.second->send("mail", 4);
        Scheduler::sleep(0.05);
        socket->cancel(net::IO_WRITE);
    });
    scheduler.run();
    EXPECT_EQ("mail", received);
    EXPECT_EQ("wait: Operation timed out", timedOut);
    EXPECT_GE(spent, 0.29);
    EXPECT_LT(spent, 0.6);
}

// The reader's wait has ended by its data, and before the reader is stepped
// another fiber cancels a direction: that wake-up must not end the reader's
// next, unrelated wait. Fibers woken by events in one iteration are stepped
// in address order, which makes the lower one the canceller.
TEST_F(CancelableSocketFiberTest, WakeUpAfterTheWaitEndedIsNotLeftOver)
{
    std::pair<base::SharedPtr<net::Socket>, base::SharedPtr<net::Socket>> poke =
        SchedulerSocketFactory::instance().socketpair();
    std::string received;
    WakeupReason next = REASON_NONE;
    Fiber* canceller = nullptr;
    std::function<void()> body = [&] {
        if (&Fiber::current() == canceller) {
            poke.first->wait(net::IO_READ);
            socket->cancel(net::IO_WRITE);
        } else {
            received = readOnce();
            next = Scheduler::sleep(0.05);
        }
    };
    base::SharedPtr<Fiber> one = start(body);
    base::SharedPtr<Fiber> two = start(body);
    canceller = std::min(one.get(), two.get());
    start([&] {
        Scheduler::sleep(0.01);
        pair.second->send("x", 1);
        poke.second->send("x", 1);
    });
    scheduler.run();
    EXPECT_EQ("x", received);
    EXPECT_EQ(REASON_TIMEOUT, next);
}

} // namespace
} // namespace scheduler
} // namespace tamrix
