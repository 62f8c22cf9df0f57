/*
 * Tests Function, a copyable wrapper for callables with a fixed signature, and make_function,
 * which deduces that signature. It covers free functions, lambdas, and pointers to data members
 * and member functions. It also covers the value semantics of copies and moves, the isSet
 * assertion when an empty wrapper is called, and composition with *, where f * g calls g first and
 * passes its result to f.
 */
#include "libbase/Function.h"

#include "libdebug/Exception.h"
#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using base::Function;

namespace {

// Provides a data member plus a non-const and a const member function to wrap.
struct Account {
    std::string owner;
    int balance = 0;
    int deposit(int amount) { return balance += amount; }
    int doubled() const { return 2 * balance; }
};

int twice(int x)
{
    return 2 * x;
}

using debug::test::assertionOf;

} // namespace

TEST(FunctionTest, WrapsFunctionsObjectsAndMembers)
{
    Function<int(int)> pointer(twice);
    EXPECT_EQ(pointer(21), 42);

    int offset = 5;
    Function<int(int)> lambda([offset](int x) { return x + offset; });
    EXPECT_EQ(lambda(1), 6);

    Account account{"ann", 10};
    // A pointer to a data member becomes a function from the object to a reference to that member,
    // so assigning through the result changes the account.
    Function<int&(Account&)> balance(&Account::balance);
    balance(account) = 30;
    EXPECT_EQ(account.balance, 30);
    // The object may also be passed by pointer; the address comparison shows that a reference to
    // the member is returned, not a copy.
    Function<const std::string&(const Account*)> owner(&Account::owner);
    EXPECT_EQ(&owner(&account), &account.owner);

    Function<int(Account&, int)> deposit(&Account::deposit);
    EXPECT_EQ(deposit(account, 12), 42);

    // The int result is discarded because the signature returns void.
    Function<void(int)> discard(twice);
    discard(1);
}

// Each copy holds its own callable. The copy made after one call continues from 1 on its own, and
// counter goes on from 1 separately; a later assignment copies counter's state of 2 in the same
// way.
TEST(FunctionTest, CopiesDoNotShareState)
{
    Function<int()> counter([n = 0]() mutable { return ++n; });
    EXPECT_EQ(counter(), 1);
    Function<int()> copy(counter);
    EXPECT_EQ(copy(), 2);
    EXPECT_EQ(copy(), 3);
    EXPECT_EQ(counter(), 2);

    Function<int()> assigned;
    assigned = counter;
    EXPECT_EQ(assigned(), 3);
    EXPECT_EQ(counter(), 3);
}

// Calling an empty wrapper throws the isSet assertion, which assertionOf turns into its message. A
// null function pointer, a moved-from wrapper and a copy of an empty wrapper are all unset.
TEST(FunctionTest, UnsetFunctionsAreRefused)
{
    Function<int(int)> unset;
    EXPECT_FALSE(unset.isSet());
    EXPECT_EQ(assertionOf([&] { unset(1); }), "Assertion 'isSet()' failed");

    int (*null)(int) = nullptr;
    Function<int(int)> fromNull(null);
    EXPECT_FALSE(fromNull.isSet());
    EXPECT_EQ(assertionOf([&] { fromNull(1); }), "Assertion 'isSet()' failed");

    Function<int(int)> moved(twice);
    Function<int(int)> target(std::move(moved));
    EXPECT_TRUE(target.isSet());
    EXPECT_FALSE(moved.isSet());
    EXPECT_FALSE(Function<int(int)>(Function<int(int)>()).isSet());
}

// f * g passes x to g and then g's result to f, so "x" becomes "xg" and then "xgf".
TEST(FunctionTest, CompositionCallsInnerThenOuter)
{
    Function<std::string(const std::string&)> f([](const std::string& s) { return s + "f"; });
    Function<std::string(std::string)> g([](std::string s) { return s + "g"; });
    Function<std::string(std::string)> fg = f * g;
    EXPECT_EQ(fg("x"), "xgf");
    EXPECT_EQ((g * f)("x"), "xfg");

    // A copy of a composition is a deep copy.
    Function<int()> counter([n = 0]() mutable { return ++n; });
    // Copying a composition copies both parts. composed has counted to 1; the copy continues from
    // 1 and gives twice(2) = 4, and composed then also gives 4 from its own counter.
    Function<int()> composed = base::make_function(twice) * counter;
    EXPECT_EQ(composed(), 2);
    Function<int()> copy(composed);
    EXPECT_EQ(copy(), 4);
    EXPECT_EQ(composed(), 4);
}

// An unset inner part fails before the outer is called. With an unset outer, the inner runs once
// before the failure.
TEST(FunctionTest, CompositionChecksInnerFirst)
{
    int outerCalls = 0;
    int innerCalls = 0;
    Function<int(int)> outer([&](int x) { ++outerCalls; return x; });
    Function<int(int)> inner([&](int x) { ++innerCalls; return x; });
    const Function<int(int)> unset;

    EXPECT_EQ(assertionOf([&] { (outer * unset)(1); }), "Assertion 'isSet()' failed");
    EXPECT_EQ(outerCalls, 0);
    EXPECT_EQ(assertionOf([&] { (unset * inner)(1); }), "Assertion 'isSet()' failed");
    EXPECT_EQ(innerCalls, 1);
}

// Deduction gives a data member pointer the signature const int&(const Account&) and a const
// member function the signature int(const Account&). An explicit template argument overrides the
// deduced signature, here widening the result to long.
TEST(FunctionTest, MakeFunctionDeducesTheSignature)
{
    Function<int(int)> pointer = base::make_function(twice);
    EXPECT_EQ(pointer(4), 8);

    auto lambda = base::make_function([](int a, int b) { return a * b; });
    EXPECT_EQ(lambda(6, 7), 42);

    Account account{"bob", 3};
    Function<const int&(const Account&)> balance = base::make_function(&Account::balance);
    EXPECT_EQ(&balance(account), &account.balance);
    Function<int(Account&, int)> deposit = base::make_function(&Account::deposit);
    EXPECT_EQ(deposit(account, 2), 5);
    Function<int(const Account&)> doubled = base::make_function(&Account::doubled);
    EXPECT_EQ(doubled(account), 10);

    auto explicitSignature = base::make_function<long(int)>([](int x) { return x + 1; });
    EXPECT_EQ(explicitSignature(1), 2L);

    // A member accessor composes with a function on the member.
    Function<int(const Account&)> doubledBalance = base::make_function(twice) * balance;
    EXPECT_EQ(doubledBalance(account), 10);
}
