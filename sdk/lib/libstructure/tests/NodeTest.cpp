// Structure nodes and their kinds: texts cut at the limit, names made from
// the source names, and kinds told apart by identity only.
#include "libstructure/tree/Node.h"

#include "libstructure/Aggregate.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using structure::Node;
using structure::NodeType;

namespace {
const NodeType WORD("ALPHA");
const NodeType OTHER_WORD("ALPHA");
} // namespace

TEST(NodeTest, TextsAreCutAtTheLimitByBytes)
{
    const std::string longText(2000, 'x');
    EXPECT_EQ(Node(WORD, longText).text(), std::string(1024, 'x'));
    EXPECT_EQ(Node(longText).text().size(), 1024u);
    std::string exact(1024, 'y');
    exact[1023] = '\xe9';
    EXPECT_EQ(Node(WORD, exact).text(), exact);
    EXPECT_EQ(Node(WORD, exact + "z").text(), exact);

    const Node plain;
    EXPECT_EQ(&plain.type(), &structure::DEFAULT_NODE_TYPE);
    EXPECT_EQ(plain.type().name(), "");
    EXPECT_EQ(plain.text(), "");
    EXPECT_EQ(&Node("t").type(), &structure::DEFAULT_NODE_TYPE);
    EXPECT_EQ(Node(WORD).text(), "");
    EXPECT_EQ(Node(WORD, "t").key(), 0u);

    // A copy keeps the cached key.
    const Node keyed(WORD, "Hello");
    structure::fingerprint::key(keyed);
    const Node copy = keyed;
    EXPECT_NE(copy.key(), 0u);
    EXPECT_EQ(copy.key(), keyed.key());
    EXPECT_EQ(&copy.type(), &WORD);
}

TEST(NodeTest, NamesAreSourceNamesWithDotsLowerCased)
{
    struct Case {
        const char* source;
        const char* name;
    };
    const Case cases[] = {
        {"IP_V4", "ip.v4"},
        {"A_B_C", "a.b.c"},
        {"MIME_HEADER", "mime.header"},
        {"alpha", "alpha"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NodeType(c.source).name(), c.name) << c.source;
    EXPECT_EQ(NodeType().name(), "");
}

TEST(NodeTest, KindsOfOneNameDifferButGiveEqualKeys)
{
    const Node a(WORD, "Hello");
    const Node b(OTHER_WORD, "Hello");
    EXPECT_EQ(a.type().name(), b.type().name());
    EXPECT_NE(&a.type(), &b.type());
    EXPECT_EQ(structure::fingerprint::key(a), structure::fingerprint::key(b));
}
