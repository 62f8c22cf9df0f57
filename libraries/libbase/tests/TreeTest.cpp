/*
 * Tests the intrusive tree. The Tree object is itself the root node base, and its top-level nodes
 * are its children. Nodes link to their parent, first and last child, and prev and next siblings.
 * Sibling iterators walk one level. Pre-order iterators walk below a top and stop there. insert
 * and append add nodes; erase and dealloc free subtrees; unlink detaches a subtree without freeing
 * it; inject links a detached node; splice moves another tree's top-level nodes in. A counting
 * allocator checks that every node is freed exactly once, and a deep chain run on a small thread
 * stack checks that walking, sizing and freeing use no per-level recursion.
 */
#include "libbase/Tree.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <string>
#include <vector>

using namespace tamrix;

namespace {

typedef base::Tree<std::string> StringTree;

// The tree's own iterators walk every node in pre-order.
template <class Tree>
std::vector<std::string> preOrder(const Tree& tree)
{
    return std::vector<std::string>(tree.begin(), tree.end());
}

// Sibling iterators between beginChildren and endChildren visit only the direct children of
// parent.
std::vector<std::string> children(const StringTree::node_base_type* parent)
{
    return std::vector<std::string>(StringTree::beginChildren(parent),
                                    StringTree::endChildren(parent));
}

// Counts live nodes, as the HTML tree's limiting allocator does.
template <class T>
struct CountingAllocator {
    typedef T value_type;
    explicit CountingAllocator(long* live) : live(live) {}
    template <class U>
    CountingAllocator(const CountingAllocator<U>& other) : live(other.live)
    {
    }
    // Counts slots, so each node allocated one at a time adds 1.
    T* allocate(std::size_t n)
    {
        *live += static_cast<long>(n);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n)
    {
        *live -= static_cast<long>(n);
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const CountingAllocator<U>& other) const
    {
        return live == other.live;
    }
    template <class U>
    bool operator!=(const CountingAllocator<U>& other) const
    {
        return live != other.live;
    }
    long* live;
};

// Results handed back from the worker thread. The test reads them after the join.
struct DeepChain {
    static constexpr std::size_t DEPTH = 100000;
    long live = 0;
    std::size_t walked = 0;
    std::size_t size = 0;
    std::size_t subtreeSize = 0;
    bool failed = false;
};

// Builds, walks, sizes and frees one chain; run on a small stack so that
// any recursion proportional to the depth overflows it.
void* runDeepChain(void* argument)
{
    // Everything is caught, because an exception escaping a thread function would terminate the
    // process.
    DeepChain& chain = *static_cast<DeepChain*>(argument);
    try {
        typedef base::Tree<int, CountingAllocator<int>> IntTree;
        {
            IntTree tree{CountingAllocator<int>(&chain.live)};
            // The tree is the node base of its top-level nodes, so the chain starts below it.
            IntTree::node_base_type* parent = &tree;
            IntTree::node_base_type* second = nullptr;
            for (std::size_t i = 0; i < DeepChain::DEPTH; ++i) {
                // Each new node becomes the parent of the next one, which builds one chain DEPTH
                // nodes deep. second is the node holding 1.
                parent = tree.insert(IntTree::endChildren(parent), static_cast<int>(i)).node();
                if (i == 1)
                    second = parent;
            }
            // Pre-order of a chain is its depth order.
            for (IntTree::iterator it = tree.begin(); it != tree.end(); ++it, ++chain.walked)
                if (*it != static_cast<int>(chain.walked))
                    chain.failed = true;
            // The tree counts all DEPTH nodes. A node's size counts only its descendants, so
            // second, at depth 1, has DEPTH - 2 below it.
            chain.size = tree.size();
            chain.subtreeSize = second->size();
            // Half freed explicitly, the rest by the destructor.
            tree.dealloc(static_cast<IntTree::node_type*>(second)->firstChild->firstChild);
        }
    } catch (...) {
        chain.failed = true;
    }
    return nullptr;
}

} // namespace

TEST(TreeTest, InsertLinksFirstLastAndSiblings)
{
    StringTree tree;
    EXPECT_TRUE(tree.empty());
    // Inserting at the end position of a parent's children appends, and returns a sibling iterator
    // on the new node.
    StringTree::sibling_iterator b = tree.insert(StringTree::endChildren(&tree), "b");
    // Only node: both first and last child of its parent.
    EXPECT_EQ(tree.firstChild, b.node());
    EXPECT_EQ(tree.lastChild, b.node());
    EXPECT_EQ(b.node()->parent, &tree);

    // Inserting at the begin position makes the new node the first child and links it before b.
    StringTree::sibling_iterator a = tree.insert(StringTree::beginChildren(&tree), "a");
    EXPECT_EQ(tree.firstChild, a.node());
    EXPECT_EQ(a.node()->next, b.node());
    EXPECT_EQ(b.node()->prev, a.node());
    EXPECT_EQ(a.node()->prev, nullptr);

    // Inserting at b's position places "ab" immediately before b.
    tree.insert(b, "ab");
    tree.insert(StringTree::endChildren(&tree), "c");
    EXPECT_EQ(children(&tree), (std::vector<std::string>{"a", "ab", "b", "c"}));

    // Walking back from the end.
    StringTree::sibling_iterator last = StringTree::endChildren(&tree);
    // Decrementing the end position reaches the last child.
    --last;
    EXPECT_EQ(*last, "c");
}

