// The two adapters of the host's functions on their own: the log sink and
// the memory manager pass the host's context and every value unchanged.
#include "libsdk/CallbackLogger.h"
#include "libsdk/CallbackMemoryManager.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sdk;

namespace {

struct MemoryCalls {
    std::vector<std::string> calls;
    char block[16];
};

void* hostMalloc(void* context, std::size_t size)
{
    auto* calls = static_cast<MemoryCalls*>(context);
    calls->calls.push_back("malloc " + std::to_string(size));
    return size == 0 || size > sizeof calls->block ? nullptr : calls->block;
}

void* hostRealloc(void* context, void* block, std::size_t size)
{
    auto* calls = static_cast<MemoryCalls*>(context);
    calls->calls.push_back(std::string("realloc ") + (block == calls->block ? "block " : "other ") +
                           std::to_string(size));
    return block;
}

void hostFree(void* context, void* block)
{
    auto* calls = static_cast<MemoryCalls*>(context);
    calls->calls.push_back(std::string("free ") + (block == calls->block ? "block" : "other"));
}

std::vector<std::pair<SvLogLevel, std::string>> g_logged;

void hostLog(void* context, SvLogLevel level, const char* text)
{
    g_logged.emplace_back(level, std::string(static_cast<const char*>(context)) + ":" + text);
}

} // namespace

TEST(SdkCallbackMemoryManagerTest, PassesEverythingThrough)
{
    MemoryCalls calls;
    CallbackMemoryManager manager({&hostMalloc, &hostRealloc, &hostFree}, &calls);
    EXPECT_EQ(calls.block, manager.allocate(16));
    // A size of 0 goes to the host as it is, and so does its null answer.
    EXPECT_EQ(nullptr, manager.allocate(0));
    EXPECT_EQ(calls.block, manager.reallocate(calls.block, 0));
    manager.release(calls.block);
    EXPECT_EQ((std::vector<std::string>{"malloc 16", "malloc 0", "realloc block 0", "free block"}), calls.calls);
    // The allocation operator makes the host's null an allocation failure.
    struct Large {
        char bytes[64];
    };
    EXPECT_THROW(new (manager) Large, std::bad_alloc);
}

TEST(SdkCallbackLoggerTest, HandsLevelsAndContextToTheHost)
{
    g_logged.clear();
    char context[] = "ctx";
    CallbackLogger logger(&hostLog, context);
    logger.check();
    logger.write(log::levels::WARNING, "three");
    logger.write(log::levels::EMERGENCY, "seven");
    EXPECT_EQ((std::vector<std::pair<SvLogLevel, std::string>>{{SV_LOG_WARNING, "ctx:three"},
                                                                 {SV_LOG_EMERGENCY, "ctx:seven"}}),
              g_logged);

    CallbackLogger silent;
    silent.write(log::levels::ERROR, "nothing");
    EXPECT_EQ(2u, g_logged.size());
    try {
        silent.check();
        FAIL() << "no exception";
    } catch (const debug::Exception& e) {
        EXPECT_EQ("callback unset", e.message());
    }
}
