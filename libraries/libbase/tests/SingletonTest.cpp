/*
 * Checks that base::Singleton builds one instance on first use, even when eight threads ask at
 * once. The Registry constructor bumps a counter and sleeps 20 ms so that the first calls overlap.
 * The test expects a single construction and the same address on every thread. The count starts at
 * 0 only because nothing in the process calls instance() earlier.
 */
#include "libbase/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace tamrix;

namespace {

std::atomic<int> constructions{0};

// Slow to build, so that concurrent first calls overlap.
class Registry : public base::Singleton<Registry> {
public:
    Registry()
    {
        ++constructions;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int value = 42;
};

} // namespace

TEST(SingletonTest, OneInstanceBuiltOnFirstUseEvenUnderConcurrentCalls)
{
    EXPECT_EQ(constructions.load(), 0);
    std::vector<Registry*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &Registry::instance(); });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(constructions.load(), 1);
    for (Registry* registry : seen)
        EXPECT_EQ(registry, &Registry::instance());
    EXPECT_EQ(Registry::instance().value, 42);
}
