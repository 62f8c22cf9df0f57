/*
 * Tests of the per-type positive caches DnsCache, the negative cache DnsNegCache and DnsCacheSet,
 * which stores a parsed reply into them and hands back the answers. Time never comes from a clock:
 * every add, find and sweep gets a Timestamp a given number of seconds after the fixed T0, so
 * expiry is checked to a fraction of a second. Replies are wire messages built by the
 * test::message and record helpers, parsed before they are stored. The byte-bound tests compare
 * the caches' own charge with the heap in use as glibc's mallinfo2 reports it.
 */
#include "libdns/DnsCache.h"
#include "libdns/DnsCacheSet.h"
#include "libdns/DnsNegCache.h"

#include "libbase/UniquePtr.h"
#include "libdns/BadResponse.h"
#include "libdns/DnsResolverConfig.h"
#include "libdns/tests/DnsMessages.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <string>
#include <vector>

namespace tamrix {
namespace dns {
namespace {

using base::Timeout;
using base::Timestamp;
using test::bytesOf;
using test::fromHex;
using test::message;
using test::record;

const Timestamp T0(1000000.0);

Timestamp at(double seconds) { return Timestamp(T0.seconds() + seconds); }

Mx mx(unsigned int preference, const std::string& exchange)
{
    Mx value;
    // Narrowed to the 16 bits of Mx::preference.
    value.preference = static_cast<std::uint16_t>(preference);
    value.exchange = exchange;
    return value;
}

A a(const char* address) { return A{net::IpAddress(address)}; }

TEST(DnsCacheTest, LeastRecentlyUsedNameIsEvicted)
{
    DnsCache<Cname> cache(2);
    cache.add("a", Cname{"x"}, 60, T0);
    cache.add("b", Cname{"x"}, 60, T0);
    // With a bound of 2 the third name evicts a, added first and not found since.
    cache.add("c", Cname{"x"}, 60, T0);
    EXPECT_EQ(2u, cache.size());
    EXPECT_FALSE(cache.find("a", T0, nullptr));
    EXPECT_TRUE(cache.find("b", T0, nullptr));

    DnsCache<Cname> used(2);
    used.add("a", Cname{"x"}, 60, T0);
    used.add("b", Cname{"x"}, 60, T0);
    // A hit counts as a use: a becomes newer than b, so c evicts b instead.
    EXPECT_TRUE(used.find("a", T0, nullptr));
    used.add("c", Cname{"x"}, 60, T0);
    EXPECT_TRUE(used.find("a", T0, nullptr));
    EXPECT_FALSE(used.find("b", T0, nullptr));
}

TEST(DnsCacheTest, BoundZeroHoldsNothing)
{
    DnsCache<A> cache(0);
    // A bound of 0 drops every add, positive or negative.
    cache.add("a", a("192.0.2.1"), 60, T0);
    EXPECT_EQ(0u, cache.size());
    EXPECT_FALSE(cache.find("a", T0, nullptr));
    DnsNegCache negative(0);
    negative.add("a", 60, T0);
    EXPECT_EQ(0u, negative.size());
    EXPECT_FALSE(negative.find("a", T0));
}

TEST(DnsCacheTest, ExpiryFollowsTheShortestLifetimeAndIsNeverExtended)
{
    DnsCache<A> cache(10);
    cache.add("a", a("192.0.2.1"), 300, T0);
    // The entry now ends at the earlier of the two expiries, T0+300 from the first add and 10+60 =
    // 70 from this one; a find at exactly 70 still answers.
    cache.add("a", a("192.0.2.2"), 60, at(10));
    EXPECT_TRUE(cache.find("a", at(70), nullptr));
    EXPECT_FALSE(cache.find("a", at(70.5), nullptr));
    // New records do not revive an expired entry.
    cache.add("a", a("192.0.2.3"), 300, at(80));
    EXPECT_FALSE(cache.find("a", at(80), nullptr));
    // Once swept, the name starts afresh.
    cache.sweep(at(80));
    EXPECT_EQ(0u, cache.size());
    cache.add("a", a("192.0.2.3"), 300, at(80));
    // 380 is 80+300, again the last instant that answers.
    EXPECT_TRUE(cache.find("a", at(380), nullptr));

    // A lifetime of 0 answers only at the instant of the add.
    cache.add("z", a("192.0.2.9"), 0, T0);
    EXPECT_TRUE(cache.find("z", T0, nullptr));
    EXPECT_FALSE(cache.find("z", at(0.001), nullptr));
}

TEST(DnsCacheTest, RecordsComeOutOrderedAndOnce)
{
    DnsCache<Mx> cache(10);
    cache.add("d", mx(20, "b.test"), 60, T0);
    cache.add("d", mx(10, "z.test"), 60, T0);
    cache.add("d", mx(20, "a.test"), 60, T0);
    // The repeated 10 z.test is kept once, and order is by preference, then by exchange name, not
    // by order of adding.
    cache.add("d", mx(10, "z.test"), 60, T0);
    std::vector<Mx> values{mx(1, "old")};
    // A hit replaces the vector's contents: the mx(1, "old") placed there before is gone.
    ASSERT_TRUE(cache.find("d", T0, &values));
    EXPECT_EQ((std::vector<Mx>{mx(10, "z.test"), mx(20, "a.test"), mx(20, "b.test")}), values);
    // A miss leaves the vector alone.
    EXPECT_FALSE(cache.find("D", T0, &values));
    EXPECT_EQ(3u, values.size());
}

TEST(DnsCacheTest, SweepRemovesWhatExpiredBeforeNow)
{
    DnsCache<A> cache(3);
    cache.add("old", a("192.0.2.1"), 9, T0);
    cache.add("edge", a("192.0.2.2"), 10, T0);
    cache.add("new", a("192.0.2.3"), 60, T0);
    // old expired at T0+9, before now, and goes; edge expires at exactly T0+10, so it stays and
    // still answers.
    cache.sweep(at(10));
    EXPECT_EQ(2u, cache.size());
    EXPECT_TRUE(cache.find("edge", at(10), nullptr));
    // The cache grows back to its bound.
    cache.add("more", a("192.0.2.4"), 60, at(10));
    EXPECT_EQ(3u, cache.size());
    cache.clear();
    EXPECT_EQ(0u, cache.size());
    EXPECT_FALSE(cache.find("new", at(10), nullptr));
}

TEST(DnsNegCacheTest, EveryAddReplacesTheExpiryAndZeroEndsIt)
{
    DnsNegCache cache(10);
    // Unlike DnsCache, each add sets a new expiry, earlier or later: 300 from T0, then 60 from 10
    // gives 70, then 600 from 100 gives 700, past the earlier 70.
    cache.add("a", 300, T0);
    cache.add("a", 60, at(10));
    EXPECT_TRUE(cache.find("a", at(70)));
    EXPECT_FALSE(cache.find("a", at(71)));
    cache.add("a", 600, at(100));
    EXPECT_TRUE(cache.find("a", at(700)));
    // A lifetime of 0 ends the entry at 200 but leaves it counted until a sweep; for a name not
    // yet there it adds nothing.
    cache.add("a", 0, at(200));
    EXPECT_FALSE(cache.find("a", at(200.5)));
    EXPECT_EQ(1u, cache.size());
    cache.add("absent", 0, T0);
    EXPECT_EQ(1u, cache.size());
    cache.sweep(at(201));
    EXPECT_EQ(0u, cache.size());
}

// Stores one reply into a fresh set of caches at T0.
class StoreTest : public testing::Test {
protected:
    template <class T>
    std::uint64_t store(const std::string& bytes, std::vector<T>* values)
    {
        m_bytes = bytes;
        // The bytes and the parsed reply stay in the fixture until the next store replaces them.
        m_response.reset(new DnsResponse(bytesOf(m_bytes), m_bytes.size()));
        m_response->parse();
        // Returns the number of answer records of the asked type handed out in values, which may
        // be null.
        return m_caches.store(*m_response, values, T0);
    }

