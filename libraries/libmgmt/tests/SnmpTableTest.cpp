// A monitor map as an SNMP table, checked from the agent's side: the row
// numbers it announces to its listener and the cells it reads.
#include "libmgmt/snmp/CounterValue.h"
#include "libmgmt/snmp/RowConverter.h"
#include "libmgmt/snmp/RowNumbers.h"
#include "libmgmt/snmp/TableImpl.h"

#include "libmgmt/Counter.h"
#include "libmgmt/Map.h"
#include "libmgmt/Monitor.h"
#include "libmgmt/Variable.h"

#include "FakeClock.h"
#include "libbase/Function.h"
#include "libbase/SharedPtr.h"
#include "libdebug/tests/MessageOf.h"
#include "libsnmp/data/Error.h"
#include "libsnmp/table/Listener.h"
#include "libsnmp/tc/StringEncoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace mgmt {
namespace snmp {
namespace {

namespace data = tamrix::snmp::data;

// A map value needs a default; the counter has none of its own.
struct Tally {
    // A default-constructible wrapper, so that Map's operator[] can create a row.
    Counter total = Counter(1.0, 60.0);
};

using Rows = Map<std::string, Tally>;
using RowTable = impl::Table<std::string, Tally>;
using Entry = RowTable::Entry;

const Variable<Rows> VAR_SNMP_ROWS("snmpRows", "rows of the table tests", Rows());

// Column 2 the key, column 3 the counter's total.
class KeyAndTotal : public RowConverter<Entry> {
public:
    KeyAndTotal()
    {
        add(tamrix::snmp::tc::StringEncoder(), base::make_function(&Entry::first));
        // The composed function reads Entry::second first and then Tally::total from it.
        add(CounterValue(), base::make_function(&Tally::total) * base::make_function(&Entry::second));
    }
};

// Records the row numbers the table announces, as "+n" and "-n".
class RowRecorder : public tamrix::snmp::table::Listener {
public:
    void onCreate(const std::vector<data::Value>& index) override { add("+", index); }
    void onDrop(const std::vector<data::Value>& index) override { add("-", index); }

    std::vector<std::string> events;

private:
    // Each index must be a single Unsigned32 row number, recorded with its sign.
    void add(const char* sign, const std::vector<data::Value>& index)
    {
        EXPECT_EQ(1u, index.size());
        EXPECT_EQ(data::VALUE_UNSIGNED32, index.at(0).type());
        events.push_back(sign + std::to_string(index.at(0).get<unsigned int>()));
    }
};

// A table whose row counter a test may move, to reach the wrap.
class MovableTable : public RowTable {
public:
    using RowTable::RowTable;
    using RowTable::setNextRow;
};

std::vector<data::Value> rowIndex(unsigned row)
{
    // An index of one Unsigned32 row number.
    return {data::Value::make<data::VALUE_UNSIGNED32>(row)};
}

tamrix::snmp::table::Columns allColumns()
{
    // Bits 0 to 2: the row number, the key and the total.
    tamrix::snmp::table::Columns columns;
    for (unsigned c = 0; c < 3; ++c)
        columns.set(c);
    return columns;
}

std::string keyOf(const RowTable& table, unsigned row)
{
    // Column 1 holds the key as an octet string. Absent rows throw NoSuchInstance from get().
    const std::vector<data::Value> cells = table.get(rowIndex(row), allColumns());
    const data::OctetString& key = cells.at(1).get<data::OctetString>();
    return std::string(key.begin(), key.end());
}

class SnmpTableTest : public ::testing::Test {
protected:
    // operator[] creates the row, and announces it, when the key is new; the total is then raised
    // under the same lock.
    void insert(const std::string& key, uint64_t total = 0)
    {
        base::SharedPtr<Rows> rows = monitor.locked(VAR_SNMP_ROWS);
        (*rows)[key].total.increment(total);
    }

    void erase(const std::string& key) { monitor.locked(VAR_SNMP_ROWS)->erase(key); }

