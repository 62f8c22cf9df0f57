/*
 * Checks how the scalar object maps one scalar onto the single instance 0. Walking, reading and
 * writing accept exactly that suffix, and reject every other one with the id they were given.
 * Writes come back as a composite assignment that leaves the scalar alone until it is executed.
 */
#include "libsnmp/scalar/Object.h"
#include "libsnmp/scalar/RoScalar.h"

#include "libsnmp/object/CompositeAssignment.h"

#include "SnmpTestSupport.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace snmp {
namespace scalar {
namespace {

using test::id;

// Read-only scalar that always answers Integer32 42, for checks that need no writes.
class Fixed : public RoScalar {
public:
    data::Value get() const override { return test::integer(42); }
};

TEST(ScalarTest, OneInstanceUnderTheArcZero)
{
    Object object(base::make_shared<Fixed>());
    // Only the empty suffix comes before the instance; from 0, from deeper ids under it and from
    // any later arc the walk has ended.
    EXPECT_EQ(object.next({}), id("0"));
    for (const char* suffix : {"0", "0.0", "1", "5.5"}) {
        try {
            object.next(id(suffix));
            ADD_FAILURE() << suffix;
        } catch (const data::EndOfMibView& e) {
            EXPECT_EQ(e.id(), id(suffix));
        }
    }

    // Only the exact suffix 0 is read; the empty suffix, a later arc and a deeper id each get
    // noSuchInstance as a value rather than an error.
    data::VariableList variables = {{id("0"), data::Value()}, {{}, data::Value()}, {id("1"), data::Value()},
                                    {id("0.0"), data::Value()}};
    object.get(variables);
    EXPECT_EQ(variables[0].second.get<int>(), 42);
    for (std::size_t i = 1; i < variables.size(); ++i)
        EXPECT_EQ(variables[i].second.type(), data::VALUE_NO_SUCH_INSTANCE) << i;
}

TEST(ScalarTest, WritesBecomeAssignments)
{
    Object readOnly(base::make_shared<Fixed>());
    try {
        readOnly.set({{id("0"), test::integer(1)}});
        FAIL() << "no exception";
    } catch (const data::NotWritable& e) {
        EXPECT_TRUE(e.id().empty());
    }

    test::Journal journal;
    const base::SharedPtr<test::TestScalar> value =
        base::make_shared<test::TestScalar>("v", test::integer(1), journal);
    Object writable(value);
    try {
        // A bad suffix fails the whole request with noCreation, even after a valid write for 0.
        writable.set({{id("0"), test::integer(2)}, {id("1"), test::integer(3)}});
        FAIL() << "no exception";
    } catch (const data::NoCreation& e) {
        EXPECT_EQ(e.id(), id("1"));
    }
    const base::SharedPtr<object::Assignment> change =
        writable.set({{id("0"), test::integer(2)}, {id("0"), test::integer(3)}});
    EXPECT_EQ(static_cast<object::CompositeAssignment*>(change.get())->size(), 2u);
    EXPECT_EQ(value->get().get<int>(), 1); // nothing written before the commit
    change->execute();
    EXPECT_EQ(value->get().get<int>(), 3);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"set v", "set v"}));
}

} // namespace
} // namespace scalar
} // namespace snmp
} // namespace tamrix
