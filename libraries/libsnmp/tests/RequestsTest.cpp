/*
 * Drives the agent's request handling against the test MIB registered in the fixture's store.
 * PduProcessor turns a request PDU into its response in place, under an optional byte budget.
 * MessageProcessor adds version and community checks and the SNMPv1 translation of errors and
 * exception values on top of it. Tests build PDUs with request(), run them through answer() or a
 * MessageProcessor, and compare status, index, names and values. Set tests read the MIB's journal
 * and the static failure lists of test::SlotAssignment. Those lists persist across requests, so
 * each test clears them right after use.
 */
#include "libsnmp/requests/MessageProcessor.h"
#include "libsnmp/requests/PduProcessor.h"
#include "libsnmp/requests/Request.h"

#include "TestMib.h"

#include "libsnmp/scalar/RoScalar.h"

#include "libdebug/tests/MessageOf.h"
#include "libnet/SocketAddress.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace snmp {
namespace requests {
namespace {

using test::id;
using test::integer;
using test::octets;

// Every read throws WrongType. This shows how a failing object surfaces in Get and GetBulk
// answers.
class Broken : public scalar::RoScalar {
public:
    data::Value get() const override { throw data::WrongType(__FILE__, __LINE__); }
};

// Always reads as a Counter64, a type SNMPv1 cannot carry.
class Big : public scalar::RoScalar {
public:
    data::Value get() const override { return data::Value::make<data::VALUE_COUNTER64>(5000ul); }
};

const char* const SYS_DESCR = "1.3.6.1.2.1.1.1.0";
const char* const SYS_NAME = "1.3.6.1.2.1.1.5.0";
// FIRST and SECOND are the test MIB's writable integer scalars. The tests expect 1 and 2 as their
// starting values.
const char* const FIRST = "1.3.6.1.4.1.99999.1.0";
const char* const SECOND = "1.3.6.1.4.1.99999.2.0";

class RequestsTest : public ::testing::Test {
protected:
    // Both members are built before the body runs, so the MIB's objects can be added to the store
    // here.
    RequestsTest() { mib.registerIn(store); }

    // Every request carries id 77. For GetBulk, status and index are the non-repeater and
    // max-repetition counts.
    data::Pdu request(data::PduType type, const data::VariableList& variables, int32_t status = 0, int32_t index = 0)
    {
        data::Pdu pdu;
        pdu.type = type;
        pdu.requestId = 77;
        pdu.errorStatus = status;
        pdu.errorIndex = index;
        pdu.variables = variables;
        return pdu;
    }

    // The PDU is taken by value and turned into its response in place. The budget bounds
    // variablesSize of the answer; UNLIMITED applies no bound.
    data::Pdu answer(data::Pdu pdu, std::size_t budget = PduProcessor::UNLIMITED)
    {
        PduProcessor(store).process(pdu, budget);
        return pdu;
    }

    static std::vector<std::string> names(const data::Pdu& pdu)
    {
        std::vector<std::string> out;
        for (const data::Variable& variable : pdu.variables)
            out.push_back(data::toString(variable.first));
        return out;
    }

