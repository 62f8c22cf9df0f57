// The scan budget: its limits, what a refused charge leaves, nesting, and
// the plain-text pass charging it before it makes anything.
#include "TreeText.h"

#include "libhtml/LimitExceeded.h"
#include "libstructure/LimitExceeded.h"
#include "libstructure/Plain.h"
#include "libstructure/ScanBudget.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using structure::ScanBudget;

TEST(ScanBudgetTest, RefusesThePastTheLimitChargeWhole)
{
    ScanBudget budget;
    ScanBudget::chargeNodes(ScanBudget::MAX_NODES - 1);
    try {
        ScanBudget::chargeNodes(2);
        FAIL() << "no limit";
    } catch (const html::LimitExceeded& limit) {
        EXPECT_STREQ(limit.what(), "Structure node limit exceeded");
    }
    EXPECT_EQ(budget.nodes(), ScanBudget::MAX_NODES - 1);
    ScanBudget::chargeNodes(1);

    ScanBudget::chargeText(ScanBudget::MAX_TEXT);
    EXPECT_THROW(ScanBudget::chargeText(1), structure::LimitExceeded);
    EXPECT_EQ(budget.text(), ScanBudget::MAX_TEXT);
    ScanBudget::chargeText(0);
}

TEST(ScanBudgetTest, OnlyTheInnermostBudgetOfTheThreadCounts)
{
    // None: nothing is counted.
    ScanBudget::chargeNodes(ScanBudget::MAX_NODES + 1);
    ScanBudget outer;
    {
        ScanBudget inner;
        ScanBudget::chargeText(5);
        EXPECT_EQ(inner.text(), 5u);
    }
    ScanBudget::chargeText(7);
    EXPECT_EQ(outer.text(), 7u);
}

TEST(ScanBudgetTest, PlainPassChargesBeforeItScans)
{
    base::Tree<structure::Node> tree;
    tree.append(tree.end(), structure::Node("mark"));
    ScanBudget budget;
    // "a b" is three tokens, charged first; the pass leaves a document, a
    // paragraph and a line over the two words, two more nodes than that.
    structure::parser::plain::scan(tree, tree.begin(), std::string("a b"));
    EXPECT_EQ(budget.text(), 3u);
    EXPECT_EQ(budget.nodes(), 5u);

    ScanBudget::chargeNodes(ScanBudget::MAX_NODES - budget.nodes() - 2);
    const std::string before = structure::test::dump(tree);
    EXPECT_THROW(structure::parser::plain::scan_inline(tree, tree.begin(), std::string("a b")),
                 structure::LimitExceeded);
    EXPECT_EQ(structure::test::dump(tree), before);
}
