/*
 * Covers the table layer in three parts. The index converter turns index values into the arcs
 * after an entry and a column. The index walks the cells of created rows. The table object groups
 * requests by row before calling the table. The test table records each get and set call with its
 * 0-based column set, so the tests can check how many calls are made and with which columns.
 */
#include "libsnmp/table/Index.h"
#include "libsnmp/table/Object.h"
#include "libsnmp/table/ObjectIdConverter.h"

#include "libsnmp/object/CompositeAssignment.h"

#include "SnmpTestSupport.h"

#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace snmp {
namespace table {
namespace {

using debug::test::assertionOf;
using debug::test::messageOf;
using test::id;
using test::integer;
using test::octets;
using test::unsigned32;

std::vector<data::Value> decodeWith(const Index& index, const std::string& suffix, unsigned int& column)
{
    return index.decode(id(suffix), column);
}

TEST(ObjectIdConverterTest, IndexValuesAsArcs)
{
    // Names are entry arc 1, then the column plus one, then index arcs. The last string is
    // implied, so "abc" is 97.98.99 with no length, while a leading string gets its length 3
    // first.
    const Index numberThenString({data::VALUE_UNSIGNED32, data::VALUE_OCTET_STRING}, 3);
    EXPECT_EQ(data::toString(numberThenString.encode({unsigned32(5), octets("abc")}, 1)), "1.2.5.97.98.99");
    const Index stringThenNumber({data::VALUE_OCTET_STRING, data::VALUE_UNSIGNED32}, 3);
    EXPECT_EQ(data::toString(stringThenNumber.encode({octets("abc"), unsigned32(5)}, 1)), "1.2.3.97.98.99.5");

    const Index all({data::VALUE_INTEGER32, data::VALUE_IPADDRESS, data::VALUE_OBJECT_ID, data::VALUE_UNSIGNED32,
                     data::VALUE_OBJECT_ID},
                    2);
    const std::vector<data::Value> row = {integer(7), data::Value::make<data::VALUE_IPADDRESS>(net::IpAddress("10.1.2.3")),
                                          test::oid("1.3.6"), unsigned32(4294967295u), test::oid("2.5")};
    const data::ObjectId name = all.encode(row, 0);
    EXPECT_EQ(data::toString(name), "1.1.7.10.1.2.3.3.1.3.6.4294967295.2.5");
    unsigned int column = 9;
    EXPECT_EQ(all.decode(name, column), row);
    EXPECT_EQ(column, 0u);

    ObjectIdConverter fixed;
    // A fixed-size string writes no length and refuses any other size.
    fixed.addFixedOctetString(2);
    data::ObjectId arcs;
    fixed.encode({octets("ab")}, arcs);
    EXPECT_EQ(data::toString(arcs), "97.98");
    EXPECT_EQ(messageOf([&] { fixed.encode({octets("abc")}, arcs); }), "invalid object ID");
}

TEST(ObjectIdConverterTest, NamesThatDoNotDecode)
{
    const Index index({data::VALUE_INTEGER32, data::VALUE_OCTET_STRING, data::VALUE_IPADDRESS}, 3);
    unsigned int column = 0;
    // Lower-case messages cover the entry and column arcs: too short, an entry other than 1,
    // column 0 or above the three columns. Upper-case ones cover the index part: missing values,
    // an Integer32 out of range, a length past the arcs left, a short address and trailing arcs.
    // Arcs above 255 in string or address bytes overflow.
    const struct {
        const char* suffix;
        const char* error;
    } table[] = {
        {"1", "invalid object id"},
        {"2.1.1.1.97.1.2.3.4", "invalid object id"},
        {"1.0.1.1.97.1.2.3.4", "invalid object id"},
        {"1.4.1.1.97.1.2.3.4", "invalid object id"},
        {"1.1", "invalid object ID"},
        {"1.1.1", "invalid object ID"},
        {"1.1.2147483648.1.97.1.2.3.4", "invalid object ID"},
        {"1.1.1.5.97.98.99.100", "invalid object ID"},
        {"1.1.1.1.97.1.2.3", "invalid object ID"},
        {"1.1.1.1.97.1.2.3.4.5", "invalid object ID"},
        {"1.1.1.1.256.1.2.3.4", "numeric overflow"},
        {"1.1.1.1.97.1.2.3.256", "numeric overflow"},
    };
    for (const auto& row : table)
        EXPECT_EQ(messageOf([&] { decodeWith(index, row.suffix, column); }), row.error) << row.suffix;
    // Encoding refuses a negative Integer32, too few values and an IPv6 address in an IpAddress
    // index.
    EXPECT_EQ(messageOf([&] { index.encode({integer(-1), octets("a"), test::integer(0)}, 0); }), "invalid object ID");
    EXPECT_EQ(messageOf([&] { index.encode({integer(1), octets("a")}, 0); }), "invalid object ID");
    EXPECT_EQ(messageOf([&] {
                  index.encode({integer(1), octets("a"), data::Value::make<data::VALUE_IPADDRESS>(net::IpAddress("::1"))}, 0);
              }),
              "invalid object ID");
    // Counter32 cannot index a table.
    EXPECT_EQ(assertionOf([] { Index({data::VALUE_COUNTER32}, 1); }), "invalid index type");
}

TEST(IndexTest, NextWalksColumnByColumn)
{
    // Cells are walked column by column over rows kept in ascending order, so row 3 created before
    // 1 still follows it. A suffix between rows, like 1.1.2, moves to the next row.
    Index index({data::VALUE_INTEGER32}, 2);
    EXPECT_THROW(index.next({}), data::EndOfMibView);
    index.onCreate({integer(3)});
    index.onCreate({integer(1)});
    const struct {
        const char* suffix;
        const char* next;
    } table[] = {
        {"", "1.1.1"}, {"1.0", "1.1.1"}, {"1.1.1", "1.1.3"}, {"1.1.2", "1.1.3"}, {"1.1.3", "1.2.1"}, {"1.2.1", "1.2.3"},
    };
    for (const auto& row : table)
        EXPECT_EQ(data::toString(index.next(*row.suffix ? id(row.suffix) : data::ObjectId())), row.next) << row.suffix;
    // The last cell, an entry past 1 and a column past the two all end the walk.
    for (const char* end : {"1.2.3", "2", "1.3"})
        EXPECT_THROW(index.next(id(end)), data::EndOfMibView) << end;

    index.onDrop({integer(3)});
    index.onDrop({integer(8)}); // never created: nothing happens
    EXPECT_THROW(index.next(id("1.2.1")), data::EndOfMibView);
    index.onCreate({integer(3)});
    EXPECT_EQ(data::toString(index.next(id("1.2.1"))), "1.2.3");
    // Creating a row twice asserts.
    EXPECT_NE(assertionOf([&] { index.onCreate({integer(3)}); }), "no assertion");
}

class TableObjectTest : public ::testing::Test {
protected:
    TableObjectTest()
    {
        table->addRow(1, "one", 10);
        table->addRow(2, "two", 20);
    }