TEST(TreeTest, PreOrderSizeAndSubtrees)
{
    StringTree tree;
    StringTree::sibling_iterator root = tree.insert(StringTree::endChildren(&tree), "root");
    StringTree::sibling_iterator a = tree.insert(StringTree::endChildren(root.node()), "A");
    tree.insert(StringTree::endChildren(a.node()), "A1");
    StringTree::sibling_iterator b = tree.insert(StringTree::endChildren(root.node()), "B");
    tree.insert(StringTree::endChildren(&tree), "after");

    EXPECT_EQ(preOrder(tree), (std::vector<std::string>{"root", "A", "A1", "B", "after"}));
    // A subtree walk yields the descendants but not the top itself.
    EXPECT_EQ(std::vector<std::string>(StringTree::beginSubtree(root.node()),
                                       StringTree::endSubtree(root.node())),
              (std::vector<std::string>{"A", "A1", "B"}));
    // A subtree walk ends at its top even when the top has later siblings.
    EXPECT_EQ(std::vector<std::string>(StringTree::beginSubtree(a.node()),
                                       StringTree::endSubtree(a.node())),
              (std::vector<std::string>{"A1"}));

    EXPECT_EQ(b.node()->size(), 0u);
    // root has A, A1 and B below it: 3. The tree's 5 counts every node.
    EXPECT_EQ(root.node()->size(), 3u);
    EXPECT_EQ(tree.size(), 5u);

    *StringTree::beginSubtree(a.node()) = "changed";
    // Subtree iterators give mutable access to the stored values.
    EXPECT_EQ(a.node()->firstChild->value, "changed");
}

TEST(TreeTest, EraseUnlinkAndSplice)
{
    long live = 0;
    typedef base::Tree<std::string, CountingAllocator<std::string>> CountedTree;
    CountingAllocator<std::string> alloc(&live);
    {
        CountedTree tree(alloc);
        CountedTree::sibling_iterator a = tree.insert(CountedTree::endChildren(&tree), "a");
        tree.insert(CountedTree::endChildren(a.node()), "a1");
        tree.insert(CountedTree::endChildren(a.node()), "a2");
        CountedTree::sibling_iterator b = tree.insert(CountedTree::endChildren(&tree), "b");
        // One allocation per node: a, a1, a2 and b.
        EXPECT_EQ(live, 4);

        // erase frees a together with a1 and a2 (4 to 1) and returns the next sibling. b becomes
        // the first child, with no prev.
        CountedTree::sibling_iterator next = tree.erase(a);
        EXPECT_EQ(next, b);
        EXPECT_EQ(live, 1);
        EXPECT_EQ(tree.firstChild, b.node());
        EXPECT_EQ(b.node()->prev, nullptr);

        CountedTree source(alloc);
        source.insert(CountedTree::endChildren(&source), "x");
        CountedTree::sibling_iterator y = source.insert(CountedTree::endChildren(&source), "y");
        source.insert(CountedTree::endChildren(y.node()), "y1");
        // splice moves source's top-level nodes in before b and reparents them to tree. No node is
        // allocated or freed, since both trees share one counter.
        tree.splice(b, source);
        EXPECT_TRUE(source.empty());
        EXPECT_EQ(std::vector<std::string>(tree.begin(), tree.end()),
                  (std::vector<std::string>{"x", "y", "y1", "b"}));
        EXPECT_EQ(y.node()->parent, &tree);

        // An unlinked subtree can be moved elsewhere.
        CountedTree::unlink(y.node());
        EXPECT_EQ(y.node()->parent, nullptr);
        // inject links the detached y under tree, between prev b and no next, which makes it the
        // last top-level node.
        tree.inject(y.node(), b.node(), nullptr, nullptr);
        EXPECT_EQ(std::vector<std::string>(tree.begin(), tree.end()),
                  (std::vector<std::string>{"x", "b", "y", "y1"}));
        // unlink and inject neither allocate nor free: b, x, y and y1.
        EXPECT_EQ(live, 4);
    }
    EXPECT_EQ(live, 0);
}

