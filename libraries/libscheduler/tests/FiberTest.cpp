/*
 * Tests Fiber. Stepping runs a fiber's task until it yields, and a yield returns to whichever
 * context stepped the fiber last. The tests cover how a task's end, its exceptions and an abort
 * are reported, the assertion texts of misused calls, stack-use measurement, fibers in separate
 * threads, that common library calls fit in the default stack, and that an overflow, on a fresh or
 * a reused stack, ends the process. Tasks are lambdas wrapped by base::test::task. A task's
 * failure surfaces as FiberFailed from the reset of the fiber's last owner.
 */
#include "libscheduler/Fiber.h"

#include "libbase/Regex.h"
#include "libdebug/Assert.h"
#include "libscheduler/FiberExceptions.h"
#include "libbase/tests/LambdaTask.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <netdb.h>
#include <sys/socket.h>

namespace tamrix {
namespace scheduler {
namespace {

using base::test::task;

// Returns the message of the AssertionFailed that call throws, or "no assertion". Any other
// exception passes through.
std::string assertionText(std::function<void()> call)
{
    try {
        call();
    } catch (const debug::AssertionFailed& e) {
        return e.message();
    }
    return "no assertion";
}

TEST(FiberTest, TaskThatReturnsAtOnceEndsAtFirstStep)
{
    int runs = 0;
    base::SharedPtr<Fiber> fiber = Fiber::create(task([&] { ++runs; }));
    EXPECT_TRUE(fiber->isAlive());
    fiber->step();
    EXPECT_EQ(1, runs);
    EXPECT_FALSE(fiber->isAlive());
    // Stepping a fiber whose task has ended throws FiberTerminated.
    EXPECT_THROW(fiber->step(), FiberTerminated);
    EXPECT_NO_THROW(fiber.reset());
}

TEST(FiberTest, StepAndYieldInterleave)
{
    std::vector<std::string> trace;
    base::SharedPtr<Fiber> fiber = Fiber::create(task([&] {
        trace.push_back("a1");
        Fiber::yield();
        trace.push_back("a2");
        Fiber::yield();
        trace.push_back("a3");
    }));
    // The step that ends the task makes isAlive false, so "main3" never appears.
    for (int i = 0; fiber->isAlive(); ++i) {
        trace.push_back("main" + std::to_string(i));
        fiber->step();
    }
    EXPECT_EQ((std::vector<std::string>{"main0", "a1", "main1", "a2", "main2", "a3"}), trace);
}

TEST(FiberTest, YieldReturnsToTheFiberThatSteppedLast)
{
    std::vector<std::string> trace;
    base::SharedPtr<Fiber> inner = Fiber::create(task([&] {
        trace.push_back("inner");
        Fiber::yield();
        trace.push_back("inner again");
    }));
    base::SharedPtr<Fiber> outer = Fiber::create(task([&] {
        inner->step();
        trace.push_back("outer");
        Fiber::yield();
    }));
    outer->step();
    trace.push_back("main");
    // inner last yielded to outer, but this step makes the main context inner's caller. So "inner
    // again" comes before "main again".
    inner->step(); // now main is inner's caller
    trace.push_back("main again");
    outer->step();
    EXPECT_EQ((std::vector<std::string>{"inner", "outer", "main", "inner again", "main again"}), trace);
}

TEST(FiberTest, FailingTaskSurfacesWhenTheLastOwnerResets)
{
    int line = 0;
    base::SharedPtr<Fiber> fiber = Fiber::create(task([&] {
        // line is the throw's own line, so FiberFailed can be checked to carry the file and line
        // of the original exception.
        line = __LINE__ + 1;
        throw debug::OutOfRangeException("index 7 out of range", __FILE__, line);
    }));
    fiber->step();
    EXPECT_FALSE(fiber->isAlive());
    try {
        fiber.reset();
        FAIL() << "no FiberFailed";
    } catch (const FiberFailed& e) {
        EXPECT_EQ("index 7 out of range", e.message());
        EXPECT_STREQ(__FILE__, e.file());
        EXPECT_EQ(static_cast<unsigned int>(line), e.line());
    }

    // An exception that is not a library one, here an int, still surfaces, with the text "unknown
    // error".
    base::SharedPtr<Fiber> foreign = Fiber::create(task([] { throw 42; }));
    foreign->step();
    try {
        foreign.reset();
        FAIL() << "no FiberFailed";
    } catch (const FiberFailed& e) {
        EXPECT_EQ("unknown error", e.message());
    }
}

TEST(FiberTest, AbortFiberThrownByTheTaskIsANormalEnd)
{
    // AbortFiber from the task ends the fiber, and no FiberFailed follows at reset.
    base::SharedPtr<Fiber> fiber = Fiber::create(task([] { throw AbortFiber(__FILE__, __LINE__); }));
    fiber->step();
    EXPECT_FALSE(fiber->isAlive());
    EXPECT_NO_THROW(fiber.reset());
}

// Sets its flag when destroyed, which shows whether the frame holding it was unwound.
struct Unwound {
    explicit Unwound(bool& flag) : m_flag(flag) {}
    ~Unwound() { m_flag = true; }
    bool& m_flag;
};

TEST(FiberTest, AbortUnwindsASuspendedFiberAtItsNextStep)
{
    bool unwound = false;
    bool passed = false;
    base::SharedPtr<Fiber> fiber = Fiber::create(task([&] {
        Unwound guard(unwound);
        Fiber::yield();
        passed = true;
    }));
    fiber->step();
    // abort only marks the fiber. The unwinding happens at the next step, where the yield unwinds
    // instead of returning.
    fiber->abort();
    EXPECT_FALSE(unwound);
    fiber->step();
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(passed);
    EXPECT_FALSE(fiber->isAlive());
    EXPECT_NO_THROW(fiber.reset());
}

TEST(FiberTest, DroppingAFiberThatNeverRanRunsItsWholeTask)
{
    std::vector<int> trace;
    {
        base::SharedPtr<Fiber> fiber = Fiber::create(task([&] {
            trace.push_back(1);
            Fiber::yield();
            trace.push_back(2);
        }));
    }
    // Both pushes happened, so dropping ran the task through its yield rather than abandoning it.
    EXPECT_EQ((std::vector<int>{1, 2}), trace);
}

TEST(FiberTest, TaskHeldByReferenceIsNotOwned)
{
    base::test::LambdaTask body([] {});
    // body is a local passed by reference, with an explicit 16384-byte stack. Since the fiber does
    // not own the task, body must outlive it.
    base::SharedPtr<Fiber> fiber = Fiber::create(body, 16384);
    fiber->step();
    EXPECT_FALSE(fiber->isAlive());
}

TEST(FiberTest, PreconditionsAreAssertions)
{
    EXPECT_EQ("Assertion '!task.empty()' failed",
              assertionText([] { Fiber::create(base::SharedPtr<base::Task>()); }));
    // On the thread's own context, stepping the current fiber would switch to itself.
    EXPECT_EQ("Assertion 'from != to' failed", assertionText([] { Fiber::current().step(); }));
    EXPECT_EQ("Assertion '!m_impl->m_active' failed", assertionText([] { Fiber::current().abort(); }));

    std::string yieldText;
    // A fresh thread has no stepper to yield back to.
    std::thread([&] { yieldText = assertionText([] { Fiber::yield(); }); }).join();
    EXPECT_EQ("Assertion 'to != 0' failed", yieldText);

    base::SharedPtr<Fiber> ended = Fiber::create(task([] {}));
    ended->step();
    // A fiber whose task has ended cannot be aborted.
    EXPECT_EQ("Assertion 'm_impl->m_alive' failed", assertionText([&] { ended->abort(); }));

    std::string releaseText;
    base::SharedPtr<Fiber> self;
    self = Fiber::create(task([&] {
        // Not inside a handler of this fiber: the text is copied out.
        releaseText = assertionText([&] { Fiber::WaitAndDelete()(&Fiber::current()); });
    }));
    self->step();
    EXPECT_EQ("Assertion 'fiber != &Fiber::current()' failed", releaseText);
}

TEST(FiberTest, StackUseIsMeasured)
{
    // The thread's own context is not a measured stack, so both read 0.
    EXPECT_EQ(0u, Fiber::current().maxStackUsed());
    EXPECT_EQ(0u, Fiber::currentStackUse());

    std::size_t inside = 0;
    base::SharedPtr<Fiber> fiber = Fiber::create(task([&] {
        volatile char buffer[20000];
        for (char& c : const_cast<char(&)[20000]>(buffer))
            *static_cast<volatile char*>(&c) = 1;
        inside = Fiber::currentStackUse();
        Fiber::yield();
    }));
    EXPECT_EQ(0u, fiber->maxStackUsed());
    fiber->step();
    EXPECT_GE(inside, 20000u);
    EXPECT_GE(fiber->maxStackUsed(), 20000u);
    // The 24000 bound keeps the reading close to the 20000-byte buffer plus the frames around it.
    EXPECT_LT(fiber->maxStackUsed(), 24000u);
}

TEST(FiberTest, FibersOfDifferentThreadsAreApart)
{
    // Each thread writes only its own slot, so no lock is needed. The sums 0, 100, 200 and 300 are
    // t times 100 yields.
    std::vector<int> results(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &results] {
            int sum = 0;
            base::SharedPtr<Fiber> fiber = Fiber::create(task([&] {
                for (int i = 0; i < 100; ++i) {
                    sum += t;
                    Fiber::yield();
                }
            }));
            while (fiber->isAlive())
                fiber->step();
            results[t] = sum;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ((std::vector<int>{0, 100, 200, 300}), results);
}

TEST(FiberTest, ExceptionsHandledInInterleavedFibersStayApart)
{
    std::vector<std::string> caught;
    auto body = [&](const std::string& name) {
        return [&caught, name] {
            for (int i = 0; i < 3; ++i) {
                std::string text;
                try {
                    throw debug::Exception(name + std::to_string(i), __FILE__, __LINE__);
                } catch (const debug::Exception& e) {
                    text = e.message();
                }
                Fiber::yield();
                caught.push_back(text);
                // The yield comes after the catch, and an exception the other fiber threw and
                // caught must not count as in flight here. The interleaved messages show each
                // fiber keeps its own.
                EXPECT_EQ(0, std::uncaught_exceptions());
            }
        };
    };
    base::SharedPtr<Fiber> a = Fiber::create(task(body("a")));
    base::SharedPtr<Fiber> b = Fiber::create(task(body("b")));
    while (a->isAlive() || b->isAlive()) {
        if (a->isAlive())
            a->step();
        if (b->isAlive())
            b->step();
    }
    EXPECT_EQ((std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "b2"}), caught);
}

// The libc and regex calls a connection's fiber makes fit in the default
// stack, with room to spare.
TEST(FiberTest, LibraryCallsFitInTheDefaultStack)
{
    bool resolved = false;
    std::string printed;
    bool matched = false;
    base::SharedPtr<Fiber> fiber = Fiber::create(task([&] {
        addrinfo hints;
        std::memset(&hints, 0, sizeof hints);
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        resolved = getaddrinfo("localhost", "25", &hints, &result) == 0;
        if (result)
            freeaddrinfo(result);
        char text[5000];
        // 1e300 with %f alone prints 301 integer digits. The buffer is sized for wide output.
        std::snprintf(text, sizeof text, "%f %Lf %s %d", 1e300, 1e4000L, "x", 42);
        printed = text;
        // Backtracking over 2000 characters with a repeated group and a lookbehind.
        base::Regex regex("^(?:(a|b)+c)*(?<=c)x\\s+(\\w+)$");
        matched = regex.match(std::string(2000, 'a') + "cx  word");
    }));
    fiber->step();
    EXPECT_FALSE(fiber->isAlive());
    EXPECT_TRUE(resolved);
    EXPECT_TRUE(matched);
    // The text must begin with the exact decimal of the double nearest 1e300, so the conversion
    // completed on the fiber's stack.
    EXPECT_EQ(0u, printed.find("1000000000000000052504760255204420248704468581108159154915854115"));
    // Under half the default stack leaves room to spare. The value is also written to the test
    // report.
    EXPECT_LT(fiber->maxStackUsed(), Fiber::DEFAULT_STACK_SIZE / 2) << fiber->maxStackUsed();
    RecordProperty("maxStackUsed", static_cast<int>(fiber->maxStackUsed()));
}

// Each level holds a 1 KiB volatile frame, so depth 1000 needs about 1 MB, far beyond a 16384-byte
// stack. The write after the recursive call keeps the frame alive across it.
void recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth > 0)
        recurse(depth - 1);
    frame[1] = frame[0];
}

TEST(FiberDeathTest, StackOverflowFaultsOnTheGuardPage)
{
    // SIGSEGV, or the address sanitizer's report of the overflow.
    EXPECT_DEATH(
        {
            base::SharedPtr<Fiber> fiber = Fiber::create(task([] { recurse(1000); }), 16384);
            fiber->step();
            std::exit(0);
        },
        "");
}

// In the death-test child, the first 16384-byte fiber ends and its stack goes to the spares. The
// overflow on the reused stack must still end the process, and std::exit(0) would count as a
// failed death test.
TEST(FiberDeathTest, StackTakenAgainFromTheThreadsSparesKeepsItsGuardPage)
{
    EXPECT_DEATH(
        {
            // The second fiber runs on the stack the first one left.
            Fiber::create(task([] {}), 16384)->step();
            base::SharedPtr<Fiber> fiber = Fiber::create(task([] { recurse(1000); }), 16384);
            fiber->step();
            std::exit(0);
        },
        "");
}

} // namespace
} // namespace scheduler
} // namespace tamrix