    test::Journal journal;
    base::SharedPtr<test::TestTable> table = base::make_shared<test::TestTable>(journal);
};

TEST_F(TableObjectTest, RowsReportedBeforeAndAfterRegistration)
{
    // Rows present before the object exists are reported when it becomes the listener, and rows
    // added or dropped later reach its index; 1.3.2 moves to 1.3.3 once row 3 exists.
    Object object(table);
    EXPECT_EQ(data::toString(object.next({})), "1.1.1");
    table->addRow(3, "three", 30);
    EXPECT_EQ(data::toString(object.next(id("1.3.2"))), "1.3.3");
    table->dropRow(1);
    EXPECT_EQ(data::toString(object.next({})), "1.1.2");
    // A second object over the same table asserts.
    EXPECT_NE(assertionOf([&] { Object again(table); }), "no assertion");
}

TEST_F(TableObjectTest, GetCallsTheTableOncePerRow)
{
    Object object(table);
    // Ids for the same row merge into one call with the union of their columns: 1.3.2 twice and
    // 1.2.2 give {1,2}. Columns 0 and 4 never reach the table. Row 9 is asked, but its
    // noSuchInstance becomes a value.
    data::VariableList variables = test::nulls({"1.3.2", "1.1.1", "1.2.2", "1.3.2", "1.0.1", "1.2.9", "1.4.1"});
    object.get(variables);
    EXPECT_EQ(table->calls, (std::vector<std::string>{"get 1 {0}", "get 2 {1,2}", "get 9 {1}"}));
    EXPECT_EQ(variables[0].second.get<unsigned int>(), 20u);
    EXPECT_EQ(variables[1].second.get<int>(), 1);
    EXPECT_TRUE(variables[2].second == octets("two"));
    EXPECT_EQ(variables[3].second.get<unsigned int>(), 20u);
    for (std::size_t i : {4, 5, 6})
        EXPECT_EQ(variables[i].second.type(), data::VALUE_NO_SUCH_INSTANCE) << i;

    // An arc above 255 in a string index is not a naming error: it fails
    // the request.
    Object strings(base::SharedPtr<Table>(new test::StringTable()));
    data::VariableList bad = test::nulls({"1.1.300"});
    EXPECT_THROW(strings.get(bad), debug::OutOfRangeException);
}

TEST_F(TableObjectTest, SetPreparesOneAssignmentPerRow)
{
    Object object(table);
    const base::SharedPtr<object::Assignment> change =
        object.set({{id("1.2.2"), octets("deux")}, {id("1.2.1"), octets("un")}, {id("1.2.1"), octets("uno")}});
    EXPECT_EQ(static_cast<object::CompositeAssignment*>(change.get())->size(), 2u);
    EXPECT_EQ(table->calls, (std::vector<std::string>{"set 1 {1}", "set 2 {1}"}));
    EXPECT_TRUE(table->name(1) == octets("one"));
    change->execute();
    EXPECT_TRUE(table->name(1) == octets("uno"));
    EXPECT_TRUE(table->name(2) == octets("deux"));

    // Column 4, a deeper suffix and a missing row all give noCreation with the full requested id,
    // the last one raised by the table itself.
    const struct {
        std::vector<const char*> ids;
        const char* failure;
        const char* id;
    } refusals[] = {
        {{"1.4.1"}, "no creation", "1.4.1"},
        {{"1.2.1.5"}, "no creation", "1.2.1.5"},
        {{"1.2.9"}, "no creation", "1.2.9"},
        // The row's lowest written cell is named, not the first variable.
        {{"1.3.1", "1.2.1"}, "not writable", "1.2.1"},
    };
    for (const auto& row : refusals) {
        data::VariableList variables;
        for (const char* text : row.ids)
            variables.emplace_back(id(text), octets("x"));
        try {
            object.set(variables);
            ADD_FAILURE() << "no exception";
        } catch (const data::Error& e) {
            EXPECT_EQ(e.message(), row.failure);
            EXPECT_EQ(data::toString(e.id()), row.id);
        }
    }
}

} // namespace
} // namespace table
} // namespace snmp
} // namespace tamrix
