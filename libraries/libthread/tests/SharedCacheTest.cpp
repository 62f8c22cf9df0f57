#include "libthread/SharedCache.h"

#include "libbase/Timestamp.h"
#include "libthread/Thread.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;

namespace {

typedef thread::SharedCache<std::string, int> Cache;

} // namespace

// Times are seconds after a base taken once the cache exists, so the sweep
// that construction scheduled is already due.
TEST(SharedCacheTest, EntriesLiveUntilTheFirstSweepAfterTheirExpiry)
{
    Cache cache(60.0);
    const base::Timestamp t0 = base::Timestamp::now();
    auto at = [&](double s) { return t0 + base::Timeout(s); };
    int value = 0;

    EXPECT_TRUE(cache.set("a", 1, at(0)));
    EXPECT_TRUE(cache.get("a", value, at(58))); // sweeps; next one after 64
    EXPECT_EQ(value, 1);
    value = 0;
    EXPECT_TRUE(cache.get("a", value, at(62))) << "expired, but no sweep yet";
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(cache.get("a", value, at(64))) << "a sweep needs more than a tenth of the lifetime";
    EXPECT_FALSE(cache.get("a", value, at(64.5)));
    EXPECT_EQ(cache.size(), 0u);

    // An expiry equal to the sweep's time stays.
    EXPECT_TRUE(cache.set("b", 2, at(10)));
    cache.cleanup(at(70));
    EXPECT_EQ(cache.size(), 1u);
    cache.cleanup(at(76.5));
    EXPECT_EQ(cache.size(), 0u);
}

TEST(SharedCacheTest, SetKeepsAPresentEntry)
{
    Cache cache(60.0);
    const base::Timestamp t0 = base::Timestamp::now();
    int value = 0;
    EXPECT_TRUE(cache.set("a", 1, t0));
    EXPECT_FALSE(cache.set("a", 2, t0 + base::Timeout(30)));
    EXPECT_TRUE(cache.get("a", value, t0 + base::Timeout(30)));
    EXPECT_EQ(value, 1);
    // The expiry was not moved by the refused set either.
    cache.cleanup(t0 + base::Timeout(61));
    EXPECT_FALSE(cache.get("a", value, t0 + base::Timeout(61)));
    EXPECT_FALSE(cache.get("missing", value, t0));
}

TEST(SharedCacheTest, RenewOnHitRestartsTheLifetime)
{
    Cache cache(10.0, true);
    const base::Timestamp t0 = base::Timestamp::now();
    int value = 0;
    cache.set("a", 1, t0);
    EXPECT_TRUE(cache.get("a", value, t0 + base::Timeout(9)));
    EXPECT_TRUE(cache.get("a", value, t0 + base::Timeout(18)));
    EXPECT_FALSE(cache.get("a", value, t0 + base::Timeout(29.5)));
}

// On the real clock: no answer is lost before its lifetime, none is served
// past 1.1 times it, whatever the scheduling delays.
TEST(SharedCacheTest, AnswersLiveBetweenOnceAndOnePointOneTimesTheirLifetime)
{
    const double lifetime = 0.2;
    Cache cache(lifetime);
    const base::Timestamp stored = base::Timestamp::now();
    cache.set("a", 1, stored);
    for (;;) {
        const base::Timestamp now = base::Timestamp::now();
        int value = 0;
        const double age = now - stored;
        if (!cache.get("a", value, now)) {
            EXPECT_GE(age, lifetime);
            break;
        }
        EXPECT_LE(age, lifetime * 1.1 + 1e-9);
        ASSERT_LT(age, 5.0);
        thread::Thread::sleep(0.003);
    }
}
