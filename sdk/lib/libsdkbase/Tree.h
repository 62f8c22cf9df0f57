// The spam engine's tree of converter results: a root node and, for every
// node, one value and an ordered list of child nodes (appending keeps the
// order). Nodes never move once made, so pointers to them stay valid while
// the tree lives. for_each walks a subtree in pre-order with a stack of its
// own, and the tree is freed the same way, so that no depth of tree can
// exhaust the thread's stack. Only memory can fail, and a visitor answer
// other than the three below, which is an assertion failure.
#pragma once

#include "libdebug/Assert.h"

#include <list>
#include <utility>
#include <vector>

namespace tamrix {
namespace sdkbase {

template <class T>
class TreeNode {
public:
    explicit TreeNode(const T& value) : m_value(value) {}
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    // The children's subtrees are moved up into one list before it is
    // freed, so that a deep chain is freed without recursion.
    ~TreeNode()
    {
        std::list<TreeNode> pending;
        pending.splice(pending.end(), m_children);
        while (!pending.empty()) {
            pending.splice(pending.end(), pending.front().m_children);
            pending.pop_front();
        }
    }

    T& value() { return m_value; }
    const T& value() const { return m_value; }

    // A new last child holding a copy of value.
    TreeNode& append(const T& value)
    {
        m_children.emplace_back(value);
        return m_children.back();
    }

    std::list<TreeNode>& children() { return m_children; }
    const std::list<TreeNode>& children() const { return m_children; }

private:
    T m_value;
    std::list<TreeNode> m_children;
};

template <class T>
class Tree {
public:
    explicit Tree(const T& rootValue) : m_root(rootValue) {}
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    TreeNode<T>& root() { return m_root; }
    const TreeNode<T>& root() const { return m_root; }

private:
    TreeNode<T> m_root;
};

// What a visitor of for_each answers for one node.
enum VisitAnswer : int {
    // Go on, into the node's children.
    VISIT_CONTINUE = 0,
    // End the walk; for_each returns this node.
    VISIT_STOP = 1,
    // Go on, past the node's children.
    VISIT_SKIP_CHILDREN = 2,
};

// Walks the subtree of node, node included, in pre-order (a node before its
// children, children in order), calling visitor(node) on every node; the
// node at which the visitor answered VISIT_STOP, or null when it never did.
// The visitor is used in place, so that a collector keeps its findings.
template <class Node, class Visitor>
Node* for_each(Node& node, Visitor&& visitor)
{
    std::vector<Node*> stack(1, &node);
    while (!stack.empty()) {
        Node* current = stack.back();
        stack.pop_back();
        const int answer = visitor(*current);
        if (answer == VISIT_STOP)
            return current;
        if (answer == VISIT_SKIP_CHILDREN)
            continue;
        TAMRIX_ASSERT(answer == VISIT_CONTINUE);
        for (auto child = current->children().rbegin(); child != current->children().rend();
             ++child)
            stack.push_back(&*child);
    }
    return nullptr;
}

// A predicate as a visitor of for_each: the walk stops at the first node, in
// pre-order, for which the predicate holds.
template <class T, class P>
class find_if_op {
public:
    explicit find_if_op(const P& predicate = P()) : m_predicate(predicate) {}

    int operator()(const TreeNode<T>& node)
    {
        return m_predicate(node) ? VISIT_STOP : VISIT_CONTINUE;
    }

private:
    P m_predicate;
};

} // namespace sdkbase
} // namespace tamrix
