/*
 * Checks the chained-call literals: a map keeps the first value given for a key, a set drops
 * repeats, and a list keeps every value in the order given.
 */
#include "libbase/Literal.h"
#include "libbase/MapLiteral.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>
#include <string>

using namespace tamrix;

namespace {

// Built at static initialisation, as the tables of the system are.
const base::Literal<std::map<std::string, int>> COLOURS =
    base::Literal<std::map<std::string, int>>()("red", 0xff0000)("green", 0x00ff00)("red", 1);

const base::MapLiteral<std::string, int> ACTIONS = base::MapLiteral<std::string, int>()("accept", 1)("reject", 2);

} // namespace

TEST(LiteralTest, MapKeepsTheFirstValueOfAKey)
{
    // The second "red" is dropped, so two keys remain and red keeps its first value.
    EXPECT_EQ(COLOURS.size(), 2u);
    EXPECT_EQ(COLOURS.at("red"), 0xff0000);
    EXPECT_EQ(COLOURS.at("green"), 0x00ff00);

    EXPECT_EQ(ACTIONS.size(), 2u);
    EXPECT_EQ(ACTIONS.at("reject"), 2);
    base::MapLiteral<std::string, int> copy = ACTIONS;
    // Both calls only add: "reject" already holds 2 from ACTIONS, so 9 is ignored, while "drop" is
    // new.
    copy("reject", 9)("drop", 3);
    EXPECT_EQ(copy.at("reject"), 2);
    EXPECT_EQ(copy.at("drop"), 3);
}

TEST(LiteralTest, SetsIgnoreDuplicatesListsKeepOrder)
{
    const base::Literal<std::set<std::string>> names = base::Literal<std::set<std::string>>()("b")("a")("b");
    EXPECT_EQ(names, (std::set<std::string>{"a", "b"}));

    const base::Literal<std::list<int>> order = base::Literal<std::list<int>>()(3)(1)(3);
    EXPECT_EQ(order, (std::list<int>{3, 1, 3}));
}