    test::TestMib mib;
    store::Store store;
};

TEST_F(RequestsTest, GetAnswersValuesAndExceptionValues)
{
    // The three ids are an existing instance, an id under no object, and an absent instance under
    // sysDescr. The misses come back as exception values, not as errors.
    const data::Pdu pdu = answer(request(data::PDU_GET, test::nulls({SYS_DESCR, "1.3.6.1.9.9", "1.3.6.1.2.1.1.1.1"})));
    EXPECT_EQ(pdu.type, data::PDU_RESPONSE);
    EXPECT_EQ(pdu.requestId, 77);
    EXPECT_EQ(pdu.errorStatus, 0);
    EXPECT_EQ(pdu.errorIndex, 0);
    EXPECT_TRUE(pdu.variables[0].second == octets("Sorvane test agent"));
    EXPECT_EQ(pdu.variables[1].second.type(), data::VALUE_NO_SUCH_OBJECT);
    EXPECT_EQ(pdu.variables[2].second.type(), data::VALUE_NO_SUCH_INSTANCE);
}

TEST_F(RequestsTest, GetNextFollowsTheOrderToTheEnd)
{
    // These trace four cases. A subtree prefix gives its first instance, and sysDescr gives
    // sysName. The MIB's last instance keeps its name with endOfMibView. "99999.2" gives SECOND,
    // whose value is 2.
    data::Pdu pdu = answer(request(data::PDU_GET_NEXT, test::nulls({"1.3.6.1.2.1.1", SYS_DESCR, "1.3.6.1.4.1.99999.3.1.3.2",
                                                                     "1.3.6.1.4.1.99999.2"})));
    EXPECT_EQ(pdu.errorStatus, 0);
    EXPECT_EQ(names(pdu), (std::vector<std::string>{SYS_DESCR, SYS_NAME, "1.3.6.1.4.1.99999.3.1.3.2", SECOND}));
    EXPECT_EQ(pdu.variables[0].second.type(), data::VALUE_OCTET_STRING);
    EXPECT_EQ(pdu.variables[2].second.type(), data::VALUE_END_OF_MIB_VIEW);
    EXPECT_EQ(pdu.variables[3].second.get<int>(), 2);

    // Two ids with one successor both get it.
    pdu = answer(request(data::PDU_GET_NEXT, test::nulls({"1.3.6.1.4.1.99999.1", "1.3.6.1.4.1.99999.1.0.0"})));
    EXPECT_EQ(names(pdu), (std::vector<std::string>{FIRST, SECOND}));
    // An id past FIRST's instance but before SECOND also steps to SECOND.
    pdu = answer(request(data::PDU_GET_NEXT, test::nulls({"1.3.6.1.4.1.99999.1.0.0", "1.3.6.1.4.1.99999.1.5"})));
    EXPECT_EQ(names(pdu), (std::vector<std::string>{SECOND, SECOND}));
}

TEST_F(RequestsTest, GetBulkRepeatsUntilTheEnd)
{
    // One non-repeater, one repeater with five repetitions over the last
    // three instances of the MIB.
    data::Pdu pdu = answer(request(data::PDU_GET_BULK, test::nulls({SYS_DESCR, "1.3.6.1.4.1.99999.3.1.3.1"}), 1, 5));
    EXPECT_EQ(pdu.errorStatus, 0);
    EXPECT_EQ(pdu.errorIndex, 0);
    // The repeater's first step gives the last instance and its second gives endOfMibView under
    // the same name. Once every repeater is at the end, repetitions stop, so two of the five are
    // returned.
    EXPECT_EQ(names(pdu), (std::vector<std::string>{SYS_NAME, "1.3.6.1.4.1.99999.3.1.3.2", "1.3.6.1.4.1.99999.3.1.3.2"}));
    EXPECT_EQ(pdu.variables[2].second.type(), data::VALUE_END_OF_MIB_VIEW);

    const struct {
        int32_t nonRepeaters;
        int32_t repetitions;
        std::size_t count;
    } table[] = {{0, 0, 0}, {5, 3, 2}, {-1, 2, 4}, {1, -3, 1}, {0, 3, 6}};
    for (const auto& row : table) {
        pdu = answer(request(data::PDU_GET_BULK, test::nulls({SYS_DESCR, FIRST}), row.nonRepeaters, row.repetitions));
        EXPECT_EQ(pdu.errorStatus, 0);
        EXPECT_EQ(pdu.variables.size(), row.count) << row.nonRepeaters << " " << row.repetitions;
    }
    // Repetitions follow each other: the repeaters of repetition 2 continue
    // from those of repetition 1.
    pdu = answer(request(data::PDU_GET_BULK, test::nulls({SYS_DESCR, FIRST}), 0, 2));
    // Repetition 1 gives sysName and SECOND; repetition 2 gives what follows those two.
    EXPECT_EQ(names(pdu), (std::vector<std::string>{SYS_NAME, SECOND, FIRST, "1.3.6.1.4.1.99999.3.1.1.1"}));
}

TEST_F(RequestsTest, GetBulkStopsBeforeTheSizeBound)
{
    const data::VariableList walk = test::nulls({"1.3.6.1"});
    const data::Pdu whole = answer(request(data::PDU_GET_BULK, walk, 0, 100));
    ASSERT_EQ(whole.variables.size(), 11u); // 4 scalars, 6 cells, endOfMibView
    const std::size_t full = PduProcessor::variablesSize(whole.variables);
    // The budgets are exactly enough, one byte short, room for one variable, and nothing.
    for (std::size_t budget : {full, full - 1, PduProcessor::variablesSize({whole.variables[0]}), std::size_t(0)}) {
        const data::Pdu cut = answer(request(data::PDU_GET_BULK, walk, 0, 100), budget);
        EXPECT_EQ(cut.errorStatus, 0);
        EXPECT_LE(PduProcessor::variablesSize(cut.variables), budget);
        // A prefix of the full answer, as long as the bound allows.
        for (std::size_t i = 0; i < cut.variables.size(); ++i)
            EXPECT_EQ(cut.variables[i].first, whole.variables[i].first);
        // The cut is maximal: one more variable would pass the budget. GetBulk is never answered
        // tooBig, even with a budget of 0.
        if (cut.variables.size() < whole.variables.size()) {
            EXPECT_GT(PduProcessor::variablesSize(cut.variables) + data::encodedSize(whole.variables[cut.variables.size()]),
                      budget);
        }
    }
}

TEST_F(RequestsTest, OversizedResponsesAreTooBig)
{
    const data::VariableList variables = test::nulls({SYS_DESCR});
    // needed is the exact size of the answer's variables, so needed - 1 is the largest budget that
    // fails.
    const std::size_t needed = PduProcessor::variablesSize(answer(request(data::PDU_GET, variables)).variables);
    EXPECT_EQ(answer(request(data::PDU_GET, variables), needed).errorStatus, 0);
    const data::Pdu tooBig = answer(request(data::PDU_GET, variables), needed - 1);
    EXPECT_EQ(tooBig.type, data::PDU_RESPONSE);
    EXPECT_EQ(tooBig.errorStatus, 1);
    EXPECT_EQ(tooBig.errorIndex, 0);
    EXPECT_TRUE(tooBig.variables.empty());

    // A Set whose answer could not be sent is not carried out.
    const data::VariableList set = {{id(FIRST), integer(5)}};
    // A Set answer echoes the request's variables, so their size is the answer's size.
    EXPECT_EQ(answer(request(data::PDU_SET, set), PduProcessor::variablesSize(set) - 1).errorStatus, 1);
    EXPECT_EQ(mib.first->get().get<int>(), 1);
    EXPECT_TRUE(mib.journal.take().empty());
}

TEST_F(RequestsTest, SetCommitsOrTakesBackInReverseOrder)
{
    data::VariableList variables = {{id(FIRST), integer(10)}, {id(SECOND), integer(20)},
                                    {id("1.3.6.1.4.1.99999.3.1.2.1"), octets("uno")}};
    data::Pdu pdu = answer(request(data::PDU_SET, variables));
    EXPECT_EQ(pdu.errorStatus, 0);
    EXPECT_TRUE(pdu.variables == variables);
    EXPECT_EQ(mib.first->get().get<int>(), 10);
    EXPECT_EQ(mib.second->get().get<int>(), 20);
    EXPECT_TRUE(mib.table->name(1) == octets("uno"));
    // take() empties the journal, so later checks see only their own entries.
    mib.journal.take();

    // The table's assignment fails when executed: both scalars go back.
    test::SlotAssignment::failures() = {"row 1"};
    variables = {{id(FIRST), integer(11)}, {id(SECOND), integer(21)}, {id("1.3.6.1.4.1.99999.3.1.2.1"), octets("x")}};
    pdu = answer(request(data::PDU_SET, variables));
    test::SlotAssignment::failures().clear();
    // The failing assignment's error is not an SNMP error: no variable named.
    EXPECT_EQ(pdu.errorStatus, 14);
    EXPECT_EQ(pdu.errorIndex, 0);
    EXPECT_TRUE(pdu.variables == variables);
    EXPECT_EQ(mib.first->get().get<int>(), 10);
    EXPECT_EQ(mib.second->get().get<int>(), 20);
    const std::vector<std::string> journal = mib.journal.take();
    // Two executions are followed by their undos in reverse order. Each undo entry repeats its
    // execution entry with the first four characters replaced by "undo ".
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[2], "undo " + journal[1].substr(4));
    EXPECT_EQ(journal[3], "undo " + journal[0].substr(4));

