/*
 * Exercises the store that routes ids to objects registered under prefixes. Probe objects record
 * the suffixes they receive and can be told to throw. That lets the tests see which object the
 * store asked, with what relative id and in which order, and how errors are rewritten into full
 * ids and statuses. A fixture registers probes at 1.3.6.1.2, .4 and .5, leaving .3 unowned.
 */
#include "libsnmp/store/Store.h"

#include "libsnmp/object/CompositeAssignment.h"
#include "libsnmp/scalar/Object.h"

#include "SnmpTestSupport.h"

#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace snmp {
namespace store {
namespace {

using debug::test::assertionOf;
using test::id;

// An object with instances at given suffixes, each valued by its last arc;
// records the suffixes it is handed and throws what it is told to.
class Probe : public object::Object {
public:
    explicit Probe(std::vector<data::ObjectId> instances) : m_instances(std::move(instances)) {}

    // Fills every variable before failing, so a throw happens after the values are set; an empty
    // suffix gets -1.
    void get(data::VariableList& variables) const override
    {
        for (data::Variable& variable : variables) {
            seen.push_back(data::toString(variable.first));
            variable.second = test::integer(variable.first.empty() ? -1 : static_cast<int>(variable.first.back()));
        }
        fail();
    }

    base::SharedPtr<object::Assignment> set(const data::VariableList& variables) override
    {
        for (const data::Variable& variable : variables)
            seen.push_back("set " + data::toString(variable.first));
        fail();
        return base::make_shared<object::CompositeAssignment>();
    }

    // Returns the first listed instance above the suffix, so instances must be given in ascending
    // order for a correct walk.
    data::ObjectId next(const data::ObjectId& suffix) const override
    {
        seen.push_back("next " + data::toString(suffix));
        for (const data::ObjectId& instance : m_instances)
            if (suffix < instance)
                return instance;
        throw data::EndOfMibView(suffix, __FILE__, __LINE__);
    }

    enum Throw { NOTHING, SNMP_WITH_ID, SNMP_WITHOUT_ID, DEBUG, OTHER };
    Throw throws = NOTHING;
    mutable std::vector<std::string> seen;

private:
    void fail() const
    {
        switch (throws) {
        case SNMP_WITH_ID:
            // The id 7.7 is relative to the probe; the store is expected to prefix it with the
            // registration id.
            throw data::WrongType(id("7.7"), __FILE__, __LINE__);
        case SNMP_WITHOUT_ID:
            throw data::WrongType(__FILE__, __LINE__);
        case DEBUG:
            throw debug::Exception("broken", "probe.cpp", 42);
        case OTHER:
            throw 5;
        case NOTHING:
            break;
        }
    }

    std::vector<data::ObjectId> m_instances;
};

class StoreTest : public ::testing::Test {
protected:
    StoreTest()
    {
        store.add(id("1.3.6.1.2"), first);
        store.add(id("1.3.6.1.4"), empty);
        store.add(id("1.3.6.1.5"), last);
    }