TEST(TreeTest, BrokenPreconditionsAreAssertions)
{
    StringTree tree;
    StringTree::sibling_iterator a = tree.insert(StringTree::endChildren(&tree), "a");
    StringTree::sibling_iterator b = tree.insert(StringTree::endChildren(&tree), "b");

    // The lambdas capture nothing, so each converts to the plain function pointer run.
    struct Case {
        const char* expected;
        void (*run)(StringTree&, StringTree::node_type*, StringTree::node_type*);
    };
    const Case cases[] = {
        {"Assertion 'node != 0 && node->parent == 0 && node->prev == 0 && node->next == 0' failed",
         [](StringTree& t, StringTree::node_type* x, StringTree::node_type*) {
             // a is still linked, which fails inject's detached-node check.
             t.inject(x, &t, nullptr, nullptr);
         }},
        {"Assertion '&source != this' failed",
         [](StringTree& t, StringTree::node_type*, StringTree::node_type*) {
             // A tree cannot splice itself.
             t.splice(StringTree::endChildren(&t), t);
         }},
        {"Assertion 'parentNode != 0 && node != 0' failed",
         [](StringTree& t, StringTree::node_type*, StringTree::node_type*) {
             // The end position names no node, so there is nothing to erase.
             t.erase(StringTree::endChildren(&t));
         }},
        {"Assertion 'top != node' failed",
         [](StringTree&, StringTree::node_type* x, StringTree::node_type*) {
             // An iterator's node may not be its own top.
             StringTree::iterator(x, x);
         }},
    };
    for (const Case& c : cases) {
        try {
            c.run(tree, a.node(), b.node());
            ADD_FAILURE() << c.expected;
        } catch (const debug::AssertionFailed& e) {
            EXPECT_EQ(e.message(), c.expected);
        }
    }

    // Neighbours that are not adjacent under the parent.
    StringTree::node_type* c = tree.insert(StringTree::endChildren(&tree), "c").node();
    StringTree::unlink(c);
    try {
        // next is b, but b's prev is a rather than null, so the given pair is not adjacent.
        tree.inject(c, &tree, nullptr, b.node());
        ADD_FAILURE();
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(),
                  "Assertion 'next == 0 || (next->parent == parent && next->prev == prev)' failed");
    }
    try {
        // prev is a, but a's next is b rather than null.
        tree.inject(c, &tree, a.node(), nullptr);
        ADD_FAILURE();
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(),
                  "Assertion 'prev == 0 || (prev->parent == parent && prev->next == next)' failed");
    }
    // dealloc frees the detached c and leaves the tree as it was.
    tree.dealloc(c);
    EXPECT_EQ(preOrder(tree), (std::vector<std::string>{"a", "b"}));
}

TEST(TreeTest, DeepChainNeedsNoRecursion)
{
    DeepChain chain;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // A 64 KiB stack cannot hold 100000 levels of recursion, so the test only passes if nothing
    // recurses per level.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 64 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, runDeepChain, &chain), 0);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);

    EXPECT_FALSE(chain.failed);
    EXPECT_EQ(chain.walked, DeepChain::DEPTH);
    EXPECT_EQ(chain.size, DeepChain::DEPTH);
    // second, the node holding 1, has every node after it below it: DEPTH - 2.
    EXPECT_EQ(chain.subtreeSize, DeepChain::DEPTH - 2);
    // The explicit dealloc of the tail and the destructor together free every node, and none
    // twice.
    EXPECT_EQ(chain.live, 0);
}

TEST(TreeTest, AppendAddsLastChildOrTopLevelNode)
{
    StringTree tree;
    // At the end position of an empty tree: the only top-level node.
    StringTree::iterator root = tree.append(tree.end(), "root");
    EXPECT_EQ(tree.firstChild, root.node());
    EXPECT_EQ(tree.lastChild, root.node());
    EXPECT_EQ(root.node()->parent, &tree);
    EXPECT_EQ(root.top(), &tree);

    // Appending at a node's position adds a last child below that node.
    StringTree::iterator a = tree.append(root, "a");
    std::string moved = "b";
    // An rvalue value is accepted as well.
    StringTree::iterator b = tree.append(root, std::move(moved));
    tree.append(a, "a1");
    tree.append(tree.end(), "second");
    EXPECT_EQ(preOrder(tree), (std::vector<std::string>{"root", "a", "a1", "b", "second"}));
    EXPECT_EQ(root.node()->lastChild, b.node());
    EXPECT_EQ(b.node()->prev, a.node());
    // The new position walks below the same top as the one given.
    StringTree::iterator sub = tree.append(StringTree::beginSubtree(a.node()), "a1x");
    EXPECT_EQ(sub.top(), a.node());
    EXPECT_EQ(std::vector<std::string>(sub, StringTree::endSubtree(a.node())),
              (std::vector<std::string>{"a1x"}));
}