    // A fresh RowNumbers, so numbering starts at 1.
    base::SharedPtr<MovableTable> attach() { return attach(base::make_shared<RowNumbers<std::string>>(), recorder); }

    // A table continuing the numbers, as an agent built after a reload does.
    base::SharedPtr<MovableTable> attach(const base::SharedPtr<RowNumbers<std::string>>& numbers,
                                         const base::SharedPtr<RowRecorder>& listener)
    {
        // The table reads the map through the monitor, and the numbers object may be shared with
        // other tables.
        base::SharedPtr<MovableTable> table = base::make_shared<MovableTable>(
            base::ReferenceWrapper<Monitor>(monitor), VAR_SNMP_ROWS,
            base::SharedPtr<RowTable::Converter>(base::make_shared<KeyAndTotal>()), numbers);
        table->setListener(listener);
        return table;
    }

    Monitor monitor;
    base::SharedPtr<RowRecorder> recorder = base::make_shared<RowRecorder>();
};

TEST_F(SnmpTableTest, NumbersPresentKeysInKeyOrderAndLaterKeysAfterThem)
{
    // Keys that exist before the table is built are numbered in key order, a = 1, b = 2, c = 3,
    // whatever order they were inserted in.
    insert("b", 2);
    insert("c", 3);
    insert("a", 1);
    const base::SharedPtr<MovableTable> table = attach();
    EXPECT_EQ((std::vector<std::string>{"+1", "+2", "+3"}), recorder->events);
    EXPECT_EQ("a", keyOf(*table, 1));
    EXPECT_EQ("c", keyOf(*table, 3));

    // A key added later takes the next number even though it sorts first.
    insert("0"); // sorts first, numbered last
    EXPECT_EQ("+4", recorder->events.back());
    EXPECT_EQ("0", keyOf(*table, 4));

    const std::vector<data::Value> row = table->get(rowIndex(2), allColumns());
    ASSERT_EQ(3u, row.size());
    // Cell 0 is the row number itself and cell 2 is b's total as a Counter32.
    EXPECT_EQ(data::VALUE_UNSIGNED32, row[0].type());
    EXPECT_EQ(2u, row[0].get<unsigned int>());
    EXPECT_EQ(data::VALUE_COUNTER32, row[2].type());
    EXPECT_EQ(2u, row[2].get<unsigned int>());

    erase("b");
    EXPECT_EQ("-2", recorder->events.back());
    // The erased row no longer answers, and "b" inserted again gets a new number, 5, not its old
    // 2.
    EXPECT_THROW(table->get(rowIndex(2), allColumns()), data::NoSuchInstance);
    insert("b");
    EXPECT_EQ("+5", recorder->events.back());
    EXPECT_EQ("b", keyOf(*table, 5));
    EXPECT_THROW(table->get(rowIndex(6), allColumns()), data::NoSuchInstance);
}

// Keys that first appeared out of key order ("b" before "a") keep their
// numbers in every later table; tables alive at once agree on new keys.
TEST_F(SnmpTableTest, LaterTableContinuesTheNumbersOfTheEarlierOne)
{
    // Both tables share one numbers object, so they agree on every key.
    const base::SharedPtr<RowNumbers<std::string>> numbers = base::make_shared<RowNumbers<std::string>>();
    base::SharedPtr<MovableTable> first = attach(numbers, recorder);
    // While a table follows the map, keys are numbered in arrival order: b = 1, a = 2.
    insert("b");
    insert("a");
    EXPECT_EQ((std::vector<std::string>{"+1", "+2"}), recorder->events);

    const base::SharedPtr<RowRecorder> secondRecorder = base::make_shared<RowRecorder>();
    base::SharedPtr<MovableTable> second = attach(numbers, secondRecorder);
    // The second table replays the present keys in key order with their existing numbers.
    EXPECT_EQ((std::vector<std::string>{"+2", "+1"}), secondRecorder->events); // replayed in key order
    EXPECT_EQ("b", keyOf(*second, 1));
    EXPECT_EQ("a", keyOf(*second, 2));
    insert("c");
    erase("a");
    EXPECT_EQ((std::vector<std::string>{"+1", "+2", "+3", "-2"}), recorder->events);
    EXPECT_EQ((std::vector<std::string>{"+2", "+1", "+3", "-2"}), secondRecorder->events);
    first.reset();
    second.reset();

    // While no table follows the map, "c" leaves it: its number is free
    // again once the counter comes round to it.
    erase("c");
    insert("a");
    const base::SharedPtr<RowRecorder> thirdRecorder = base::make_shared<RowRecorder>();
    const base::SharedPtr<MovableTable> third = attach(numbers, thirdRecorder);
    // "b" keeps its number. "a" came back while no table was alive, so it takes the next counter
    // value, 4.
    EXPECT_EQ("b", keyOf(*third, 1));
    EXPECT_EQ("a", keyOf(*third, 4));
    // Moving the counter back to 3 shows that the number c held is reused.
    third->setNextRow(3);
    insert("d");
    EXPECT_EQ("d", keyOf(*third, 3));
}

TEST_F(SnmpTableTest, EmptyMapGivesNoRowsAndTheFirstKeyRowOne)
{
    const base::SharedPtr<MovableTable> table = attach();
    // An empty map announces no rows.
    EXPECT_TRUE(recorder->events.empty());
    insert("x");
    EXPECT_EQ((std::vector<std::string>{"+1"}), recorder->events);
}

TEST_F(SnmpTableTest, RowCounterWrapsAroundHeldNumbers)
{
    insert("a");
    insert("b");
    const base::SharedPtr<MovableTable> table = attach();
    // The counter is placed near the top of the Unsigned32 range: c and d take the last two
    // numbers and e wraps to 0. f skips 1 and 2, which a and b still hold, and gets 3.
    table->setNextRow(4294967294u);
    for (const char* key : {"c", "d", "e", "f"})
        insert(key);
    EXPECT_EQ((std::vector<std::string>{"+1", "+2", "+4294967294", "+4294967295", "+0", "+3"}), recorder->events);
    EXPECT_EQ("d", keyOf(*table, 4294967295u));
    EXPECT_EQ("e", keyOf(*table, 0));
    EXPECT_EQ("f", keyOf(*table, 3));
}

TEST_F(SnmpTableTest, ReadsOnlyTheRequestedColumns)
{
    insert("a", 7);
    const base::SharedPtr<MovableTable> table = attach();
    // The index is a single Unsigned32. The columns are the row number, then the converter's octet
    // string key and Counter32 total.
    EXPECT_EQ((std::vector<data::ValueType>{data::VALUE_UNSIGNED32}), table->indexTypes());
    EXPECT_EQ((std::vector<data::ValueType>{data::VALUE_UNSIGNED32, data::VALUE_OCTET_STRING, data::VALUE_COUNTER32}),
              table->columnTypes());
    // Only column 2 is asked for; the others come back as Null, but the row keeps its full width.
    tamrix::snmp::table::Columns third;
    third.set(2);
    const std::vector<data::Value> row = table->get(rowIndex(1), third);
    ASSERT_EQ(3u, row.size());
    EXPECT_EQ(data::VALUE_NULL, row[0].type());
    EXPECT_EQ(data::VALUE_NULL, row[1].type());
    EXPECT_EQ(7u, row[2].get<unsigned int>());
}

TEST_F(SnmpTableTest, RefusesEveryWrite)
{
    insert("a");
    const base::SharedPtr<MovableTable> table = attach();
    // Each column alone must refuse a write.
    for (unsigned column : {0u, 1u, 2u}) {
        tamrix::snmp::table::Columns columns;
        columns.set(column);
        EXPECT_THROW(table->set(rowIndex(1), columns, std::vector<data::Value>(3)), data::NotWritable);
    }
}

TEST_F(SnmpTableTest, ConverterWithoutColumnsLeavesTheRowNumber)
{
    insert("a");
    // Built with a converter that has no columns and without a numbers object.
    base::SharedPtr<RowTable> table = base::make_shared<RowTable>(
        base::ReferenceWrapper<Monitor>(monitor), VAR_SNMP_ROWS, base::make_shared<RowTable::Converter>());
    table->setListener(recorder);
    EXPECT_EQ((std::vector<data::ValueType>{data::VALUE_UNSIGNED32}), table->columnTypes());
    tamrix::snmp::table::Columns first;
    first.set(0);
    // The row number column still reads 1 for the only key.
    EXPECT_EQ(1u, table->get(rowIndex(1), first).at(0).get<unsigned int>());
}

TEST_F(SnmpTableTest, DestroyedTableNoLongerFollowsTheMap)
{
    base::SharedPtr<MovableTable> table = attach();
    // Once the table is gone, inserts and erases in the map reach no listener.
    table.reset();
    insert("a");
    erase("a");
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(SnmpTableTest, InternalFaultsAreAssertions)
{
    const base::SharedPtr<MovableTable> table = attach();
    // Erasing an unknown key and inserting a key twice both trip assertions with these messages.
    EXPECT_EQ("invalid mgmt map key", debug::test::assertionOf([&] { table->eraseKey("never"); }));
    table->insertKey("twice");
    EXPECT_EQ("Assertion 'm_keys.count(key) == 0' failed",
              debug::test::assertionOf([&] { table->insertKey("twice"); }));
    KeyAndTotal converter;
    tamrix::snmp::table::Columns beyond;
    // The converter alone holds only its two added columns, so bit 2 is past its end.
    beyond.set(2);
    const Entry entry("k", Tally());
    EXPECT_EQ("Assertion 'i < rv.size()' failed",
              debug::test::assertionOf([&] { converter.convert(entry, beyond); }));
    RowConverter<Entry> unset;
    // A column added with an empty function trips an assertion when it is converted.
    unset.add(data::VALUE_INTEGER32, RowConverter<Entry>::ColumnFunction());
    tamrix::snmp::table::Columns first;
    first.set(0);
    EXPECT_EQ("Assertion 'isSet()' failed", debug::test::assertionOf([&] { unset.convert(entry, first); }));
}

// A key that counts how often it is compared, to see how a row is found.
struct CountedKey {
    unsigned value;
    // Counts every comparison made through operator<; the test resets it before each erase.
    static unsigned long comparisons;
};
unsigned long CountedKey::comparisons = 0;

bool operator<(const CountedKey& a, const CountedKey& b)
{
    ++CountedKey::comparisons;
    return a.value < b.value;
}

using CountedRows = Map<CountedKey, Tally>;
const Variable<CountedRows> VAR_COUNTED_ROWS("countedRows", "rows keyed by a counting key", CountedRows());

TEST(SnmpTableLookupTest, ErasedKeyIsFoundWithoutWalkingEveryRow)
{
    Monitor monitor;
    // Keys are inserted straight into the table, with no map behind it, giving row numbers n + 1.
    impl::Table<CountedKey, Tally> table(monitor, VAR_COUNTED_ROWS,
                                         base::make_shared<impl::Table<CountedKey, Tally>::Converter>());
    const unsigned held = 10000;
    for (unsigned n = 0; n < held; ++n)
        table.insertKey(CountedKey{n});
    for (unsigned n : {0u, held / 2, held - 1}) {
        CountedKey::comparisons = 0;
        EXPECT_EQ(n + 1, table.eraseKey(CountedKey{n}).at(0).get<unsigned int>());
        // Fewer than 100 comparisons among 10000 rows means the key was found by an ordered
        // lookup, not by walking the rows.
        EXPECT_GT(100u, CountedKey::comparisons) << "key " << n;
    }
    // A second erase of the same key trips the unknown-key assertion.
    EXPECT_EQ("invalid mgmt map key", debug::test::assertionOf([&] { table.eraseKey(CountedKey{held / 2}); }));
    // The freed row number no longer resolves, while row 2 still maps to key 1.
    EXPECT_THROW(table.findKey(rowIndex(held / 2 + 1)), data::NoSuchInstance);
    EXPECT_EQ(1u, table.findKey(rowIndex(2)).value);
}

} // namespace
} // namespace snmp
} // namespace mgmt
} // namespace tamrix