    // Undo failing too.
    test::SlotAssignment::failures() = {"row 1"};
    // Undo fails for both scalars, so the answer is undoFailed, 15, again with index 0.
    test::SlotAssignment::undoFailures() = {"first", "second"};
    pdu = answer(request(data::PDU_SET, variables));
    test::SlotAssignment::failures().clear();
    test::SlotAssignment::undoFailures().clear();
    EXPECT_EQ(pdu.errorStatus, 15);
    EXPECT_EQ(pdu.errorIndex, 0);
    mib.journal.take();
}

TEST_F(RequestsTest, SetRefusalsChangeNothing)
{
    const struct {
        data::VariableList variables;
        int32_t status;
        int32_t index;
    } table[] = {
        {{{id(FIRST), integer(5)}, {id("1.3.6.1.9.1"), integer(5)}}, 17, 2},   // no object: notWritable
        {{{id(FIRST), integer(5)}, {id(SYS_DESCR), octets("x")}}, 17, 2},      // read-only scalar
        {{{id(FIRST), octets("five")}}, 7, 1},                                 // wrong type
        {{{id("1.3.6.1.4.1.99999.1.1"), integer(5)}}, 11, 1},                  // no creation
        {{{id("1.3.6.1.4.1.99999.3.1.2.7"), octets("x")}}, 11, 1},             // no such row
        {{{id(FIRST), integer(5)}, {id(FIRST), octets("x")}}, 7, 1},           // the first occurrence is named
    };
    // Each refusal echoes the request's variables. After all rows, FIRST is unchanged and the
    // journal is empty, so no refused Set was partly carried out.
    for (const auto& row : table) {
        const data::Pdu pdu = answer(request(data::PDU_SET, row.variables));
        EXPECT_EQ(pdu.errorStatus, row.status);
        EXPECT_EQ(pdu.errorIndex, row.index);
        EXPECT_TRUE(pdu.variables == row.variables);
    }
    EXPECT_EQ(mib.first->get().get<int>(), 1);
    EXPECT_TRUE(mib.journal.take().empty());
}

TEST_F(RequestsTest, OtherPduTypesAndFailuresInsideGetBulk)
{
    // What is not a request is not answered: an answer to a forged Response
    // or Report would start two agents answering each other.
    for (data::PduType type : {data::PDU_RESPONSE, data::PDU_INFORM, data::PDU_TRAP_V2, data::PDU_REPORT}) {
        // messageOf gives the text of what the call throws, or "no exception". Such PDUs raise an
        // error instead of getting a response.
        EXPECT_EQ(debug::test::messageOf([&] { answer(request(type, test::nulls({SYS_DESCR}), 0, 4)); }),
                  "SNMP PDU is not a request")
            << type;
    }
    // A scalar that fails: a Get names it, a GetBulk through it answers
    // genErr with index 0 and the request's variables.
    store.add(id("1.3.6.1.4.1.99999.9"), base::make_shared<scalar::Object>(base::SharedPtr<scalar::Scalar>(new Broken())));
    const data::Pdu get = answer(request(data::PDU_GET, test::nulls({SYS_DESCR, "1.3.6.1.4.1.99999.9.0"})));
    EXPECT_EQ(get.errorStatus, 7);
    EXPECT_EQ(get.errorIndex, 2);
    const data::VariableList variables = test::nulls({SYS_DESCR, "1.3.6.1.4.1.99999.3.1.3.1"});
    const data::Pdu bulk = answer(request(data::PDU_GET_BULK, variables, 1, 3));
    EXPECT_EQ(bulk.errorStatus, 5);
    EXPECT_EQ(bulk.errorIndex, 0);
    EXPECT_TRUE(bulk.variables == variables);
    // An arc above 255 in a string index fails a Get with genErr.
    store.add(id("1.3.6.1.4.1.99999.4"), base::make_shared<table::Object>(base::SharedPtr<table::Table>(new test::StringTable())));
    const data::Pdu arc = answer(request(data::PDU_GET, test::nulls({"1.3.6.1.4.1.99999.4.1.1.300"})));
    EXPECT_EQ(arc.errorStatus, 5);
    EXPECT_EQ(arc.errorIndex, 1);
    // getIndex gives the 1-based position of the first variable with that id, or 0 when none has
    // it. Here 1.2 is first at position 2.
    EXPECT_EQ(Request::getIndex(test::nulls({"1.1", "1.2", "1.2"}), id("1.2")), 2);
    EXPECT_EQ(Request::getIndex(test::nulls({"1.1"}), id("1.3")), 0);
}

TEST_F(RequestsTest, MessageProcessorChecksVersionAndCommunity)
{
    const MessageProcessor processor(store, "Secret");
    data::Message request;
    request.version = data::VERSION_2C;
    request.community = "Secret";
    request.data.pdu = this->request(data::PDU_GET_BULK, test::nulls({SYS_DESCR}), 0, 1);
    request.data.pdu.requestId = 4711;
    data::Message response;
    // The response copies the request's version, community and request id.
    processor.process(request, response, net::SocketAddress());
    EXPECT_EQ(response.version, data::VERSION_2C);
    EXPECT_EQ(response.community, "Secret");
    EXPECT_EQ(response.data.pdu.requestId, 4711);
    EXPECT_EQ(response.data.pdu.type, data::PDU_RESPONSE);
    EXPECT_EQ(names(response.data.pdu), std::vector<std::string>{SYS_NAME});

    // SNMPv1 has no GetBulk.
    request.version = data::VERSION_1;
    EXPECT_EQ(debug::test::messageOf([&] { processor.process(request, response, net::SocketAddress()); }),
              "GetBulk in an SNMPv1 message");
    request.data.pdu.type = data::PDU_GET_NEXT;
    // The same request as GetNext in SNMPv1 is answered in version 1.
    processor.process(request, response, net::SocketAddress());
    EXPECT_EQ(response.version, data::VERSION_1);
    EXPECT_EQ(names(response.data.pdu), std::vector<std::string>{SYS_NAME});
    request.version = data::VERSION_2C;

    // The community must match exactly: another case, a prefix, a trailing blank or an empty
    // string is refused.
    for (const char* community : {"secret", "Secre", "Secret ", ""}) {
        request.community = community;
        EXPECT_EQ(debug::test::messageOf([&] { processor.process(request, response, net::SocketAddress()); }),
                  "authentication failed")
            << community;
    }
    request.community = "Secret";
    // Version 3 is refused even with the right community.
    request.version = data::VERSION_3;
    EXPECT_EQ(debug::test::messageOf([&] { processor.process(request, response, net::SocketAddress()); }),
              "unsupported SNMP protocol version");

    // A processor set up with an empty community accepts only the empty community.
    const MessageProcessor open(store, "");
    request.version = data::VERSION_2C;
    EXPECT_NE(debug::test::messageOf([&] { open.process(request, response, net::SocketAddress()); }), "no exception");
    request.community = "";
    EXPECT_EQ(debug::test::messageOf([&] { open.process(request, response, net::SocketAddress()); }), "no exception");
}

TEST_F(RequestsTest, Version1RequestsAreAnsweredInVersion1Terms)
{
    const MessageProcessor processor(store, "public");
    const data::VariableList missing = test::nulls({SYS_DESCR, "1.3.6.1.9.9.0", "1.3.6.1.2.1.1.1.1"});
    const struct {
        data::PduType type;
        data::VariableList variables;
        int32_t v2Status;
        int32_t v2Index;
        int32_t v1Status;
        int32_t v1Index;
    } table[] = {
        // noSuchObject, noSuchInstance and endOfMibView are noSuchName.
        {data::PDU_GET, missing, 0, 0, 2, 2},
        {data::PDU_GET, test::nulls({SYS_DESCR, "1.3.6.1.2.1.1.1.1"}), 0, 0, 2, 2},
        {data::PDU_GET_NEXT, test::nulls({SYS_DESCR, "1.3.6.1.4.1.99999.3.1.3.2"}), 0, 0, 2, 2},
        // What cannot be written: notWritable, noCreation.
        {data::PDU_SET, {{id(FIRST), integer(5)}, {id(SYS_DESCR), octets("x")}}, 17, 2, 2, 2},
        {data::PDU_SET, {{id("1.3.6.1.9.1"), integer(5)}}, 17, 1, 2, 1},
        {data::PDU_SET, {{id("1.3.6.1.4.1.99999.3.1.2.7"), octets("x")}}, 11, 1, 2, 1},
        // A value of the wrong type: badValue.
        {data::PDU_SET, {{id(SECOND), integer(3)}, {id(FIRST), octets("five")}}, 7, 2, 3, 2},
        // The rest stays.
        {data::PDU_GET, test::nulls({SYS_DESCR, SYS_NAME}), 0, 0, 0, 0},
    };
    for (const auto& row : table) {
        data::Message request;
        request.community = "public";
        request.data.pdu = this->request(row.type, row.variables);
        // Each row goes out in both versions. The v2 columns are the plain answer; the v1 columns
        // are its translation.
        for (data::Version version : {data::VERSION_2C, data::VERSION_1}) {
            request.version = version;
            data::Message response;
            processor.process(request, response, net::SocketAddress());
            const bool v1 = version == data::VERSION_1;
            EXPECT_EQ(response.data.pdu.errorStatus, v1 ? row.v1Status : row.v2Status) << version << " " << row.type;
            EXPECT_EQ(response.data.pdu.errorIndex, v1 ? row.v1Index : row.v2Index) << version << " " << row.type;
            if (!v1)
                continue;
            // A v1 error response echoes the request's variables.
            if (row.v1Status != 0) {
                EXPECT_TRUE(response.data.pdu.variables == row.variables) << row.type;
            }
            for (const data::Variable& variable : response.data.pdu.variables) {
                // No v1 answer carries an exception value: each type is ordered before the
                // exception types.
                EXPECT_LT(variable.second.type(), data::VALUE_NO_SUCH_OBJECT) << row.type;
            }
        }
    }
    // None of the Set rows changed anything.
    EXPECT_TRUE(mib.journal.take().empty());

    // A failure while applying: commitFailed and undoFailed are genErr.
    test::SlotAssignment::failures() = {"second"};
    data::Message request;
    request.version = data::VERSION_1;
    request.community = "public";
    request.data.pdu = this->request(data::PDU_SET, {{id(FIRST), integer(8)}, {id(SECOND), integer(9)}});
    data::Message response;
    processor.process(request, response, net::SocketAddress());
    EXPECT_EQ(response.data.pdu.errorStatus, 5);
    test::SlotAssignment::undoFailures() = {"first"};
    processor.process(request, response, net::SocketAddress());
    test::SlotAssignment::failures().clear();
    test::SlotAssignment::undoFailures().clear();
    EXPECT_EQ(response.data.pdu.errorStatus, 5);
    mib.journal.take();
}

// SNMPv1 has no Counter64: a walk steps over such objects, a get of one
// answers noSuchName; SNMPv2c sees them.
TEST_F(RequestsTest, Version1StepsOverCounter64)
{
    store::Store big;
    auto counter = [] { return base::make_shared<scalar::Object>(base::SharedPtr<scalar::Scalar>(new Big())); };
    big.add(id("1.3.6.1.4.1.99999.1"), counter());
    big.add(id("1.3.6.1.4.1.99999.2"), counter());
    // Three Counter64 objects surround the test MIB's FIRST scalar at 99999.3.
    big.add(id("1.3.6.1.4.1.99999.3"), base::make_shared<scalar::Object>(mib.first));
    big.add(id("1.3.6.1.4.1.99999.4"), counter());
    const MessageProcessor processor(big, "public");
    const struct {
        data::PduType type;
        const char* asked;
        data::Version version;
        int32_t status;
        int32_t index;
        const char* answered;
    } table[] = {
        {data::PDU_GET_NEXT, "1.3.6.1.4.1.99999", data::VERSION_2C, 0, 0, "1.3.6.1.4.1.99999.1.0"},
        {data::PDU_GET_NEXT, "1.3.6.1.4.1.99999", data::VERSION_1, 0, 0, "1.3.6.1.4.1.99999.3.0"},
        {data::PDU_GET_NEXT, "1.3.6.1.4.1.99999.3.0", data::VERSION_1, 2, 1, "1.3.6.1.4.1.99999.3.0"},
        {data::PDU_GET, "1.3.6.1.4.1.99999.2.0", data::VERSION_2C, 0, 0, "1.3.6.1.4.1.99999.2.0"},
        {data::PDU_GET, "1.3.6.1.4.1.99999.2.0", data::VERSION_1, 2, 1, "1.3.6.1.4.1.99999.2.0"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.asked) + " v" + std::to_string(row.version));
        data::Message request;
        request.version = row.version;
        request.community = "public";
        request.data.pdu = this->request(row.type, test::nulls({row.asked}));
        data::Message response;
        processor.process(request, response, net::SocketAddress());
        EXPECT_EQ(response.data.pdu.errorStatus, row.status);
        EXPECT_EQ(response.data.pdu.errorIndex, row.index);
        if (row.status == 0) {
            EXPECT_EQ(names(response.data.pdu), std::vector<std::string>{row.answered});
        }
    }
}

