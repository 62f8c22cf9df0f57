// The dynamic data holder: the first snapshot, rebuilds by revision, the
// interval it takes from the downloaded variables, what a failed fetch
// still brings in, and one update per process at a time.
#include "EngineTestSupport.h"

#include "libengine/DynamicData.h"
#include "libengine/EngineConfig.h"
#include "libengine/MemoryDatabaseClient.h"
#include "liblinks/LinkExtractorSet.h"
#include "libqrl/RuleSet.h"
#include "libsdkbase/DynamicVariables.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace tamrix;
using namespace tamrix::engine;
using engine_test::fullAnswer;

namespace {

// Holds every fetch until it is let go.
class BlockingClient : public MemoryDatabaseClient {
public:
    // Marks a fetch as waiting and wakes waitUntilFetching, then parks until release; the lock is
    // dropped before delegating, so the real fetch runs outside this mutex.
    void fetchUpdate(const svproto::UpdateRequest& request, svproto::UpdateResponse& response) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        lock.unlock();
        MemoryDatabaseClient::fetchUpdate(request, response);
    }
    // Returns as soon as any fetch has entered fetchUpdate; because m_waiting is never reset, it
    // returns at once if that has already happened.
    void waitUntilFetching()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting; });
    }
    void release()
    {
        // m_released is never cleared, so every later fetch passes straight through.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_waiting = false;
    bool m_released = false;
};

class DynamicDataTest : public ::testing::Test {
protected:
    // Every holder made here uses the fixture's one directory, and so shares its cache file with
    // the others.
    base::UniquePtr<DynamicData> holder(DatabaseClient& database)
    {
        return base::UniquePtr<DynamicData>(
            new DynamicData(database, io::Path(dir.path()), EngineConfig().cacheKey, log::Log()));
    }

    base::test::TempDir dir;
    MemoryDatabaseClient client;
};

} // namespace

TEST_F(DynamicDataTest, RebuildsThePartsWhoseStoresMovedOn)
{
    base::UniquePtr<DynamicData> data = holder(client);
    const DynamicData::Data first = data->data();
    EXPECT_TRUE(first.rules->empty());
    EXPECT_EQ(0u, first.variables->revision());
    // Before anything is downloaded the interval is 300 seconds.
    EXPECT_EQ(300.0, data->interval().seconds());
    EXPECT_EQ(0u, first.linkExtractors->revision());

    client.setUpdateAnswer(fullAnswer(4, 2, 0, -10));
    EXPECT_TRUE(data->update(false, base::Timestamp(1000)));
    const DynamicData::Data second = data->data();
    EXPECT_EQ(2u, second.rules->size());
    EXPECT_EQ(2u, second.variables->revision());
    // A negative interval is 0: every call goes to the updater.
    EXPECT_EQ(0.0, data->interval().seconds());
    // The variables moving from 0 to 2 rebuild the extractors, although the link-pattern revision
    // stays 0.
    EXPECT_NE(first.linkExtractors.get(), second.linkExtractors.get());
    // The old snapshot is untouched.
    EXPECT_TRUE(first.rules->empty());

    // Nothing newer: nothing replaced.
    EXPECT_FALSE(data->update(false, base::Timestamp(1001)));
    // Two requests: with interval 0 the call at 1001 still fetched, and only found nothing newer.
    EXPECT_EQ(2u, client.updateRequests().size());

    // Only the link patterns moved on: only the extractors are rebuilt.
    client.setUpdateAnswer(fullAnswer(4, 2, 7, -10));
    EXPECT_TRUE(data->update(false, base::Timestamp(1002)));
    const DynamicData::Data third = data->data();
    // The same pointers show that unchanged parts are reused rather than rebuilt.
    EXPECT_EQ(second.rules.get(), third.rules.get());
    EXPECT_EQ(second.variables.get(), third.variables.get());
    EXPECT_EQ(7u, third.linkExtractors->revision());

    // Only the variables moved on: the container and the extractors.
    client.setUpdateAnswer(fullAnswer(4, 3, 7, 600));
    // A forced update at 1003 brings the variables to revision 3 and the interval to 600.
    EXPECT_TRUE(data->update(true, base::Timestamp(1003)));
    const DynamicData::Data fourth = data->data();
    EXPECT_EQ(third.rules.get(), fourth.rules.get());
    EXPECT_NE(third.variables.get(), fourth.variables.get());
    EXPECT_NE(third.linkExtractors.get(), fourth.linkExtractors.get());
    EXPECT_EQ(600.0, data->interval().seconds());
    // 1500 - 1003 = 497 seconds is under the 600-second interval, so no request goes out and the
    // count stays 4.
    EXPECT_FALSE(data->update(false, base::Timestamp(1500)));
    EXPECT_EQ(4u, client.updateRequests().size());
    // Passing true fetches regardless of the interval, so the count reaches 5, but nothing is
    // newer and the result is false.
    EXPECT_FALSE(data->update(true, base::Timestamp(1500)));
    EXPECT_EQ(5u, client.updateRequests().size());
}

