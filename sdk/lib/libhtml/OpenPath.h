// The chain of open nodes of the tree builder, from the document node
// (level 0) down to the current node, with the answers of the nesting rules
// kept per level. Those answers depend only on the types along the chain, so
// each is computed once per level and child type however often a child of
// that type is opened or climbs the chain. Given the builder (whose
// getNestingAction it asks) and the pushes and pops of open nodes; produces
// levels, nodes and rule answers. A chain on which every ancestor defers
// fails the assertion "parent != m_document.end_sibling()".
#pragma once

#include "libhtml/NestingRules.h"
#include "libhtml/Node.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tamrix {
namespace html {

class DocumentParser;

class OpenPath {
public:
    typedef Tree::node_type node_type;

    explicit OpenPath(const DocumentParser& rules);
    OpenPath(const OpenPath&) = delete;
    OpenPath& operator=(const OpenPath&) = delete;

    void reset();
    void push(node_type* node);
    // Takes the current node off the chain and returns it.
    node_type* pop();
    // Another node of the same type now stands at the level.
    void replace(int level, node_type* node);

    int depth() const { return static_cast<int>(m_nodes.size()); }
    node_type* node(int level) const { return m_nodes[level]; }
    node_type* top() const { return m_nodes.back(); }
    // The level of an open node, else -1.
    int levelOf(const node_type* node) const;
    // How many open nodes have the type.
    std::uint32_t openCount(NodeType type) const { return m_openCounts[type]; }

    // The level of the node that a new child closes before it opens below
    // the node at level (walking up from level), else -1.
    int implicitClose(int level, NodeType child);
    // The first answer other than ACTION_DEFER, asking from level upwards.
    NestingAction resolved(int level, NodeType child);
    // The highest level a child placed below the node at level climbs to by
    // moving out before its parents: the first level upwards (the document
    // at the latest) whose resolved answer is not ACTION_MOVE_BEFORE.
    int climb(int level, NodeType child);

private:
    static constexpr std::int32_t UNSET = -2;

    // The answers for one child type at one level. Levels stay below
    // 32768: the builder's nesting limit is far lower.
    struct Entry {
        std::int16_t implicitClose = UNSET;
        std::int16_t climb = UNSET;
        std::int8_t child = -1;
        std::int8_t resolved = -1;
    };

    Entry& entry(int level, NodeType child);
    NestingAction rule(int level, NodeType child) const;

    const DocumentParser& m_rules;
    std::vector<node_type*> m_nodes;
    std::vector<NodeType> m_types;
    // Per level, the child types asked about so far (few, as a rule).
    std::vector<std::vector<Entry>> m_entries;
    std::unordered_map<const node_type*, int> m_levels;
    std::array<std::uint32_t, NUMBER_OF_NODE_TYPES> m_openCounts;
};

} // namespace html
} // namespace tamrix