TEST(TreeTest, RemoveFreesSubtreeAndRelinksNeighbours)
{
    long live = 0;
    typedef base::Tree<std::string, CountingAllocator<std::string>> CountedTree;
    {
        CountedTree tree{CountingAllocator<std::string>(&live)};
        CountedTree::iterator root = tree.append(tree.end(), "root");
        CountedTree::iterator a = tree.append(root, "a");
        CountedTree::iterator b = tree.append(root, "b");
        tree.append(b, "b1");
        tree.append(b, "b2");
        CountedTree::iterator c = tree.append(root, "c");
        EXPECT_EQ(live, 6);

        // dealloc frees b with b1 and b2 (6 to 3) and links a and c directly.
        tree.dealloc(b.node());
        EXPECT_EQ(live, 3);
        EXPECT_EQ(a.node()->next, c.node());
        EXPECT_EQ(c.node()->prev, a.node());
        EXPECT_EQ(children(root.node()), (std::vector<std::string>{"a", "c"}));

        // A detached node is freed as well; its former parent is untouched.
        CountedTree::unlink(c.node());
        // dealloc frees a detached node without touching root, whose last child was already reset
        // to a by unlink.
        tree.dealloc(c.node());
        EXPECT_EQ(live, 2);
        EXPECT_EQ(root.node()->lastChild, a.node());
        EXPECT_EQ(root.node()->size(), 1u);
    }
    EXPECT_EQ(live, 0);
}

TEST(TreeTest, SpliceAtPreOrderPositionAppendsBelowNodeOrTopLevel)
{
    long live = 0;
    typedef base::Tree<std::string, CountingAllocator<std::string>> CountedTree;
    CountingAllocator<std::string> alloc(&live);
    {
        CountedTree tree(alloc);
        CountedTree::iterator root = tree.append(tree.end(), "root");
        tree.append(root, "a");
        CountedTree::iterator after = tree.append(tree.end(), "after");

        CountedTree source(alloc);
        CountedTree::iterator x = source.append(source.end(), "x");
        source.append(x, "x1");
        source.append(source.end(), "y");
        // Below a node: after its existing children, with their subtrees.
        tree.splice(root, source);
        EXPECT_TRUE(source.empty());
        EXPECT_EQ(preOrder(tree),
                  (std::vector<std::string>{"root", "a", "x", "x1", "y", "after"}));
        EXPECT_EQ(x.node()->parent, root.node());
        EXPECT_EQ(root.node()->lastChild->value, "y");

        // At the end position: after the last top-level node.
        source.append(source.end(), "z");
        // At the end position they become top-level nodes after "after".
        tree.splice(tree.end(), source);
        EXPECT_EQ(after.node()->next->value, "z");
        EXPECT_EQ(tree.lastChild->parent, &tree);

        // An empty source changes nothing.
        tree.splice(root, source);
        // Splicing an empty source at either kind of position changes nothing.
        tree.splice(tree.end(), source);
        EXPECT_EQ(preOrder(tree),
                  (std::vector<std::string>{"root", "a", "x", "x1", "y", "after", "z"}));
        EXPECT_EQ(live, 7);

        try {
            // The self-splice check throws before any link changes, so the size stays 7.
            tree.splice(root, tree);
            ADD_FAILURE();
        } catch (const debug::AssertionFailed& e) {
            EXPECT_EQ(e.message(), "Assertion '&source != this' failed");
        }
        EXPECT_EQ(tree.size(), 7u);
    }
    EXPECT_EQ(live, 0);
}

TEST(TreeTest, InjectingALinkedNodeLeavesBothTreesUnchanged)
{
    StringTree first;
    StringTree::iterator a = first.append(first.end(), "a");
    first.append(a, "a1");
    first.append(first.end(), "b");
    StringTree second;
    StringTree::iterator c = second.append(second.end(), "c");
    second.append(c, "c1");
    // Two top-level nodes with one child each.
    EXPECT_EQ(second.append(second.end(), "d").node()->size(), 0u);
    // The iterator is built from its top, the tree, and its node, the last top-level node d.
    second.append(StringTree::iterator(&second, second.lastChild), "d1");
    EXPECT_EQ(second.size(), 4u);

    try {
        // c still belongs to second, so inject refuses it before changing any link in either tree.
        first.inject(c.node(), &first, first.lastChild, nullptr);
        ADD_FAILURE();
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(),
                  "Assertion 'node != 0 && node->parent == 0 && node->prev == 0 && "
                  "node->next == 0' failed");
    }
    EXPECT_EQ(preOrder(first), (std::vector<std::string>{"a", "a1", "b"}));
    EXPECT_EQ(preOrder(second), (std::vector<std::string>{"c", "c1", "d", "d1"}));
    EXPECT_EQ(c.node()->parent, &second);
}
