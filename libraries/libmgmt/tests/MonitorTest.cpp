/*
 * Tests for Monitor, a per-instance store whose values are keyed by Variable objects that carry a
 * name, a description and a default. get() shows the default until set() stores a value. locked()
 * returns a shared handle that holds the variable's lock until the last copy of the handle is
 * gone, and read() gives access for reading. Map announces new and erased keys to its
 * MapListeners, and a listener added late is first told about the keys already present. The last
 * two tests run many threads at once to check that first uses, lookups and lock handles work
 * together.
 */
#include "libmgmt/Counter.h"
#include "libmgmt/Map.h"
#include "libmgmt/MapListener.h"
#include "libmgmt/Monitor.h"
#include "libmgmt/Variable.h"

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libthread/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace mgmt {
namespace {

using Table = Map<std::string, int>;

// File-scope variables act as keys only; each Monitor holds values of its own for them.
const Variable<int> VAR_NUMBER("number", "a number", 5);
const Variable<Table> VAR_TABLE("table", "a table", Table());
const Variable<Counter> VAR_EVENTS("events", "counted events", Counter(1.0, 60.0));

// Records the keys it is told about, as "+key" and "-key".
class RecordingListener : public MapListener<std::string> {
public:
    void onInsert(const std::string& key) override { add("+" + key); }
    void onErase(const std::string& key) override { add("-" + key); }

    // Returns a copy taken under the lock, so the caller can look at it without holding the mutex.
    std::vector<std::string> events() const
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        return m_events;
    }

private:
    void add(const std::string& event)
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        m_events.push_back(event);
    }

    // Mutable so that the const events() can lock it.
    mutable thread::Mutex m_mutex;
    std::vector<std::string> m_events; // guarded by m_mutex
};

using Events = std::vector<std::string>;

TEST(MonitorTest, GetShowsTheDefaultUntilSetStoresAValue)
{
    Monitor monitor;
    EXPECT_EQ(5, monitor.get(VAR_NUMBER));
    // set() returns a reference to a stored value that starts as a copy of the default; a later
    // set() returns the same object.
    int& value = monitor.set(VAR_NUMBER);
    EXPECT_EQ(5, value);
    value = 8;
    EXPECT_EQ(8, monitor.get(VAR_NUMBER));
    EXPECT_EQ(&value, &monitor.set(VAR_NUMBER));
    // Writing through the reference leaves the variable's default untouched.
    EXPECT_EQ(5, VAR_NUMBER.defaultValue);
    EXPECT_EQ("number", VAR_NUMBER.info.name);
    EXPECT_EQ("a number", VAR_NUMBER.info.description);
    // Another monitor has values of its own.
    Monitor other;
    EXPECT_EQ(5, other.get(VAR_NUMBER));
}

TEST(MapTest, NewKeysAreAnnouncedOnceAndErasedKeysOnce)
{
    Table table;
    base::SharedPtr<RecordingListener> listener = base::make_shared<RecordingListener>();
    table.addListener(listener);
    table["b"] = 1;
    table["b"] += 1;
    table["a"];
    EXPECT_TRUE(table.erase("b"));
    // Erasing an absent key returns false and sends no event.
    EXPECT_FALSE(table.erase("b"));
    EXPECT_EQ((Events{"+b", "+a", "-b"}), listener->events());
    EXPECT_EQ(1u, table.entries().size());
    EXPECT_EQ(0, table.entries().at("a"));
}

TEST(MapTest, LateListenerLearnsPresentKeysInOrderFirst)
{
    Table table;
    table["m"];
    table["c"];
    table["x"];
    base::SharedPtr<RecordingListener> listener = base::make_shared<RecordingListener>();
    // The late listener is first told about "c", "m" and "x" in key order, whatever order they
    // were inserted in. Adding the same listener again does not replay them.
    table.addListener(listener);
    table.addListener(listener); // no second round
    table["d"];
    EXPECT_EQ((Events{"+c", "+m", "+x", "+d"}), listener->events());
    // After removal the listener hears nothing, so the count stays at 4.
    table.removeListener(listener);
    table["e"];
    table.erase("c");
    EXPECT_EQ(4u, listener->events().size());
}

TEST(MapTest, CopiesTakeEntriesButNoListeners)
{
    Table table;
    base::SharedPtr<RecordingListener> listener = base::make_shared<RecordingListener>();
    table.addListener(listener);
    table["a"] = 3;
    // The copy takes the entries but not the listener, so the "b" added to the copy is never
    // reported.
    Table copy(table);
    copy["b"];
    EXPECT_EQ(3, copy.entries().at("a"));
    EXPECT_EQ((Events{"+a"}), listener->events());

    // Assignment replaces the entries, keeps the listeners, tells nobody.
    Table other;
    other["z"] = 9;
    table = other;
    EXPECT_EQ(1u, table.entries().count("z"));
    EXPECT_EQ(0u, table.entries().count("a"));
    EXPECT_EQ((Events{"+a"}), listener->events());
    table["y"];
    EXPECT_EQ((Events{"+a", "+y"}), listener->events());
}

TEST(MonitorTest, DefaultsAreCopiedAndLiveOnAsValues)
{
    Monitor monitor;
    {
        // The block ends the handle's lifetime, which releases the lock before read() is called.
        base::SharedPtr<Counter> events = monitor.locked(VAR_EVENTS);
        events->increment(3);
    }
    EXPECT_EQ(3u, monitor.read(VAR_EVENTS)->value().first);
    // The stored counter is a copy of the default, so the default still reads zero.
    EXPECT_EQ(0u, VAR_EVENTS.defaultValue.value().first);
}

