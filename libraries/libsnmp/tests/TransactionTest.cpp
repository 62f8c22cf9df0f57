/*
 * Checks that a transaction executes its assignments in the order added and, when one throws,
 * undoes those already done in reverse before throwing CommitFailed, or UndoFailed when an undo
 * itself throws. Leaf writes each execute and undo as a line in a shared log and can fail at a
 * chosen step, so each expected log shows exactly which steps ran and in what order. Composites
 * nest leaves, so rollback is also checked across composite boundaries.
 */
#include "libsnmp/object/CompositeAssignment.h"
#include "libsnmp/object/Transaction.h"

#include "SnmpTestSupport.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace snmp {
namespace object {
namespace {

// A leaf that records "do X" and "undo X", failing where told to.
class Leaf : public Assignment {
public:
    // NONE never throws. EXECUTE_SNMP throws NotWritable carrying m_id, EXECUTE_OTHER throws a
    // plain runtime_error, and UNDO throws only from undo().
    enum Failure { NONE, EXECUTE_SNMP, EXECUTE_OTHER, UNDO };

    // log is held by reference, so it must outlive the leaf. All leaves of a test share one log,
    // so entries from different leaves can be compared in order.
    Leaf(std::string name, std::vector<std::string>& log, Failure failure = NONE, data::ObjectId id = {})
        : m_name(std::move(name)), m_log(log), m_failure(failure), m_id(std::move(id))
    {
    }

    void execute() override
    {
        // A failing execute logs nothing, so no expected log holds a "do" line for the leaf that
        // failed.
        if (m_failure == EXECUTE_SNMP)
            throw data::NotWritable(m_id, __FILE__, __LINE__);
        if (m_failure == EXECUTE_OTHER)
            throw std::runtime_error("broken");
        m_log.push_back("do " + m_name);
    }

    void undo() override
    {
        if (m_failure == UNDO)
            throw std::runtime_error("cannot undo");
        m_log.push_back("undo " + m_name);
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    Failure m_failure;
    data::ObjectId m_id;
};

// Wraps a Leaf as the Assignment pointer that Transaction::add and CompositeAssignment::add take.
base::SharedPtr<Assignment> leaf(const std::string& name, std::vector<std::string>& log,
                                 Leaf::Failure failure = Leaf::NONE, const data::ObjectId& id = {})
{
    return base::SharedPtr<Assignment>(new Leaf(name, log, failure, id));
}

// An object's composite of leaves, as the store and scalars nest them.
base::SharedPtr<Assignment> composite(std::vector<base::SharedPtr<Assignment>> children)
{
    base::SharedPtr<CompositeAssignment> result = base::make_shared<CompositeAssignment>();
    for (const auto& child : children)
        result->add(child);
    return result;
}

TEST(TransactionTest, EmptyCommitDoesNothing)
{
    Transaction transaction;
    EXPECT_NO_THROW(transaction.commit());
}

TEST(TransactionTest, FailedLeafTakesBackEverythingBeforeItInReverse)
{
    std::vector<std::string> log;
    Transaction transaction;
    transaction.add(composite({leaf("a1", log), leaf("a2", log)}));
    // b2 fails after a1, a2 and b1 have run, so c1 is never executed.
    transaction.add(composite({leaf("b1", log), leaf("b2", log, Leaf::EXECUTE_SNMP, test::id("1.3.6.2"))}));
    transaction.add(composite({leaf("c1", log)}));
    try {
        transaction.commit();
        FAIL() << "no exception";
    } catch (const data::CommitFailed& e) {
        // The id comes from b2's NotWritable, but the status 14 and the message belong to the
        // commit failure, not to not writable.
        EXPECT_EQ(e.id(), test::id("1.3.6.2"));
        EXPECT_EQ(e.status(), 14);
        EXPECT_EQ(e.message(), "commit failed");
    }
    // Rollback undoes b1 first, then a2 and a1, which is the reverse of execution, and it reaches
    // into the first composite, which had already finished.
    EXPECT_EQ(log, (std::vector<std::string>{"do a1", "do a2", "do b1", "undo b1", "undo a2", "undo a1"}));
}

TEST(TransactionTest, FirstLeafFailingTakesBackNothing)
{
    std::vector<std::string> log;
    Transaction transaction;
    transaction.add(composite({leaf("a1", log, Leaf::EXECUTE_SNMP, test::id("1.3.9")), leaf("a2", log)}));
    try {
        transaction.commit();
        FAIL() << "no exception";
    } catch (const data::CommitFailed& e) {
        EXPECT_EQ(e.id(), test::id("1.3.9"));
    }
    // Nothing ran before a1, so nothing is undone, and a2 never runs.
    EXPECT_TRUE(log.empty());
}

TEST(TransactionTest, OtherFailuresAndFailedUndo)
{
    std::vector<std::string> log;
    Transaction other;
    other.add(leaf("a", log));
    other.add(leaf("b", log, Leaf::EXECUTE_OTHER));
    try {
        other.commit();
        FAIL() << "no exception";
    } catch (const data::CommitFailed& e) {
        // A failure of another kind carries no id, so the commit failure's id stays empty.
        EXPECT_TRUE(e.id().empty());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"do a", "undo a"}));

    log.clear();
    Transaction undo;
    undo.add(leaf("a", log));
    undo.add(leaf("b", log, Leaf::UNDO));
    undo.add(leaf("c", log));
    // d fails after a, b and c ran. Rollback undoes c, then b's undo throws.
    undo.add(leaf("d", log, Leaf::EXECUTE_SNMP, test::id("1.3.4")));
    try {
        undo.commit();
        FAIL() << "no exception";
    } catch (const data::UndoFailed& e) {
        // The undo failure still reports the id of d's original failure, with status 15.
        EXPECT_EQ(e.id(), test::id("1.3.4"));
        EXPECT_EQ(e.status(), 15);
    }
    // a and b stay applied: taking back stopped at b.
    EXPECT_EQ(log, (std::vector<std::string>{"do a", "do b", "do c", "undo c"}));
}

TEST(TransactionTest, AddingRewindsTheCursor)
{
    std::vector<std::string> log;
    CompositeAssignment group;
    group.add(leaf("a", log));
    group.add(leaf("b", log, Leaf::EXECUTE_OTHER));
    // b's runtime_error passes out of execute unchanged, not as a commit failure.
    EXPECT_THROW(group.execute(), std::runtime_error);
    group.add(leaf("c", log));
    EXPECT_THROW(group.execute(), std::runtime_error);
    // The second execute started again from a rather than after it, and it failed at b again
    // before reaching c.
    EXPECT_EQ(log, (std::vector<std::string>{"do a", "do a"}));
    group.undo();
    EXPECT_EQ(group.size(), 0u);
    // After undo the group reports no children, and the last log entry is a's undo.
    EXPECT_EQ(log.back(), "undo a");
}

} // namespace
} // namespace object
} // namespace snmp
} // namespace tamrix
