/*
 * Tests ownership in SharedPtr and UniquePtr. Tracked keeps a shared int in step with how many
 * objects are alive, so each test proves destruction by reading that count. FailingDelete deletes
 * and then throws. makeFailing wires it in as the release policy through make_destructor and
 * make_counter_from_dtor. With it, the tests show that reset and assignment report a policy
 * failure, while a destructor drops the failure.
 */
#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tamrix;
using base::SharedPtr;
using base::UniquePtr;

namespace {

// The destructor is virtual, so deleting a Derived through a Tracked pointer still decrements the
// count.
struct Tracked {
    explicit Tracked(int& alive) : alive(alive) { ++alive; }
    virtual ~Tracked() { --alive; }
    int& alive;
};

struct Derived : Tracked {
    using Tracked::Tracked;
};

// A policy that fails, as joining a thread whose task failed does.
struct FailingDelete {
    void operator()(Tracked* object) const
    {
        // Deleting before the throw means the object is gone even though the failure is reported,
        // so the count returns to 0.
        delete object;
        throw debug::Exception("task failed", "task.cpp", 5);
    }
};

SharedPtr<Tracked> makeFailing(int& alive)
{
    Tracked* object = new Tracked(alive);
    return SharedPtr<Tracked>(object,
                              base::make_counter_from_dtor(base::make_destructor(object, FailingDelete())));
}

} // namespace

TEST(SharedPtrTest, EmptyPointersDoNothing)
{
    SharedPtr<int> empty;
    SharedPtr<int> copy(empty);
    EXPECT_TRUE(copy.empty());
    EXPECT_NO_THROW(copy.reset());
    EXPECT_EQ(copy.useCount(), 0);
}

TEST(SharedPtrTest, LastOwnerDestroysOnceAcrossConversions)
{
    int alive = 0;
    SharedPtr<void> keeper;
    {
        // Three owners share one count: derived, base and keeper. Only keeper, a SharedPtr<void>,
        // outlives the block, so one object stays alive until it resets.
        SharedPtr<Derived> derived = base::make_shared<Derived>(alive);
        SharedPtr<Tracked> base(derived);
        keeper = derived;
        EXPECT_EQ(derived.useCount(), 3);
    }
    EXPECT_EQ(alive, 1);
    keeper.reset();
    EXPECT_EQ(alive, 0);
}

TEST(SharedPtrTest, SelfAssignmentKeepsObject)
{
    int alive = 0;
    SharedPtr<Tracked> p(new Tracked(alive));
    SharedPtr<Tracked>& alias = p;
    // The assignment must not release the object it is about to keep; the count stays 1 and the
    // object stays alive.
    p = alias;
    EXPECT_EQ(p.useCount(), 1);
    EXPECT_EQ(alive, 1);
}

TEST(SharedPtrTest, FakeSharedLeavesObjectAlive)
{
    int alive = 0;
    Tracked local(alive);
    {
        // fake_shared owners never delete; local itself ends at the end of the test.
        SharedPtr<Tracked> p = base::fake_shared(local);
        SharedPtr<Tracked> q = p;
    }
    EXPECT_EQ(alive, 1);
}

TEST(SharedPtrTest, ResetReportsPolicyFailureDestructorDropsIt)
{
    int alive = 0;
    SharedPtr<Tracked> p = makeFailing(alive);
    SharedPtr<Tracked> second = p;
    EXPECT_NO_THROW(second.reset()); // not the last owner
    try {
        p.reset();
        FAIL() << "reset of the last owner did not report the failure";
    } catch (const debug::Exception& e) {
        EXPECT_EQ(e.message(), "task failed");
    }
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(alive, 0);

    // The last owner goes out of scope here, and the failure does not escape, yet the object is
    // still deleted.
    EXPECT_NO_THROW({ SharedPtr<Tracked> q = makeFailing(alive); });
    EXPECT_EQ(alive, 0);

    SharedPtr<Tracked> r = makeFailing(alive);
    EXPECT_THROW(r = SharedPtr<Tracked>(), debug::Exception); // assignment releases like reset
}

TEST(SharedPtrTest, OrdersByTarget)
{
    int values[2] = {0, 0};
    // Neighbouring array elements have increasing addresses, so a < b shows that ordering follows
    // the target address.
    SharedPtr<int> a = base::fake_shared(values[0]);
    SharedPtr<int> b = base::fake_shared(values[1]);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
}

TEST(UniquePtrTest, MoveAndResetEndOldContent)
{
    int alive = 0;
    UniquePtr<Tracked> p(new Tracked(alive));
    UniquePtr<Tracked> q(std::move(p));
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(alive, 1);
    // The old Tracked ends and the new Derived begins, so the count stays at 1.
    q.reset(new Derived(alive));
    EXPECT_EQ(alive, 1);
    // release gives up ownership without deleting, so the count stays at 1 until the explicit
    // delete.
    Tracked* raw = q.release();
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(alive, 1);
    delete raw;
    EXPECT_EQ(alive, 0);

    Tracked* failing = new Tracked(alive);
    UniquePtr<Tracked> f(failing, base::make_destructor(failing, FailingDelete()));
    // UniquePtr reports a failing release policy from reset, the same way SharedPtr does.
    EXPECT_THROW(f.reset(), debug::Exception);
    EXPECT_EQ(alive, 0);
}

namespace {

base::UniquePtrProxy<Tracked> handOut(int& alive)
{
    return UniquePtr<Tracked>(new Tracked(alive));
}

} // namespace

TEST(UniquePtrTest, ProxyCarriesOwnershipAndAssignmentEndsOldContent)
{
    int alive = 0;
    UniquePtr<Tracked> p(handOut(alive));
    EXPECT_FALSE(p.empty());
    EXPECT_EQ(alive, 1);
    // Assigning from a proxy destroys the previous object, so the count stays at 1 rather than
    // reaching 2.
    p = handOut(alive);
    EXPECT_EQ(alive, 1);
    p.reset();
    EXPECT_EQ(alive, 0);
}

TEST(SharedPtrTest, MakeSharedPassesReferencesThroughTheWrapper)
{
    int alive = 0;
    // The wrapper makes Tracked receive a reference to alive; otherwise it would count in a copy
    // and alive would stay 0.
    SharedPtr<Tracked> p = base::make_shared<Tracked>(base::ReferenceWrapper<int>(alive));
    EXPECT_EQ(alive, 1);
    p.reset();
    EXPECT_EQ(alive, 0);
}