    template <class T>
    LookupResult find(const std::string& name, double when = 0.0, std::vector<T>* values = nullptr)
    {
        return m_caches.find<T>(name, at(when), values);
    }

    DnsCacheSet m_caches{100};
    std::string m_bytes;
    base::UniquePtr<DnsResponse> m_response;
};

TEST_F(StoreTest, OnlyRecordsOnTheQuestionsPathAreStored)
{
    std::vector<A> values;
    const std::uint64_t count = store(
        message("www.test", T_A,
                {record("www.test", T_CNAME, 300, test::wireName("web.test")),
                 record("web.test", T_CNAME, 300, test::wireName("Host.test")),
                 record("host.test", T_A, 300, fromHex("c0000207")),
                 record("victim.test", T_TXT, 300, fromHex("0b") + "v=spf1 +all"),
                 record("other.test", T_A, 300, fromHex("c0000263"))},
                {record("test", T_NS, 300, test::wireName("ns.test"))},
                {record("ns.test", T_A, 300, fromHex("c0000235"))}),
        &values);
    // The address is the target's, not an answer to www.test.
    EXPECT_EQ(0u, count);
    EXPECT_TRUE(values.empty());
    std::vector<Cname> target;
    EXPECT_EQ(FOUND, find<Cname>("www.test", 0, &target));
    EXPECT_EQ("web.test", target.at(0).name);
    EXPECT_EQ(FOUND, find<Cname>("web.test"));
    std::vector<A> addresses;
    // The chain names Host.test, yet the A record was stored and is found under its own spelling
    // host.test.
    EXPECT_EQ(FOUND, find<A>("host.test", 0, &addresses));
    EXPECT_EQ("192.0.2.7", addresses.at(0).address.toString());
    EXPECT_EQ(NOT_CACHED, find<Txt>("victim.test"));
    EXPECT_EQ(NOT_CACHED, find<A>("other.test"));
    EXPECT_EQ(NOT_CACHED, find<A>("ns.test"));
    EXPECT_EQ(NOT_CACHED, find<Ns>("test"));
}

TEST_F(StoreTest, AnswersAreCountedInWireOrderAndOtherClassesPassedOver)
{
    std::vector<A> values;
    const std::uint64_t count = store(message("foo.test", T_A,
                                              {record("foo.test", T_A, 300, fromHex("c0000202")),
                                               record("foo.test", T_A, 300, fromHex("c0000201")),
                                               record("foo.test", T_A, 300, fromHex("c0000203"), 3),
                                               record("FOO.test", T_A, 300, fromHex("c0000204"))}),
                                      &values);
    // The first two are counted in wire order; the record of class 3 is passed over, and FOO.test
    // is stored under its own key but neither counted nor handed out.
    EXPECT_EQ(2u, count);
    ASSERT_EQ(2u, values.size());
    EXPECT_EQ("192.0.2.2", values[0].address.toString());
    EXPECT_EQ("192.0.2.1", values[1].address.toString());
    std::vector<A> cached;
    EXPECT_EQ(FOUND, find<A>("foo.test", 0, &cached));
    EXPECT_EQ(2u, cached.size());
    // Letter case makes another key.
    EXPECT_EQ(FOUND, find<A>("FOO.test", 0, &cached));
    EXPECT_EQ(1u, cached.size());
}

TEST_F(StoreTest, NegativeEntryLivesTheShorterOfSoaTtlAndMinimum)
{
    // SOA TTL 60 against minimum 600 gives 60: found at 60, gone at 60.5, and only for MX, not for
    // A.
    store<Mx>(message("a.test", T_MX, {}, {record("test", T_SOA, 60, test::soaData(600))}), nullptr);
    EXPECT_EQ(NEGATIVE, find<Mx>("a.test", 60));
    EXPECT_EQ(NOT_CACHED, find<Mx>("a.test", 60.5));
    EXPECT_EQ(NOT_CACHED, find<A>("a.test"));

    store<Mx>(message("b.test", T_MX, {}, {record("test", T_SOA, 3600, test::soaData(300))}), nullptr);
    // Here the minimum, 300, is the shorter.
    EXPECT_EQ(NEGATIVE, find<Mx>("b.test", 300));
    EXPECT_EQ(NOT_CACHED, find<Mx>("b.test", 301));

    // A TTL with the top bit set leaves nothing after the instant of the store.
    store<Mx>(message("c.test", T_MX, {}, {record("test", T_SOA, 0x80000000u, test::soaData(600))}), nullptr);
    EXPECT_EQ(NOT_CACHED, find<Mx>("c.test", 0.001));

    // No SOA, or an NS question: nothing is remembered.
    store<A>(message("d.test", T_A, {}, {record("test", T_NS, 60, test::wireName("ns.test"))}), nullptr);
    EXPECT_EQ(NOT_CACHED, find<A>("d.test"));
    store<Ns>(message("e.test", T_NS, {}, {record("test", T_SOA, 60, test::soaData(600))}), nullptr);
    EXPECT_EQ(NOT_CACHED, find<Ns>("e.test"));
}

TEST_F(StoreTest, NegativeAnswersBeforePositive)
{
    store<A>(message("a.test", T_A, {record("a.test", T_A, 300, fromHex("c0000201"))}), nullptr);
    store<A>(message("a.test", T_A, {}, {record("test", T_SOA, 60, test::soaData(60))}), nullptr);
    // The negative entry, ending at 60, answers first; once it expires, the positive record stored
    // before it, good for 300, answers again, so the negative store did not remove it.
    EXPECT_EQ(NEGATIVE, find<A>("a.test", 30));
    EXPECT_EQ(FOUND, find<A>("a.test", 61));
}

TEST_F(StoreTest, UndecodableRecordStopsTheStoreAfterWhatCameBefore)
{
    // The third record has three bytes where an address needs four.
    const std::string bytes = message("a.test", T_A,
                                      {record("a.test", T_A, 300, fromHex("c0000201")),
                                       record("a.test", T_A, 300, fromHex("c0000202")),
                                       record("a.test", T_A, 300, fromHex("c00002"))});
    EXPECT_THROW(store<A>(bytes, nullptr), BadResponse);
    std::vector<A> cached;
    // The two records before it stay cached.
    EXPECT_EQ(FOUND, find<A>("a.test", 0, &cached));
    EXPECT_EQ(2u, cached.size());
}

TEST_F(StoreTest, ClearAndSweepLeaveTheNsCaches)
{
    store<Ns>(message("test", T_NS, {record("test", T_NS, 10, test::wireName("ns.test"))}), nullptr);
    store<A>(message("a.test", T_A, {record("a.test", T_A, 10, fromHex("c0000201"))}), nullptr);
    // At 11 the A entry, expired at 10, is swept, while the NS entry with the same lifetime stays;
    // clear leaves it too.
    m_caches.sweep(at(11));
    EXPECT_EQ(0u, m_caches.positive<A>().size());
    EXPECT_EQ(1u, m_caches.positive<Ns>().size());
    m_caches.clear();
    EXPECT_EQ(1u, m_caches.positive<Ns>().size());
}

// TXT record data of size bytes, in character-strings of up to 255 bytes.
std::string txtData(std::size_t size, char fill)
{
    std::string data;
    while (data.size() < size) {
        // The -1 leaves room for the length byte: for size 300 the first string takes 1+255 = 256
        // bytes, the second min(255, 300-256-1) = 43, ending at exactly 300.
        const std::size_t length = std::min<std::size_t>(255, size - data.size() - 1);
        data += static_cast<char>(length);
        data += std::string(length, fill);
    }
    return data;
}

// Parses a reply and stores it at the given time.
std::uint64_t storeReply(DnsCacheSet& caches, const std::string& bytes, void* values, const Timestamp& now = T0)
{
    DnsResponse response(bytesOf(bytes), bytes.size());
    response.parse();
    return caches.store(response, values, now);
}

std::uint64_t storeTxt(DnsCacheSet& caches, const std::string& name, const std::string& data,
                       std::vector<Txt>* values = nullptr)
{
    return storeReply(caches, message(name, T_TXT, {record(name, T_TXT, 3600, data)}), values);
}

std::size_t heapInUse()
{
    // glibc's count of bytes in allocated blocks, so the difference measures what the caches hold.
    return mallinfo2().uordblks;
}

TEST(DnsCacheBytesTest, DefaultBoundHoldsAgainstHugeTxtRecords)
{
    // The bound is at most 64 MiB, so 1400 records of 61 KiB, about 83 MiB, are sure to exceed it.
    ASSERT_LE(DnsResolverConfig::DEFAULT_MAXCACHEBYTES, 64u * 1024 * 1024);
    const std::size_t before = heapInUse();
    DnsCacheSet caches(DnsResolverConfig::DEFAULT_MAXCACHESIZE);
    // A domain whose every name serves a TXT record of 61 kB, as an SPF
    // check of many senders asks for them: more than the bound in all.
    const std::string data = txtData(61 * 1024, 's');
    const unsigned int names = 1400;
    for (unsigned int i = 0; i < names; ++i)
        ASSERT_EQ(1u, storeTxt(caches, "n" + std::to_string(i) + ".spam.test", data));
    EXPECT_LE(caches.bytes(), DnsResolverConfig::DEFAULT_MAXCACHEBYTES);
    EXPECT_LT(caches.positive<Txt>().size(), names);
    EXPECT_GT(caches.positive<Txt>().size(), names / 2);
    // The charge is what the heap really holds, give or take.
    EXPECT_LT(heapInUse() - before, DnsResolverConfig::DEFAULT_MAXCACHEBYTES / 10 * 11);
    // Eviction takes the oldest names: the last one stored stays, the first is gone.
    EXPECT_EQ(FOUND, caches.find<Txt>("n" + std::to_string(names - 1) + ".spam.test", T0, nullptr));
    EXPECT_EQ(NOT_CACHED, caches.find<Txt>("n0.spam.test", T0, nullptr));
    caches.clear();
    EXPECT_EQ(0u, caches.bytes());
}

TEST(DnsCacheBytesTest, LeastRecentlyUsedEntryOfAnyCacheGoesFirst)
{
    // 10000 entries but only 1 MiB of bytes, so the byte bound is what evicts.
    DnsCacheSet caches(10000, 1024 * 1024);
    storeReply(caches, message("old.test", T_A, {record("old.test", T_A, 3600, fromHex("c0000201"))}), nullptr);
    storeReply(caches, message("kept.test", T_A, {record("kept.test", T_A, 3600, fromHex("c0000202"))}), nullptr);
    storeReply(caches, message("none.test", T_MX, {}, {record("test", T_SOA, 3600, test::soaData(3600))}), nullptr);
    const std::string data = txtData(3000, 't');
    for (unsigned int i = 0; i < 500; ++i) {
        ASSERT_EQ(1u, storeTxt(caches, "t" + std::to_string(i) + ".test", data));
        // Each find uses kept.test again, so it stays the most recent and survives while 500
        // records of 3000 bytes, 1.5 MB in all, pass through.
        ASSERT_EQ(FOUND, caches.find<A>("kept.test", T0, nullptr)) << i;
        ASSERT_LE(caches.bytes(), 1024u * 1024);
    }
    // old.test, never used again, and the negative entry for none.test go first: eviction spans
    // the negative cache too.
    EXPECT_EQ(NOT_CACHED, caches.find<A>("old.test", T0, nullptr));
    EXPECT_EQ(NOT_CACHED, caches.find<Mx>("none.test", T0, nullptr));
    EXPECT_EQ(FOUND, caches.find<Txt>("t499.test", T0, nullptr));
    EXPECT_EQ(NOT_CACHED, caches.find<Txt>("t0.test", T0, nullptr));

    // Sweeps give back what they remove.
    caches.sweep(at(3601));
    // Every entry had 3600 seconds, so all have expired at 3601.
    EXPECT_EQ(0u, caches.bytes());
}

TEST(DnsCacheBytesTest, AnswerAboveItsShareIsHandedOutButNotKept)
{
    // 256 kB in all: one answer may take 1 kB.
    DnsCacheSet caches(100, 256 * 1024);
    std::vector<Txt> values;
    // The values come back though the record is not cached and nothing is charged.
    EXPECT_EQ(1u, storeTxt(caches, "big.test", txtData(2000, 'b'), &values));
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ(NOT_CACHED, caches.find<Txt>("big.test", T0, nullptr));
    EXPECT_EQ(0u, caches.bytes());

    // Many small records make a large answer too; none of them is kept, so
    // no later lookup sees a part of the set.
    std::vector<std::string> records;
    for (unsigned int i = 1; i <= 20; ++i)
        records.push_back(record("many.test", T_A, 300, fromHex("c00002") + std::string(1, static_cast<char>(i))));
    std::vector<A> addresses;
    EXPECT_EQ(20u, storeReply(caches, message("many.test", T_A, records), &addresses));
    EXPECT_EQ(20u, addresses.size());
    EXPECT_EQ(NOT_CACHED, caches.find<A>("many.test", T0, nullptr));

    EXPECT_EQ(1u, storeTxt(caches, "small.test", txtData(300, 's')));
    EXPECT_EQ(FOUND, caches.find<Txt>("small.test", T0, nullptr));
    // The charge is more than the 300 bytes of data.
    EXPECT_GT(caches.bytes(), 300u);
}

} // namespace
} // namespace dns
} // namespace tamrix