TEST_F(DynamicDataTest, FailedFetchStillBringsInTheCacheFile)
{
    client.setUpdateAnswer(fullAnswer(4, 2, 0));
    // A temporary holder over the working client leaves a cache file in the fixture directory.
    holder(client)->update(true, base::Timestamp(1000));

    MemoryDatabaseClient down;
    down.setFailure("database down");
    base::UniquePtr<DynamicData> data = holder(down);
    // The fetch fails and throws, yet the holder has taken in the cache file left by the earlier
    // holder.
    EXPECT_THROW(data->update(false, base::Timestamp(5000)), debug::Exception);
    EXPECT_EQ(2u, data->data().rules->size());
    EXPECT_EQ(2u, data->data().variables->revision());
}

TEST_F(DynamicDataTest, ReplacedRulesStayUntilTheStoreMovesOn)
{
    base::UniquePtr<DynamicData> data = holder(client);
    client.setUpdateAnswer(fullAnswer(4, 2, 0));
    data->update(true, base::Timestamp(1000));
    const base::SharedPtr<qrl::RuleSet> mine = base::make_shared<qrl::RuleSet>(9);
    // From here the holder serves this set in place of the downloaded one.
    data->replaceRules(mine);
    client.setUpdateAnswer(fullAnswer(5, 2, 0));
    data->update(true, base::Timestamp(1001));
    // The store moved from 4 to 5, which is not past the 9 the replacement was made with, so the
    // replacement stays.
    EXPECT_EQ(mine.get(), data->data().rules.get());
    client.setUpdateAnswer(fullAnswer(10, 2, 0));
    data->update(true, base::Timestamp(1002));
    // At 10 the store is past 9, so the downloaded set takes over again.
    EXPECT_EQ(10u, data->data().rules->revision());
}

TEST_F(DynamicDataTest, OneUpdatePerProcessAtATime)
{
    base::test::TempDir otherDir;
    BlockingClient blocking;
    base::UniquePtr<DynamicData> first = holder(blocking);
    // The second holder has its own directory and client, so nothing but a lock shared within the
    // process can hold it back.
    base::UniquePtr<DynamicData> second(
        new DynamicData(client, io::Path(otherDir.path()), EngineConfig().cacheKey, log::Log()));
    blocking.setUpdateAnswer(fullAnswer(4, 2, 0));
    bool firstResult = false;
    std::thread running([&] { firstResult = first->update(true, base::Timestamp(1000)); });
    // Waits until the first update is inside its fetch, so the second attempt is sure to overlap
    // it.
    blocking.waitUntilFetching();
    // While the first update is running, the second returns false without sending any request.
    EXPECT_FALSE(second->update(true, base::Timestamp(1000)));
    EXPECT_TRUE(client.updateRequests().empty());
    blocking.release();
    running.join();
    EXPECT_TRUE(firstResult);
    client.setUpdateAnswer(fullAnswer(4, 2, 0));
    // Once the first update has finished, the second one runs and fetches normally.
    EXPECT_TRUE(second->update(true, base::Timestamp(1000)));
}

TEST_F(DynamicDataTest, CacheFileIsInUseWhileAnotherHolderUpdates)
{
    base::test::TempDir cachedDir;
    client.setUpdateAnswer(fullAnswer(4, 2, 0));
    // A temporary holder leaves a cache file with rules revision 4 and variables revision 2 in
    // cachedDir.
    DynamicData(client, io::Path(cachedDir.path()), EngineConfig().cacheKey, log::Log())
        .update(true, base::Timestamp(1000));

    BlockingClient blocking;
    base::UniquePtr<DynamicData> first = holder(blocking);
    blocking.setUpdateAnswer(fullAnswer(4, 2, 0));
    std::thread running([&] { first->update(true, base::Timestamp(1000)); });
    blocking.waitUntilFetching();
    // Built while the other holder's update is still held inside its fetch.
    DynamicData second(client, io::Path(cachedDir.path()), EngineConfig().cacheKey, log::Log());
    // The update is refused because another one is running, yet the checks after join show this
    // holder already serving the cache file's two rules and variables revision 2.
    EXPECT_FALSE(second.update(false, base::Timestamp(1000)));
    blocking.release();
    running.join();
    EXPECT_EQ(2u, second.data().rules->size());
    EXPECT_EQ(2u, second.data().variables->revision());
}
