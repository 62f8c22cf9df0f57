/*
 * Tests VariableContainer, NamedVariableContainer and toVariableName against a few VariableName
 * entries. A container hands out an entry's default until set() stores a value, keeps stored
 * values at stable references, and throws UndefinedVariable for an entry that has neither a
 * default nor a stored value. Copies and assignments own their values. A named container sets
 * values by the text in each entry's TestInfo, but only for entries already registered with set().
 */
#include "libbase/NamedVariableContainer.h"
#include "libbase/UndefinedVariable.h"
#include "libbase/VariableContainer.h"
#include "libbase/VariableName.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;

namespace {

struct TestInfo {
    std::string name;
};

using Text = base::VariableName<std::string, TestInfo>;
using Number = base::VariableName<int, TestInfo>;

const Text GREETING("hello", TestInfo{"greeting"});
// Built from the info alone, so it has no default: get() and set() without a value throw until a
// value is given.
const Text NO_DEFAULT(TestInfo{"no-default"});
const Number COUNT(3, TestInfo{"count"});
// These three entries share the text "same" but are distinct objects with distinct defaults, so
// the tests can tell them apart.
const Text SAME_NAME_FIRST("first", TestInfo{"same"});
const Text SAME_NAME_SECOND("second", TestInfo{"same"});
const Text SAME_NAME_THIRD("third", TestInfo{"same"});

// Runs f and returns the message of the UndefinedVariable it throws, or "no exception" so a failed
// expectation shows why; any other exception propagates to the test.
template <class F>
std::string undefined(F f)
{
    try {
        f();
    } catch (const base::UndefinedVariable& e) {
        return e.message();
    }
    return "no exception";
}

} // namespace

TEST(VariableContainerTest, DefaultsAndStoredValues)
{
    base::VariableContainer<TestInfo> c;
    // The const reference selects the get() that reads without storing anything.
    const base::VariableContainer<TestInfo>& readOnly = c;
    EXPECT_EQ(readOnly.get(GREETING), "hello");
    // get() did not store the default: it still follows the entry.
    EXPECT_EQ(&readOnly.get(GREETING), &GREETING.defaultValue);

    std::string& stored = c.set(GREETING);
    EXPECT_EQ(stored, "hello");
    // Once stored, the value is the container's own copy, so its address no longer matches the
    // default's.
    EXPECT_NE(&readOnly.get(GREETING), &GREETING.defaultValue);
    stored = "changed";
    EXPECT_EQ(readOnly.get(GREETING), "changed");
    // Registering again keeps the stored value.
    EXPECT_EQ(c.set(GREETING), "changed");

    // set() with a value returns a reference to the stored value, here 5.
    int& count = c.set(COUNT, 5);
    EXPECT_EQ(readOnly.get(COUNT), 5);
    c.set(COUNT, 6);
    EXPECT_EQ(count, 6); // replaced in place, references stay valid

    // The message carries the TestInfo name, so a missing default names the entry.
    EXPECT_EQ(undefined([&] { readOnly.get(NO_DEFAULT); }), "Undefined variable: no-default");
    EXPECT_EQ(undefined([&] { c.set(NO_DEFAULT); }), "Undefined variable: no-default");
    c.set(NO_DEFAULT, "now set");
    EXPECT_EQ(readOnly.get(NO_DEFAULT), "now set");
}

TEST(VariableContainerTest, CopiesNeverShareValues)
{
    base::VariableContainer<TestInfo> original;
    original.set(GREETING, "original");

    base::VariableContainer<TestInfo> copy(original);
    copy.set(GREETING) = "copy";
    EXPECT_EQ(original.get(GREETING), "original");

    base::VariableContainer<TestInfo> assigned;
    assigned = original;
    assigned.set(GREETING, "assigned");
    EXPECT_EQ(original.get(GREETING), "original");
    EXPECT_EQ(copy.get(GREETING), "copy");
}

TEST(VariableContainerTest, NamedLookup)
{
    base::NamedVariableContainer<std::string, TestInfo> c;
    // Lookup by text only finds entries registered with set(), so an unknown text throws like a
    // missing default.
    EXPECT_EQ(undefined([&] { c.set("greeting", "hi"); }), "Undefined variable: greeting");
    EXPECT_EQ(c.set(GREETING), "hello");
    c.set("greeting", "hi");
    EXPECT_EQ(c.get(GREETING), "hi");
    // Exact, case-sensitive match.
    EXPECT_EQ(undefined([&] { c.set("Greeting", "x"); }), "Undefined variable: Greeting");

    // Equal texts: registration keeps each entry's own value, and the text
    // sets every entry registered under it.
    c.set(SAME_NAME_FIRST);
    c.set(SAME_NAME_SECOND) = "own";
    EXPECT_EQ(c.get(SAME_NAME_FIRST), "first");
    EXPECT_EQ(c.get(SAME_NAME_SECOND), "own");
    c.set("same", "by name");
    EXPECT_EQ(c.get(SAME_NAME_FIRST), "by name");
    EXPECT_EQ(c.get(SAME_NAME_SECOND), "by name");
    // An entry of that text left unregistered is not touched.
    EXPECT_EQ(c.get(SAME_NAME_THIRD), "third");

    // A copy keeps the names and clones the values.
    base::NamedVariableContainer<std::string, TestInfo> copy(c);
    copy.set("greeting", "copied");
    copy.set("same", "in the copy");
    EXPECT_EQ(copy.get(GREETING), "copied");
    EXPECT_EQ(copy.get(SAME_NAME_FIRST), "in the copy");
    EXPECT_EQ(copy.get(SAME_NAME_SECOND), "in the copy");
    // The original still holds the values it had before the copy was changed.
    EXPECT_EQ(c.get(GREETING), "hi");
    EXPECT_EQ(c.get(SAME_NAME_SECOND), "by name");
}

TEST(VariableContainerTest, ToVariableName)
{
    // The prefix is dropped, the rest is lowercased and underscores become hyphens:
    // "ACL_CONNECT_DENIED" gives "acl-connect-denied".
    EXPECT_EQ(base::toVariableName("SMTP_MSG_ACL_CONNECT_DENIED", "SMTP_MSG_"),
              "acl-connect-denied");
    EXPECT_EQ(base::toVariableName("SMTP_MSG_OK", "SMTP_MSG_"), "ok");
    EXPECT_EQ(base::toVariableName("X_Mixed_Case", "X_"), "mixed-case");
    // An identifier without the prefix fails an assertion instead of producing a name.
    try {
        base::toVariableName("LOG_SECTION_X", "SMTP_MSG_");
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion 'base::startsWith(identifier, prefix)' failed");
    }
}
