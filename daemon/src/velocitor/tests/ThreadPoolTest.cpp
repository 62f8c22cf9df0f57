// The module's workers: posting order, cancellation at shutdown, how a
// failure reaches the asker, and a fiber that asks while its scheduler runs
// other fibers.
#include "libbase/tests/LambdaTask.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libthread/FutureCanceled.h"
#include "libthread/FutureFailed.h"
#include "libthread/Thread.h"
#include "velocitor/Task.h"
#include "velocitor/ThreadPool.h"
#include "velocitor/tests/FakeServerSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace velocitor {
namespace {

using tamrix::velocitor::test::FakeVelocitorServer;

// The certificate name the server saw, or what the question threw.
std::string ask(ThreadPool& workers, const std::string& name)
{
    CertificateRequestPacket request;
    request.name = name;
    CertificateResponsePacket response;
    try {
        workers.query(request, response);
    } catch (const thread::FutureCanceled& e) {
        return "canceled: " + e.message();
    } catch (const thread::FutureFailed& e) {
        return "failed: " + e.message();
    }
    return response.certificates.empty() ? "" : response.certificates.front();
}

// The first answer is slow, so that the later questions queue behind it.
const char* const SLOW_FIRST = R"({"kinds": {"6": [{"delay": 0.5, "answer": {"0": ["first"]}},
                                                  {"answer": {"0": ["later"]}}]}})";

// One worker's pool over a server whose first answer is slow.
class VelocitorThreadPool : public testing::Test {
protected:
    void SetUp() override
    {
        if (!server.started())
            GTEST_SKIP() << server.failure();
        pool.reset(new ClientPool(test::fakeServerSettings(server, 1)));
    }

    FakeVelocitorServer server{SLOW_FIRST};
    base::UniquePtr<ClientPool> pool;
};

TEST_F(VelocitorThreadPool, OneWorkerAnswersInPostingOrder)
{
    ThreadPool workers(*pool, 1);
    EXPECT_FALSE(workers.isAlive());
    workers.start();
    EXPECT_TRUE(workers.isAlive());
    std::vector<std::string> answers(3);
    std::vector<std::thread> askers;
    askers.emplace_back([&] { answers[0] = ask(workers, "a"); });
    ASSERT_TRUE(server.waitFor("REQUEST ", 1));
    askers.emplace_back([&] { answers[1] = ask(workers, "b"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    askers.emplace_back([&] { answers[2] = ask(workers, "c"); });
    for (std::thread& asker : askers)
        asker.join();
    EXPECT_EQ((std::vector<std::string>{"first", "later", "later"}), answers);
    const std::vector<std::string> requests = server.lines("REQUEST ");
    ASSERT_EQ(3u, requests.size());
    EXPECT_NE(std::string::npos, requests[1].find("\"b\""));
    EXPECT_NE(std::string::npos, requests[2].find("\"c\""));
    workers.shutdown();
    workers.wait();
    EXPECT_FALSE(workers.isAlive());
}

TEST_F(VelocitorThreadPool, ShutdownCancelsThePendingQuestions)
{
    ThreadPool workers(*pool, 1);
    workers.start();
    std::vector<std::string> answers(3);
    std::vector<std::thread> askers;
    askers.emplace_back([&] { answers[0] = ask(workers, "a"); });
    ASSERT_TRUE(server.waitFor("REQUEST ", 1));
    askers.emplace_back([&] { answers[1] = ask(workers, "b"); });
    askers.emplace_back([&] { answers[2] = ask(workers, "c"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    workers.shutdown();
    for (std::thread& asker : askers)
        asker.join();
    // The question being answered gets its answer.
    EXPECT_EQ((std::vector<std::string>{"first", "canceled: Future canceled", "canceled: Future canceled"}),
              answers);
    workers.wait();
    EXPECT_EQ("canceled: Future canceled", ask(workers, "d"));
    EXPECT_EQ(1u, server.requests(6));
}

// Throws for two names what the client pool never would, to show what the
// asker receives; answers every other name through the pool.
class ThrowingTask : public Task {
public:
    using Task::Task;

    ResponseUnion process(const RequestUnion& request) override
    {
        const std::string& name = request.get<CertificateRequestPacket>().name;
        if (name == "standard")
            throw std::runtime_error("out of luck");
        if (name == "other")
            throw 42;
        return Task::process(request);
    }
};

TEST_F(VelocitorThreadPool, FailuresReachTheAskerAndTheWorkerLivesOn)
{
    ThreadPool workers(*pool, 0);
    base::SharedPtr<thread::Thread> worker =
        thread::Thread::create(base::make_shared<ThrowingTask>(base::fake_shared(workers.queue()), *pool));
    EXPECT_EQ("failed: out of luck", ask(workers, "standard"));
    EXPECT_EQ("failed: unknown error", ask(workers, "other"));
    EXPECT_EQ("first", ask(workers, "a"));
    EXPECT_TRUE(worker->isAlive());

    // A failure of the service itself reaches the asker the same way.
    server.setScenario(R"({"kinds": {"6": [{"error": "no such set"}]}})");
    EXPECT_EQ(0u, ask(workers, "missing").find("failed: "));
    EXPECT_EQ("first", ask(workers, "a"));
    workers.shutdown();
    worker.reset();
}

TEST_F(VelocitorThreadPool, AnAskingFiberIsParked)
{
    ThreadPool workers(*pool, 1);
    workers.start();
    scheduler::Scheduler scheduler;
    int ticks = 0;
    int ticksWhenAnswered = -1;
    std::string answer;
    scheduler.schedule(scheduler::Fiber::create(base::test::task([&] {
                           answer = ask(workers, "a");
                           ticksWhenAnswered = ticks;
                       })),
                       base::Timestamp());
    scheduler.schedule(scheduler::Fiber::create(base::test::task([&] {
                           while (ticksWhenAnswered < 0) {
                               ++ticks;
                               scheduler::Scheduler::sleep(0.01);
                           }
                       })),
                       base::Timestamp());
    scheduler.run();
    EXPECT_EQ("first", answer);
    // The other fiber ran while the answer took half a second.
    EXPECT_GT(ticksWhenAnswered, 5);
    workers.shutdown();
    workers.wait();
}

} // namespace
} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
