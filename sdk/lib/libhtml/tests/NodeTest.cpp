/*
 * Exercises the tree node type: its tag-name tables and lookups, attributes with case-insensitive
 * names, and copies that share attribute storage until one side writes. It also covers typed
 * custom attributes with defaults, sets of node types, child lookup in a tree, and an allocator
 * that counts live nodes and reports leaks. The two custom attribute descriptors at namespace
 * scope serve the custom-attribute test, one with a default value and one without.
 */
#include "TestSupport.h"

#include "libdebug/Exception.h"
#include "libhtml/CountingAllocator.h"
#include "libhtml/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::html;
using namespace tamrix::html::test;

namespace {

// A style record as the converter keeps one per node.
struct Style {
    // fontSize starts at 12 and classes starts empty, so any change shows whether a node's stored
    // copy or the default was read.
    int fontSize = 12;
    std::vector<std::string> classes;
};

const Node::CustomAttribute<Style> STYLE_INFO(Style(), Node::CustomAttributeInfo{"STYLEINFO"});
const Node::CustomAttribute<int> NO_DEFAULT(Node::CustomAttributeInfo{"NODEFAULT"});

} // namespace

TEST(NodeTest, TagTableNamesAndLookups)
{
    // TAG_NAMES is indexed by type, so each entry's type must equal its index.
    for (int type = 0; type < NUMBER_OF_NODE_TYPES; ++type)
        EXPECT_EQ(TAG_NAMES[type].type, type);
    EXPECT_EQ(TAG_TYPE_BY_NAME.size(), 95u);
    EXPECT_EQ(TAG_NAME_BY_TYPE.size(), 95u);

    struct Case {
        const char* name;
        NodeType type;
    };
    // Lookup ignores case but needs the whole name: the empty string, a prefix and a longer name
    // all give UNKNOWN.
    const Case cases[] = {
        {"IMG", IMG},         {"img", IMG},         {"iMg", IMG},    {"document", DOCUMENT},
        {"DoCuMeNt", DOCUMENT}, {"#pcdata", PCDATA}, {"var", VAR},    {"TBODY", TBODY},
        {"", UNKNOWN},        {"blink", UNKNOWN},   {"im", UNKNOWN}, {"imgx", UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Node::nameToType(c.name), c.type) << c.name;

    EXPECT_EQ(Node::typeToName(IMG), "IMG");
    EXPECT_EQ(Node::typeToName(PCDATA), "#PCDATA");
    EXPECT_EQ(Node::typeToName(UNKNOWN), "#UNKNOWN");
    // Types past either end of the tables give an empty name rather than failing.
    EXPECT_EQ(Node::typeToName(static_cast<NodeType>(95)), "");
    EXPECT_EQ(Node::typeToName(static_cast<NodeType>(-1)), "");
    // A few numbers the converter relies on.
    EXPECT_EQ(static_cast<int>(TD), 81);
    EXPECT_EQ(static_cast<int>(P), 64);
    EXPECT_EQ(static_cast<int>(VAR), 91);
}

TEST(NodeTest, AttributesIgnoreCaseKeepFirstNameAndSortWithoutCase)
{
    Node span(SPAN);
    const Node& view = span;
    // The const accessor returns empty for a missing name without adding it; the modifiable one
    // inserts the name. Writes under another case reach the first entry and keep its spelling.
    EXPECT_EQ(view.attribute("class"), "");
    EXPECT_TRUE(span.attributes().empty());
    // The modifiable form leaves the name behind.
    span.attribute("id");
    EXPECT_EQ(span.attributes(), std::vector<std::string>{"id"});

    Node node(DIV);
    node.attribute("Class") = "a";
    node.attribute("CLASS") = "b";
    EXPECT_EQ(node.attributes(), std::vector<std::string>{"Class"});
    EXPECT_EQ(static_cast<const Node&>(node).attribute("class"), "b");

    Node sorted(A);
    sorted.attribute("b") = "1";
    sorted.attribute("A") = "2";
    sorted.attribute("c") = "3";
    EXPECT_EQ(sorted.attributes(), (std::vector<std::string>{"A", "b", "c"}));
}

TEST(NodeTest, CopiesShareAttributesUntilEitherChanges)
{
    Node original(B);
    original.attribute("title") = std::string(100000, 'x');
    original.content() = "kept";

    // copy() marks its result, and copy construction keeps the mark; the attribute bytes stay
    // shared until a node writes, after which only the writer sees its change.
    const Node copy = original.copy();
    EXPECT_TRUE(copy.isCopy());
    EXPECT_FALSE(original.isCopy());
    EXPECT_TRUE(Node(copy).isCopy());
    EXPECT_EQ(copy.type(), B);
    EXPECT_EQ(copy.content(), "kept");
    // The same bytes until written.
    EXPECT_EQ(copy.attribute("title").data(), static_cast<const Node&>(original).attribute("title").data());

    Node changed = copy;
    changed.attribute("title") = "new";
    changed.attribute("extra") = "1";
    EXPECT_EQ(copy.attribute("title").size(), 100000u);
    EXPECT_EQ(copy.attributes(), std::vector<std::string>{"title"});
    EXPECT_EQ(static_cast<const Node&>(original).attribute("title").size(), 100000u);
    EXPECT_EQ(changed.attribute("title"), "new");

    // A write through the original detaches it as well, leaving the copy's 100000 bytes in place.
    original.attribute("title") = "changed too";
    EXPECT_EQ(copy.attribute("title").size(), 100000u);
}

TEST(NodeTest, CustomAttributesCopyDeeplyAndFallBackToTheirDefault)
{
    Node node(P);
    // A const get falls back to the descriptor's default when nothing is stored, and throws when
    // the descriptor has no default.
    EXPECT_EQ(static_cast<const Node&>(node).customAttributes().get(STYLE_INFO).fontSize, 12);
    try {
        static_cast<const Node&>(node).customAttributes().get(NO_DEFAULT);
        ADD_FAILURE();
    } catch (const debug::Exception& e) {
        EXPECT_EQ(e.message(), "Undefined variable: NODEFAULT");
    }

    // The modifying access stores a copy of the default first.
    node.customAttributes().set(STYLE_INFO).classes.push_back("red");
    const Node copy = node.copy();
    // These edits land only on node; the copy keeps the stored value as it was at copy time, 12
    // and {"red"}, so copy() duplicated it.
    node.customAttributes().set(STYLE_INFO).fontSize = 20;
    node.customAttributes().set(STYLE_INFO).classes.push_back("big");
    EXPECT_EQ(copy.customAttributes().get(STYLE_INFO).fontSize, 12);
    EXPECT_EQ(copy.customAttributes().get(STYLE_INFO).classes, std::vector<std::string>{"red"});
    EXPECT_EQ(node.customAttributes().get(STYLE_INFO).classes.size(), 2u);
    EXPECT_EQ(STYLE_INFO.defaultValue.classes.size(), 0u);

    Node other(I);
    // swap exchanges type and custom attributes, so node now has nothing stored and reads the
    // default 12.
    other.swap(node);
    EXPECT_EQ(other.type(), P);
    EXPECT_EQ(other.customAttributes().get(STYLE_INFO).fontSize, 20);
    EXPECT_EQ(node.customAttributes().get(STYLE_INFO).fontSize, 12);
}

TEST(NodeTest, TypeUnionHoldsBothAndRefusesUnknown)
{
    // A and IMG have the values 1 and 46, which iteration yields in that order; UNKNOWN lies
    // outside the bit range and trips the assertion.
    const NodeTypes set = A | IMG;
    std::vector<int> members;
    for (NodeType t : set)
        members.push_back(t);
    EXPECT_EQ(members, (std::vector<int>{1, 46}));
    EXPECT_EQ(A | A, NodeTypes(A));
    EXPECT_TRUE((COMMENT | DOCUMENT).isSet(COMMENT));
    try {
        (void)(A | UNKNOWN);
        ADD_FAILURE();
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion '(int)flag >= 0 && flag < (T)NUMBER_OF_BITS' failed");
    }
}

TEST(NodeTest, FindChildAndMaybeFindChild)
{
    Tree tree;
    Tree::iterator document = tree.append(tree.end(), Node(DOCUMENT));
    Tree::iterator html = tree.append(document, Node(HTML));
    tree.append(html, Node(BODY));
    Tree::iterator head = tree.append(html, Node(HEAD));
    Tree::iterator base = tree.append(head, Node(BASE));
    base->attribute("href") = "http://example.test/";

    const Tree::sibling_iterator top(&tree, document.node());
    EXPECT_EQ(findChild(tree, top, HTML).node(), html.node());
    // A miss returns an iterator with a null node that still records the parent that was searched.
    const Tree::sibling_iterator missing = findChild(tree, top, HEAD);
    EXPECT_EQ(missing.node(), nullptr);
    EXPECT_EQ(missing.parent(), document.node());

    // Walking down a path that may have gaps.
    Tree::sibling_iterator at = maybeFindChild(tree, top, HTML);
    at = maybeFindChild(tree, at, HEAD);
    at = maybeFindChild(tree, at, BASE);
    EXPECT_EQ(at->type(), BASE);
    EXPECT_EQ(at->attribute("href"), "http://example.test/");
    // No HEAD directly below the document: the document itself.
    EXPECT_EQ(maybeFindChild(tree, top, HEAD).node(), document.node());

    const Tree& constTree = tree;
    const Tree::const_sibling_iterator constTop(&constTree, document.node());
    EXPECT_EQ(maybeFindChild(constTree, constTop, HTML).node(), html.node());

    // A default sibling iterator has no node, which the assertion rejects.
    try {
        findChild(tree, Tree::sibling_iterator(), HTML);
        ADD_FAILURE();
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion 'top != node' failed");
    }
}

TEST(NodeTest, AllocatorCountsLiveNodesOfTreeAndCopies)
{
    // Every allocation through this allocator or any copy of it, rebound or not, adds to one
    // shared count; destroying the tree returns the count to 0, so verify passes.
    CountingAllocator<Node> alloc;
    {
        Tree tree(alloc);
        Tree::iterator document = tree.append(tree.end(), Node(DOCUMENT));
        tree.append(document, Node(P));
        tree.append(document, Node(B));
        EXPECT_EQ(tree.size(), 3u);
        EXPECT_EQ(alloc.count(), 3u);
        // Copies, also rebound ones, share the count.
        CountingAllocator<int> rebound(alloc);
        int* extra = rebound.allocate(1);
        EXPECT_EQ(alloc.count(), 4u);
        rebound.deallocate(extra, 1);
        EXPECT_TRUE(rebound == alloc);
        EXPECT_FALSE(CountingAllocator<Node>() == alloc);
    }
    EXPECT_EQ(alloc.count(), 0u);
    alloc.verify();
}

// verify asserts that the count is 0 unless another holder shares the counter. With one holder and
// a live node it throws, while the last holder's destructor counts a leak report instead.
TEST(NodeTest, LastHolderWithLiveNodesReportsWithoutThrowing)
{
    const std::uint64_t before = CountingAllocator<Node>::leakReports();
    Node* leaked = nullptr;
    {
        CountingAllocator<Node> alloc;
        leaked = alloc.allocate(1);
        try {
            alloc.verify();
            ADD_FAILURE();
        } catch (const debug::AssertionFailed& e) {
            EXPECT_EQ(e.message(), "Assertion 'm_counter.refcount() > 1 || *m_counter == 0' failed");
        }
        {
            // Not the last holder: no breach.
            const CountingAllocator<Node> copy(alloc);
        }
        EXPECT_EQ(CountingAllocator<Node>::leakReports(), before);
    }
    // The destructor of the last holder reported instead of throwing.
    EXPECT_EQ(CountingAllocator<Node>::leakReports(), before + 1);
    std::allocator<Node>().deallocate(leaked, 1);
}
