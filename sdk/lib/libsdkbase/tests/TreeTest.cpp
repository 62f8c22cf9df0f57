// The converter-result tree and its walk: pre-order, the three visitor
// answers, the first match of a predicate, and a very deep chain walked and
// freed on a small stack.
#include "libsdkbase/Tree.h"

#include "libbase/tests/support/RunOnStack.h"
#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tamrix;
using sdkbase::Tree;
using sdkbase::TreeNode;

namespace {

typedef TreeNode<int> IntNode;

// 0 { 1 { 11 12 } 2 { 21 } 3 }
struct Sample {
    // The root holds 0 with children 1, 2 and 3; node 1 has 11 and 12, and node 2 has 21.
    Sample() : tree(0)
    {
        IntNode& one = tree.root().append(1);
        one.append(11);
        one.append(12);
        // append returns the new child, so this chain puts 21 below 2.
        tree.root().append(2).append(21);
        tree.root().append(3);
    }
    Tree<int> tree;
};

// Records every node it is called on and answers by the given rule.
struct Recorder {
    explicit Recorder(std::function<int(int)> answer) : answer(answer) {}
    // Each call records the value before answering, so visited shows the exact walk order.
    int operator()(const IntNode& node)
    {
        visited.push_back(node.value());
        return answer(node.value());
    }
    std::function<int(int)> answer;
    std::vector<int> visited;
};

struct EndsInOne {
    // In Sample this matches 1, 11 and 21.
    bool operator()(const IntNode& node) const { return node.value() % 10 == 1; }
};

} // namespace

TEST(SdkTreeTest, VisitorAnswersSteerThePreOrderWalk)
{
    Sample sample;
    struct Case {
        const char* name;
        std::function<int(int)> answer;
        std::vector<int> visited;
        int stoppedAt; // -1: the walk ran to its end
    };
    // Answer 0 goes on. Answer 1 stops the walk, and for_each returns the node that gave it.
    // Answer 2 skips that node's children but goes on with its siblings, so skipping the root ends
    // after one call and returns null.
    const Case cases[] = {
        {"on", [](int) { return 0; }, {0, 1, 11, 12, 2, 21, 3}, -1},
        {"stop", [](int v) { return v == 12 ? 1 : 0; }, {0, 1, 11, 12}, 12},
        {"skip", [](int v) { return v == 1 ? 2 : 0; }, {0, 1, 2, 21, 3}, -1},
        {"skip the start", [](int) { return 2; }, {0}, -1},
    };
    for (const Case& c : cases) {
        Recorder recorder(c.answer);
        const IntNode* stopped = sdkbase::for_each(sample.tree.root(), recorder);
        EXPECT_EQ(recorder.visited, c.visited) << c.name;
        EXPECT_EQ(stopped ? stopped->value() : -1, c.stoppedAt) << c.name;
    }

    // Below a node: its subtree only.
    Recorder below([](int) { return 0; });
    // Starting at node 1 walks only its subtree, never its siblings 2 and 3.
    sdkbase::for_each(sample.tree.root().children().front(), below);
    EXPECT_EQ(below.visited, (std::vector<int>{1, 11, 12}));

    try {
        // Any answer other than 0, 1 or 2 fails an assertion; 3 is tried here.
        sdkbase::for_each(sample.tree.root(), [](const IntNode&) { return 3; });
        ADD_FAILURE();
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion 'answer == VISIT_CONTINUE' failed");
    }
}

TEST(SdkTreeTest, FindIfOpReturnsTheFirstMatchInPreOrder)
{
    Sample sample;
    // find_if_op stops at the first match in pre-order. 0 does not end in 1, so node 1 comes
    // before 11.
    IntNode* found =
        sdkbase::for_each(sample.tree.root(), sdkbase::find_if_op<int, EndsInOne>());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value(), 1);
    // The node itself, so that the caller can change it.
    found->value() = 40;
    // The result is the tree's own node, so writing through it changes the tree.
    EXPECT_EQ(sample.tree.root().children().front().value(), 40);

    const Tree<int>& constant = sample.tree;
    // Node 1 now holds 40, so the first match is 11. Walking a const tree gives a const node.
    const IntNode* next = sdkbase::for_each(constant.root(), sdkbase::find_if_op<int, EndsInOne>());
    EXPECT_EQ(next->value(), 11);

    // Node 3 has no children and does not match, so the walk returns null.
    EXPECT_EQ(sdkbase::for_each(sample.tree.root().children().back(),
                                sdkbase::find_if_op<int, EndsInOne>()),
              nullptr);
}

TEST(SdkTreeTest, DeepChainIsWalkedAndFreedWithoutRecursion)
{
    const int depth = 100000;
    int visited = -1;
    int found = -1;
    // 100000 nested nodes on a 256 KiB stack leave about 2.6 bytes per level, far less than one
    // call frame. The tree is built, walked and destroyed inside the lambda, so freeing it also
    // runs on the small stack.
    const bool ran = test::runOnStack(256 * 1024, [&] {
        Tree<int> tree(0);
        IntNode* last = &tree.root();
        for (int i = 1; i < depth; ++i)
            last = &last->append(i);
        Recorder all([](int) { return 0; });
        sdkbase::for_each(tree.root(), all);
        visited = static_cast<int>(all.visited.size());
        struct Deepest {
            bool operator()(const IntNode& node) const { return node.value() == 99999; }
        };
        // The deepest node holds depth - 1 = 99999, the last one appended.
        found = sdkbase::for_each(tree.root(), sdkbase::find_if_op<int, Deepest>())->value();
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(visited, depth);
    EXPECT_EQ(found, depth - 1);
}