TEST(MonitorTest, HandleKeepsTheVariableLockedUntilTheLastCopyIsGone)
{
    Monitor monitor;
    // Both copies share one lock; the second thread must wait until both are gone.
    base::SharedPtr<Table> handle = monitor.locked(VAR_TABLE);
    base::SharedPtr<Table> copy = handle;
    std::atomic<bool> entered(false);
    std::thread second([&] {
        base::SharedPtr<Table> mine = monitor.locked(VAR_TABLE);
        entered = true;
        (*mine)["second"];
    });
    // Other variables stay free meanwhile.
    monitor.locked(VAR_NUMBER);
    handle = base::SharedPtr<Table>();
    // Timing check: this gives the second thread time to get in if dropping one of the two copies
    // had wrongly released the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    (*copy)["first"];
    copy = base::SharedPtr<Table>();
    second.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(2u, monitor.read(VAR_TABLE)->entries().size());
    // Once no handle is alive, the monitor's lock table is empty again.
    EXPECT_EQ(0u, monitor.mutex.size());
}

// Many variables used for the first time from many threads at once, and
// readers of the store and of the values beside them. Clean under
// ThreadSanitizer.
Variable<int> VAR_SLOTS[8] = {{"s0", "", 0}, {"s1", "", 0}, {"s2", "", 0}, {"s3", "", 0},
                              {"s4", "", 0}, {"s5", "", 0}, {"s6", "", 0}, {"s7", "", 0}};

// Writers update eight int slots, the shared table and the event counter. Readers keep reading
// every slot, sum the table and attach and detach a listener, all while the writes go on.
TEST(MonitorTest, ConcurrentWritersAndReaders)
{
    Monitor monitor;
    const int writers = 4, rounds = 400;
    std::atomic<bool> done(false);
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int round = 0; round < rounds; ++round) {
                // (w + round) % 8 rotates the slots, so first uses of a slot can come from several
                // threads at once.
                const Variable<int>& slot = VAR_SLOTS[(w + round) % 8];
                *monitor.locked(slot) += 1;
                {
                    base::SharedPtr<Table> table = monitor.locked(VAR_TABLE);
                    const std::string key = "k" + std::to_string((w * 7 + round) % 13);
                    // Every fifth round erases a key, so listeners get erase events mixed in with
                    // inserts.
                    if (round % 5 == 4)
                        table->erase(key);
                    else
                        (*table)[key] += 1;
                }
                monitor.locked(VAR_EVENTS)->increment(1);
            }
        });
    std::vector<base::SharedPtr<RecordingListener>> listeners;
    for (int r = 0; r < 2; ++r) {
        listeners.push_back(base::make_shared<RecordingListener>());
        base::SharedPtr<RecordingListener> listener = listeners.back();
        threads.emplace_back([&, listener] {
            while (!done) {
                for (const Variable<int>& slot : VAR_SLOTS)
                    (void)*monitor.read(slot);
                {
                    base::SharedPtr<Table> table = monitor.locked(VAR_TABLE);
                    // The listener is added under the table's lock, the same lock the writers hold
                    // while inserting.
                    table->addListener(listener);
                    long sum = 0;
                    for (const auto& entry : table->entries())
                        sum += entry.second;
                    (void)sum;
                }
                (void)monitor.read(VAR_EVENTS)->delta(60.0);
                monitor.locked(VAR_TABLE)->removeListener(listener);
            }
        });
    }
    // Writers are joined before done is set, so the readers run for the whole write phase.
    for (int w = 0; w < writers; ++w)
        threads[w].join();
    done = true;
    for (std::size_t t = writers; t < threads.size(); ++t)
        threads[t].join();

    int total = 0;
    for (const Variable<int>& slot : VAR_SLOTS)
        total += *monitor.read(slot);
    // Each writer round adds exactly one to one slot and one to the counter.
    EXPECT_EQ(writers * rounds, total);
    EXPECT_EQ(uint64_t(writers * rounds), monitor.read(VAR_EVENTS)->value().first);
    EXPECT_EQ(0u, monitor.mutex.size());
}

// Readers that only look values up in the store while other threads use
// variables for the first time: the lookup must be serialised with the
// insertion. Clean under ThreadSanitizer.
TEST(MonitorTest, StoreLookupsBesideFirstUses)
{
    // The vector is declared before the monitor, so the variables are destroyed after it.
    std::vector<base::UniquePtr<Variable<int>>> variables;
    for (int i = 0; i < 64; ++i)
        variables.emplace_back(new Variable<int>("v" + std::to_string(i), "", i));
    Monitor monitor;
    std::atomic<bool> done(false);
    std::atomic<int> running(0);
    std::atomic<long> lookups(0);
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back([&] {
            // Never set: each lookup ends at the default.
            bool first = true;
            // The do/while makes each reader look up at least once before it counts as running,
            // and the main thread waits for both before starting the writers.
            do {
                lookups += monitor.get(VAR_NUMBER) == 5 ? 1 : 0;
                if (first)
                    ++running;
                first = false;
            } while (!done);
        });
    while (running.load() < 2)
        std::this_thread::yield();
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            // Each writer takes every fourth variable from its own offset, so the writers use
            // disjoint variables and each variable is used for the first time exactly once.
            for (int i = w; i < 64; i += 4)
                monitor.set(*variables[i]);
        });
    for (std::thread& writer : writers)
        writer.join();
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_GT(lookups.load(), 0);
    // set() stores a copy of the default, and each variable's default is its index.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(i, *monitor.read(*variables[i]));
}

} // namespace
} // namespace mgmt
} // namespace tamrix