    base::SharedPtr<Probe> first = base::make_shared<Probe>(std::vector<data::ObjectId>{{1, 0}, {2, 0}});
    base::SharedPtr<Probe> empty = base::make_shared<Probe>(std::vector<data::ObjectId>{});
    base::SharedPtr<Probe> last = base::make_shared<Probe>(std::vector<data::ObjectId>{{9}});
    Store store;
};

// Tracing 1.3.6.1.2.2.0: first is asked next 2.0 and ends, empty is asked with an empty suffix and
// ends, and last answers 9.
TEST_F(StoreTest, SuccessorsWalkTheObjectsInOrder)
{
    const struct {
        const char* request;
        const char* successor;
    } table[] = {
        {"1", "1.3.6.1.2.1.0"},            // before everything: the first instance
        {"1.3.6.1.2", "1.3.6.1.2.1.0"},    // the registered id itself
        {"1.3.6.1.2.1.0", "1.3.6.1.2.2.0"}, // inside the object
        {"1.3.6.1.2.2.0", "1.3.6.1.5.9"},  // past its last instance; the empty object is passed over
        {"1.3.6.1.4.7", "1.3.6.1.5.9"},
        {"1.3.6.1.3", "1.3.6.1.5.9"},
    };
    for (const auto& row : table)
        EXPECT_EQ(data::toString(store.next(id(row.request))), row.successor) << row.request;
    // A request before the first registration hands the object an empty suffix.
    EXPECT_EQ(first->seen[0], "next ");
    try {
        store.next(id("1.3.6.1.5.9"));
        FAIL() << "no exception";
    } catch (const data::EndOfMibView& e) {
        EXPECT_EQ(e.id(), id("1.3.6.1.5.9"));
        EXPECT_EQ(e.message(), "end of MIB view");
    }
}

TEST_F(StoreTest, GetHandsEachObjectItsSuffixes)
{
    // Variables for one object keep their request order, an id under no object gets noSuchObject
    // without an error, and every result returns to its original slot; each probe value is the
    // last arc of its suffix.
    data::VariableList variables = test::nulls({"1.3.6.1.2.1.0", "1.3.6.1.3.1", "1.3.6.1.5.9", "1.3.6.1.2.2.0"});
    store.get(variables);
    EXPECT_EQ(variables[0].second.get<int>(), 0);
    EXPECT_EQ(variables[1].second.type(), data::VALUE_NO_SUCH_OBJECT);
    EXPECT_EQ(variables[2].second.get<int>(), 9);
    EXPECT_EQ(variables[3].second.get<int>(), 0);
    EXPECT_EQ(first->seen, (std::vector<std::string>{"1.0", "2.0"}));
    EXPECT_EQ(last->seen, (std::vector<std::string>{"9"}));

    data::VariableList none;
    store.get(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(StoreTest, ErrorsNameTheFullId)
{
    // An SNMP error keeps status 7 and gets the registration prefix on its id, or the full id of
    // the object's first variable (2.0 here) when it has none. A debug exception or any other
    // thrown value becomes status 5 naming that same variable, and a debug exception keeps its
    // file and line.
    const struct {
        Probe::Throw throws;
        const char* id;
        int status;
    } table[] = {
        {Probe::SNMP_WITH_ID, "1.3.6.1.2.7.7", 7},
        {Probe::SNMP_WITHOUT_ID, "1.3.6.1.2.2.0", 7},
        {Probe::DEBUG, "1.3.6.1.2.2.0", 5},
        {Probe::OTHER, "1.3.6.1.2.2.0", 5},
    };
    for (const auto& row : table) {
        first->throws = row.throws;
        data::VariableList variables = test::nulls({"1.3.6.1.2.2.0", "1.3.6.1.2.1.0"});
        try {
            store.get(variables);
            ADD_FAILURE() << "no exception";
        } catch (const data::Error& e) {
            EXPECT_EQ(data::toString(e.id()), row.id);
            EXPECT_EQ(e.status(), row.status);
            if (row.throws == Probe::DEBUG) {
                EXPECT_STREQ(e.file(), "probe.cpp");
                EXPECT_EQ(e.line(), 42u);
            }
        }
    }
}

TEST_F(StoreTest, SetWithoutResponsibleObjectAsksNoObject)
{
    // Every id is checked for a responsible object before any object is asked, so the unowned
    // 1.3.6.1.3.5 fails with notWritable while first sees nothing.
    try {
        store.set(test::nulls({"1.3.6.1.2.1.0", "1.3.6.1.3.5"}));
        FAIL() << "no exception";
    } catch (const data::NotWritable& e) {
        EXPECT_EQ(e.id(), id("1.3.6.1.3.5"));
    }
    EXPECT_TRUE(first->seen.empty());

    // Two objects give one assignment each, collected in one composite; an empty request gives an
    // empty composite.
    const base::SharedPtr<object::Assignment> change = store.set(test::nulls({"1.3.6.1.2.1.0", "1.3.6.1.5.9"}));
    EXPECT_EQ(static_cast<object::CompositeAssignment*>(change.get())->size(), 2u);
    EXPECT_EQ(first->seen, std::vector<std::string>{"set 1.0"});
    EXPECT_EQ(static_cast<object::CompositeAssignment*>(store.set({}).get())->size(), 0u);
}

TEST(StoreOrderTest, ObjectsWorkInTheOrderOfTheirIdsWhereverTheyLive)
{
    // The higher the id, the lower the object's address: an order taken
    // from memory would ask the last object first.
    std::vector<Probe> probes(3, Probe(std::vector<data::ObjectId>{}));
    Store store;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        probes[i].throws = Probe::SNMP_WITHOUT_ID;
        store.add(id("1.3.6.1.7." + std::to_string(3 - i)), base::fake_shared(probes[i]));
    }
    try {
        // Objects are asked in id order, not request or memory order: the probe at 1.3.6.1.7.1
        // fails first with the full id of its variable, so the other two are never asked.
        store.set(test::nulls({"1.3.6.1.7.3.0", "1.3.6.1.7.1.0", "1.3.6.1.7.2.0"}));
        FAIL() << "no exception";
    } catch (const data::WrongType& e) {
        EXPECT_EQ(data::toString(e.id()), "1.3.6.1.7.1.0");
    }
    EXPECT_EQ(probes[2].seen, std::vector<std::string>{"set 0"});
    EXPECT_TRUE(probes[1].seen.empty());
    EXPECT_TRUE(probes[0].seen.empty());
}

TEST_F(StoreTest, RegistrationAndLookup)
{
    const base::SharedPtr<Probe> other = base::make_shared<Probe>(std::vector<data::ObjectId>{});
    // Registering a second object at a taken id asserts; get finds only exact registration ids.
    EXPECT_NE(assertionOf([&] { store.add(id("1.3.6.1.2"), other); }), "no assertion");
    EXPECT_EQ(store.get(id("1.3.6.1.2")).get(), first.get());
    EXPECT_TRUE(store.get(id("1.3.6.1.2.1")).empty());

    unsigned long length = 99;
    // lookup picks the registered prefix of the id and reports its arc count, here 5 for
    // 1.3.6.1.5; with no match it returns empty and sets 0.
    EXPECT_EQ(store.lookup(id("1.3.6.1.5.9.9"), length).get(), last.get());
    EXPECT_EQ(length, 5u);
    EXPECT_TRUE(store.lookup(id("1.3.7"), length).empty());
    EXPECT_EQ(length, 0u);

    // An object under the empty id answers every id no other object does.
    store.add(data::ObjectId(), other);
    EXPECT_EQ(store.lookup(id("1.3.7"), length).get(), other.get());
    EXPECT_EQ(length, 0u);
}

} // namespace
} // namespace store
} // namespace snmp
} // namespace tamrix
