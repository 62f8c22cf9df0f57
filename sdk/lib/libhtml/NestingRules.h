// The fixed rules by which the tree builder repairs nesting: four groups of
// element types and, per parent type, an ordered list of (child types,
// action) rules. Built at start-up, read-only afterwards. Given a parent and
// a child type; produces the action for the child (a comment is accepted
// everywhere; no matching rule means moving the child out before the
// parent). A rule with an empty group is an assertion failure.
#pragma once

#include "libhtml/Node.h"

#include <vector>

namespace tamrix {
namespace html {

enum NestingAction {
    ACTION_DEFER = 0,        // ask the next ancestor
    ACTION_ACCEPT = 1,       // the child stays
    ACTION_UNWRAP = 2,       // the child's children take its place
    ACTION_DISCARD = 3,      // the child goes with its content
    ACTION_MOVE_BEFORE = 4,  // the child moves out before the parent
    ACTION_CLOSE_PARENT = 5, // the child moves out after the parent
    ACTION_SPLIT = 6         // the parent is split around the child
};

struct Action {
    Action(const NodeTypes& group, NestingAction action);

    NodeTypes group;
    NestingAction action;
};

// One rule list per type 0 to 93.
class DescriptionByType : public std::vector<std::vector<Action>> {
public:
    DescriptionByType();
};

extern const NodeTypes GROUP_EMPTY;
extern const NodeTypes GROUP_INLINE;
extern const NodeTypes GROUP_BLOCK;
extern const NodeTypes GROUP_STRUCTURE;
extern const NodeTypes FALLBACK;
extern const DescriptionByType TAG_DESCRIPTION_BY_TYPE;

// The table's answer for a child of type child in a parent of type parent.
NestingAction nestingAction(NodeType parent, NodeType child);

} // namespace html
} // namespace tamrix
