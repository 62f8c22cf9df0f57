// A monitor record as a group of SNMP scalars and a monitor value as one
// scalar: which ids are instances, where GetNext goes, and that nothing is
// writable.
#include "libmgmt/snmp/RoScalarImpl.h"
#include "libmgmt/snmp/RowConverter.h"
#include "libmgmt/snmp/StructImpl.h"

#include "libmgmt/Monitor.h"
#include "libmgmt/Variable.h"

#include "libbase/Function.h"
#include "libbase/SharedPtr.h"
#include "libsnmp/data/Error.h"
#include "libsnmp/tc/StringEncoder.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace mgmt {
namespace snmp {
namespace {

namespace data = tamrix::snmp::data;

// One int that all seven columns read.
struct Septet {
    int base = 10;
};

// Reads the record's number plus its column, so a value names its column.
struct PlusEncoder {
    static constexpr data::ValueType TYPE = data::VALUE_INTEGER32;
    int add;
    // Adds the column's number to the record's value, so column c reads base + c.
    data::Value operator()(const int& value) const { return data::Value::make<data::VALUE_INTEGER32>(value + add); }
};

class SevenColumns : public RowConverter<Septet> {
public:
    SevenColumns()
    {
        // Columns 1 to 7 all read Septet::base.
        for (int c = 1; c <= 7; ++c)
            add(PlusEncoder{c}, base::make_function(&Septet::base));
    }
};

const Variable<Septet> VAR_SNMP_SEPTET("snmpSeptet", "record of the group tests", Septet());
const Variable<std::string> VAR_SNMP_TEXT("snmpText", "text of the scalar tests", "the default");

class SnmpGroupTest : public ::testing::Test {
protected:
    Monitor monitor;
    // The fixture gives each test its own monitor, with the group reading VAR_SNMP_SEPTET through
    // it.
    impl::Struct<Septet> group{monitor, VAR_SNMP_SEPTET, base::make_shared<SevenColumns>()};
};

TEST_F(SnmpGroupTest, AnswersItsInstancesAndNothingElse)
{
    // With base 100, column c must answer 100 + c.
    monitor.locked(VAR_SNMP_SEPTET)->base = 100;
    data::VariableList variables;
    for (unsigned c = 1; c <= 7; ++c)
        variables.push_back({{c, 0}, data::Value()});
    // Ids that are not column.0 for a column from 1 to 7 must answer NO_SUCH_INSTANCE: column 0,
    // column 8, a wrong instance, a missing instance, an id that is too long and an empty id.
    for (const data::ObjectId& other : {data::ObjectId{0, 0}, {8, 0}, {1, 1}, {1}, {1, 0, 0}, {}})
        variables.push_back({other, data::Value()});
    // get() fills each value in place, in the same order as the ids.
    group.get(variables);
    for (unsigned c = 1; c <= 7; ++c)
        EXPECT_EQ(int(100 + c), variables[c - 1].second.get<int>()) << c;
    for (std::size_t i = 7; i < variables.size(); ++i)
        EXPECT_EQ(data::VALUE_NO_SUCH_INSTANCE, variables[i].second.type()) << data::toString(variables[i].first);
}

TEST_F(SnmpGroupTest, NextWalksTheInstancesInOrder)
{
    const struct {
        data::ObjectId from;
        data::ObjectId next;
    } cases[] = {
        {{}, {1, 0}},     {{0}, {1, 0}},    {{0, 5}, {1, 0}}, {{3}, {3, 0}},
        {{3, 0}, {4, 0}}, {{3, 7}, {4, 0}}, {{7}, {7, 0}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.next, group.next(row.from)) << data::toString(row.from);
    // From the last instance onwards there is no next object.
    for (const data::ObjectId& past : {data::ObjectId{7, 0}, {7, 0, 1}, {8}, {9, 1}})
        EXPECT_THROW(group.next(past), data::EndOfMibView) << data::toString(past);
}

TEST_F(SnmpGroupTest, NothingIsWritable)
{
    const data::VariableList write{{{1, 0}, data::Value::make<data::VALUE_INTEGER32>(1)}};
    // Writes to the group and to a read-only scalar both throw NotWritable.
    EXPECT_THROW(group.set(write), data::NotWritable);
    impl::RoScalar<std::string, tamrix::snmp::tc::StringEncoder> scalar(VAR_SNMP_TEXT, monitor);
    EXPECT_THROW(scalar.set(data::Value::make<data::VALUE_INTEGER32>(1)), data::NotWritable);
}

TEST_F(SnmpGroupTest, ScalarReadsTheDefaultUntilSetThenTheValue)
{
    impl::RoScalar<std::string, tamrix::snmp::tc::StringEncoder> scalar(VAR_SNMP_TEXT, monitor);
    // An unset scalar reads the variable's default; after a write through locked() it reads the
    // new value.
    const data::Value unset = scalar.get();
    EXPECT_EQ("the default", std::string(unset.get<data::OctetString>().begin(), unset.get<data::OctetString>().end()));
    *monitor.locked(VAR_SNMP_TEXT) = "changed";
    const data::Value changed = scalar.get();
    EXPECT_EQ("changed", std::string(changed.get<data::OctetString>().begin(), changed.get<data::OctetString>().end()));
}

} // namespace
} // namespace snmp
} // namespace mgmt
} // namespace tamrix
