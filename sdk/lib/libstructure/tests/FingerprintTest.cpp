// The structural fingerprint over hand-built trees. The expected keys and
// buckets were computed apart from this code, from the hash's definition;
// every installation must give these bits.
#include "libstructure/Aggregate.h"
#include "libstructure/Evaluate.h"
#include "libstructure/Hashword.h"

#include "libbase/tests/support/RunOnStack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace tamrix;
using sdkbase::Fingerprint;
using sdkbase::Histogram;
using structure::Node;
using structure::NodeType;
using structure::fingerprint::aggregate;
using structure::fingerprint::evaluate;
using structure::fingerprint::key;

namespace {

typedef base::Tree<Node> NodeTree;

const NodeType MIME_BODY("MIME_BODY");
const NodeType ALPHA("ALPHA");
const NodeType ALPHA_HELLO("ALPHA_HELLO");

Fingerprint fingerprintOf(const NodeTree& tree)
{
    Histogram histogram;
    aggregate(histogram, tree);
    return evaluate(histogram);
}

Fingerprint withBits(const std::vector<std::uint8_t>& bits)
{
    Fingerprint code;
    for (const std::uint8_t bit : bits)
        code.set(bit);
    return code;
}

} // namespace

TEST(StructureFingerprintTest, NodeKeysHashKindAndTextWithoutCase)
{
    EXPECT_EQ(key(Node("a")), 0xe40db1e0u);
    // The byte 233 counts as -23 in both places of the hash.
    EXPECT_EQ(key(Node(std::string(1, '\xe9'))), 0xaf7a0268u);
    EXPECT_EQ(key(Node()), 0u);
    EXPECT_EQ(key(Node(ALPHA, "Hello")), key(Node(ALPHA, "hELLO")));
    // The key text is the kind's name, ".", the text.
    EXPECT_EQ(key(Node(ALPHA, "Hello")), key(Node(ALPHA_HELLO)));
    EXPECT_EQ(key(Node(ALPHA, "Hello")), key(Node("alpha.hello")));
    EXPECT_NE(key(Node(ALPHA)), key(Node("alpha.")));
}

TEST(StructureFingerprintTest, HandBuiltTrees)
{
    struct Case {
        const char* name;
        std::function<void(NodeTree&)> build;
        std::uint32_t hashes;
        Fingerprint code;
    };
    const Case cases[] = {
        {"empty tree", [](NodeTree&) {}, 0, Fingerprint::ZERO},
        {"one node of empty kind and text",
         [](NodeTree& t) { t.append(t.end(), Node()); }, 1, withBits({112})},
        {"mime.body", [](NodeTree& t) { t.append(t.end(), Node(MIME_BODY)); }, 1,
         withBits({104})},
        {"a over b",
         [](NodeTree& t) { t.append(t.append(t.end(), Node("a")), Node("b")); }, 4,
         withBits({56, 124, 141, 194})},
    };
    for (const Case& c : cases) {
        NodeTree tree;
        c.build(tree);
        Histogram histogram;
        aggregate(histogram, tree);
        EXPECT_EQ(histogram.total(), c.hashes) << c.name;
        EXPECT_EQ(evaluate(histogram), c.code) << c.name << ": " << evaluate(histogram).toString();
    }
    EXPECT_EQ(withBits({112})[14], 1);
}

TEST(StructureFingerprintTest, FromTheAverageOnOnlyBucketsHitAsOftenSetBits)
{
    // 512 hashes over 200 buckets: a threshold of 2.
    Histogram histogram;
    for (unsigned int bucket = 0; bucket < 100; ++bucket)
        histogram.add(static_cast<std::uint8_t>(bucket));
    for (unsigned int bucket = 100; bucket < 198; ++bucket)
        histogram.add(static_cast<std::uint8_t>(bucket), 4);
    histogram.add(198, 2);
    histogram.add(199, 18);
    ASSERT_EQ(histogram.total(), 512u);
    const Fingerprint code = evaluate(histogram);
    EXPECT_EQ(code.bits(), 100u);
    EXPECT_FALSE(code.isSet(99));
    EXPECT_TRUE(code.isSet(100));
    EXPECT_TRUE(code.isSet(198));
    EXPECT_TRUE(code.isSet(199));
    EXPECT_FALSE(code.isSet(200));
}

TEST(StructureFingerprintTest, EachKeyIsComputedOnceAndKeptInTheNode)
{
    NodeTree tree;
    NodeTree::iterator a = tree.append(tree.end(), Node("a"));
    NodeTree::iterator b = tree.append(a, Node("b"));
    const Fingerprint first = fingerprintOf(tree);
    EXPECT_EQ(a->key(), 0xe40db1e0u);
    EXPECT_EQ(b->key(), key(Node("b")));

    // A kept key is used as it is: b with the key of c hashes as c.
    b->setKey(key(Node("c")));
    NodeTree other;
    other.append(other.append(other.end(), Node("a")), Node("c"));
    EXPECT_EQ(fingerprintOf(tree), fingerprintOf(other));
    EXPECT_NE(fingerprintOf(tree), first);
}

TEST(StructureFingerprintTest, DeepChainIsAggregatedAndClearedOnASmallStack)
{
    const std::uint32_t depth = 100000;
    std::uint32_t hashes = 0;
    bool emptied = false;
    const bool ran = test::runOnStack(256 * 1024, [&] {
        NodeTree tree;
        NodeTree::iterator last = tree.end();
        for (std::uint32_t i = 0; i < depth; ++i)
            last = tree.append(last, Node(std::to_string(i)));
        Histogram histogram;
        aggregate(histogram, tree);
        hashes = histogram.total();
        tree.clear();
        emptied = tree.empty();
    });
    ASSERT_TRUE(ran);
    // Three windows for each node with its one child, one for the leaf.
    EXPECT_EQ(hashes, 3 * (depth - 1) + 1);
    EXPECT_TRUE(emptied);
}

TEST(StructureFingerprintTest, HashwordCoversEveryLengthPath)
{
    // The words 1, 2, ... n with the initial value 7: no mixing, one and two
    // mixing rounds, and every remainder after them.
    const std::uint32_t words[7] = {1, 2, 3, 4, 5, 6, 7};
    struct Case {
        std::size_t count;
        std::uint32_t hash;
    };
    const Case cases[] = {
        {0, 0xdeadbeef + 7}, {1, 0xb302f24e}, {2, 0x79f0851f}, {3, 0xfbd612ad},
        {4, 0xbcb62b19},     {6, 0x3f5c2abb}, {7, 0xded71445},
    };
    for (const Case& c : cases)
        EXPECT_EQ(structure::fingerprint::hashword(words, c.count, 7), c.hash) << c.count;
}
