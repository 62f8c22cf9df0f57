/*
 * Tests time-stamped containers driven by update. Each update sets the current time and expires
 * entries that are more than the time-out older than it. An insert is stamped with the last
 * update's time. The map keeps an existing entry and its stamp, while the set restamps the key.
 */
#include "libbase/TimeoutMap.h"
#include "libbase/TimeoutSet.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;

TEST(TimeoutMapTest, EntriesAreStampedWithTheCurrentTimeAndKeptOnReinsert)
{
    base::TimeoutMap<int, std::string> map(5.0);
    const base::Timestamp t0(1000.0);
    map.update(t0);
    // Like std::map, insert returns the position and whether a new entry was made.
    EXPECT_TRUE(map.insert(std::make_pair(1, std::string("refused"))).second);

    map.update(t0 + base::Timeout(3.0));
    // Stamped with the time of the last update, not of the call.
    EXPECT_TRUE(map.insert(std::make_pair(2, std::string("timed out"))).second);
    // Each mapped value is a pair of its stamp and the stored value.
    EXPECT_EQ(map.find(2)->second.first, t0 + base::Timeout(3.0));
    auto again = map.insert(std::make_pair(1, std::string("reset")));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->second.second, "refused");
    // Reinserting key 1 neither replaces the value nor refreshes the stamp.
    EXPECT_EQ(again.first->second.first, t0);

    map.update(t0 + base::Timeout(5.0)); // exactly one time-out old: stays
    EXPECT_EQ(map.size(), 2u);
    // Key 1, stamped t0, is now 5.5 s old and goes. Key 2, stamped t0 + 3, is 2.5 s old and stays
    // until t0 + 8.5, when its age is 5.5.
    map.update(t0 + base::Timeout(5.5));
    EXPECT_TRUE(map.find(1) == map.end());
    EXPECT_FALSE(map.find(2) == map.end());
    map.update(t0 + base::Timeout(8.5));
    EXPECT_TRUE(map.empty());
}

TEST(TimeoutMapTest, SetInsertRefreshesTheStamp)
{
    base::TimeoutSet<std::string> set(5.0);
    const base::Timestamp t0(1000.0);
    set.update(t0);
    set.insert("a");
    set.insert("b");
    set.update(t0 + base::Timeout(4.0));
    // The second insert of "a" restamps it to t0 + 4. At t0 + 6 "a" is 2 s old, while "b" is 6 s
    // old and expires.
    set.insert("a");
    set.update(t0 + base::Timeout(6.0));
    EXPECT_TRUE(set.contains("a"));
    EXPECT_FALSE(set.contains("b"));
    // At t0 + 9.5 "a" is 5.5 s old, past the 5 s time-out.
    set.update(t0 + base::Timeout(9.5));
    EXPECT_TRUE(set.empty());
}