TEST_F(RequestsTest, RefusedMessagesAreNotDecodedFurther)
{
    // A wrong community or version ends the reading before the PDU, which
    // here would not even decode.
    const MessageProcessor processor(store, "public");
    // decode checks version and community as it reads, using the processor passed in. A refused
    // message throws before the PDU's bytes are reached.
    const struct {
        const char* bytes;
        const char* error;
    } table[] = {
        {"30 0E 02 01 01 04 07 70 72 69 76 61 74 65 FF", "authentication failed"},
        {"30 0D 02 01 01 04 06 70 75 62 6C 69 63 FF", "ASN.1 tag unsupported"}, // the right community: the PDU is read
        {"30 05 02 01 03 FF FF", "unsupported SNMP protocol version"},
        {"30 05 02 01 02 FF FF", "unsupported SNMP protocol version"},
    };
    for (const auto& row : table) {
        data::Message message;
        EXPECT_EQ(debug::test::messageOf([&] { data::decode(test::bytes(row.bytes), message, &processor); }), row.error)
            << row.bytes;
    }
}

TEST_F(RequestsTest, MessageProcessorBoundsTheWholeMessage)
{
    // The limit bounds the whole encoded response, not just its variables. A 1000-repetition walk
    // from "1" would exceed each limit, yet every answer keeps at least one variable.
    for (std::size_t limit : {std::size_t(100), std::size_t(200), std::size_t(484)}) {
        const MessageProcessor processor(store, "public", limit);
        data::Message request;
        request.version = data::VERSION_2C;
        request.community = "public";
        request.data.pdu = this->request(data::PDU_GET_BULK, test::nulls({"1"}), 0, 1000);
        data::Message response;
        processor.process(request, response, net::SocketAddress());
        std::vector<unsigned char> bytes;
        data::encode(response, bytes);
        EXPECT_LE(bytes.size(), limit);
        EXPECT_FALSE(response.data.pdu.variables.empty()) << limit;
    }
}

} // namespace
} // namespace requests
} // namespace snmp
} // namespace tamrix
