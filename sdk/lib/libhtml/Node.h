// The vocabulary of the HTML library: the fixed table of element types, the
// node value of which the HTML tree is made, the tree type with its counting
// allocator, and the lookup of a child of a given type. Given types, names
// and attribute values; produces nodes, names for types and types for names
// (case-insensitive, ASCII only). Unknown names give UNKNOWN, unknown types
// the empty name; set operations on types outside 0 to 93 and lookups below
// a position without a node fail with an assertion.
//
// Nodes copy their attribute map lazily: a copy shares the original's map
// until either of them changes an attribute (split copies of a large element
// cost no memory). A reference returned by the modifiable attribute() is
// therefore valid until the node is next copied or changed.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/SharedPtr.h"
#include "libbase/Tree.h"
#include "libbase/UniquePtr.h"
#include "libbase/VariableContainer.h"
#include "libbase/VariableName.h"
#include "libhtml/Ascii.h"
#include "libhtml/CountingAllocator.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace html {

// The document root, the HTML 4 elements in alphabetical order and three
// pseudo types. The numbers are part of the interface.
enum NodeType : std::int32_t {
    DOCUMENT = 0,
    A, ABBR, ACRONYM, ADDRESS, APPLET, AREA, B, BASE, BASEFONT, BDO,
    BIG, BLOCKQUOTE, BODY, BR, BUTTON, CAPTION, CENTER, CITE, CODE, COL,
    COLGROUP, DD, DEL, DFN, DIR, DIV, DL, DT, EM, FIELDSET,
    FONT, FORM, FRAME, FRAMESET, H1, H2, H3, H4, H5, H6,
    HEAD, HR, HTML, I, IFRAME, IMG, INPUT, INS, ISINDEX, KBD,
    LABEL, LEGEND, LI, LINK, MAP, MENU, META, NOFRAMES, NOSCRIPT, OBJECT,
    OL, OPTGROUP, OPTION, P, PARAM, PRE, Q, S, SAMP, SCRIPT,
    SELECT, SMALL, SPAN, STRIKE, STRONG, STYLE, SUB, SUP, TABLE, TBODY,
    TD, TEXTAREA, TFOOT, TH, THEAD, TITLE, TR, TT, U, UL,
    VAR,
    PCDATA = 92,
    COMMENT = 93,
    UNKNOWN = 94
};

constexpr int NUMBER_OF_NODE_TYPES = 95;

// A set of types 0 to 93 (UNKNOWN cannot be a member).
typedef base::BitFlags<NodeType, 94> NodeTypes;

// The set holding a and b.
inline NodeTypes operator|(NodeType a, NodeType b)
{
    NodeTypes types(a);
    types.set(b);
    return types;
}

struct TagName {
    std::int32_t type;
    const char* name;
};

// One row per type, the type equal to the row index.
extern const TagName TAG_NAMES[NUMBER_OF_NODE_TYPES];

class TypeByName : public std::map<std::string, NodeType, ascii::LessNoCase> {
public:
    TypeByName();
};

class NameByType : public std::map<NodeType, std::string> {
public:
    NameByType();
};

extern const TypeByName TAG_TYPE_BY_NAME;
extern const NameByType TAG_NAME_BY_TYPE;

class Node {
public:
    // The record of one custom attribute's typed name.
    struct CustomAttributeInfo {
        std::string name;
    };
    // The typed name of a custom attribute: a long-lived object (a global)
    // with its name text and an optional default.
    template <class T>
    using CustomAttribute = base::VariableName<T, CustomAttributeInfo>;
    typedef base::VariableContainer<CustomAttributeInfo> CustomAttributes;

    typedef std::map<std::string, std::string, ascii::LessNoCase> AttributeMap;

    explicit Node(NodeType type);
    Node(const Node& other);
    Node& operator=(const Node& other);
    ~Node();

    // A copy flagged as made by splitting an element.
    Node copy() const;

    NodeType type() const { return m_type; }
    bool isCopy() const { return m_copy; }

    std::string& content() { return m_content; }
    const std::string& content() const { return m_content; }

    // The value of the attribute named so (ASCII case ignored), else the
    // empty string; nothing is inserted.
    const std::string& attribute(const std::string& name) const;
    // The same, modifiable; an absent attribute is first inserted with the
    // given name and an empty value.
    std::string& attribute(const std::string& name);
    // The names, sorted without regard to ASCII case.
    std::vector<std::string> attributes() const;

    // Values other subsystems attach to the node; copied deeply with it.
    // Reading a name the node does not hold gives the name's default (the
    // modifying access stores a copy of it first).
    CustomAttributes& customAttributes();
    const CustomAttributes& customAttributes() const;

    void swap(Node& other);

    static const std::string& typeToName(NodeType type);
    static NodeType nameToType(const std::string& name);

private:
    NodeType m_type;
    bool m_copy;
    std::string m_content;
    // Empty while the node has no attribute; shared with copies until changed.
    base::SharedPtr<AttributeMap> m_attributes;
    // Made on first use: most nodes never hold one.
    base::UniquePtr<CustomAttributes> m_custom;
};

// The HTML tree: exactly one top-level DOCUMENT node once built.
typedef base::Tree<Node, CountingAllocator<Node>> Tree;

// The first child of node's node whose type is type, else the end of its
// children.
Tree::sibling_iterator findChild(Tree& tree, Tree::sibling_iterator node, NodeType type);
Tree::const_sibling_iterator findChild(const Tree& tree, Tree::const_sibling_iterator node,
                                       NodeType type);
// What findChild finds, else node itself.
Tree::sibling_iterator maybeFindChild(Tree& tree, Tree::sibling_iterator node, NodeType type);
Tree::const_sibling_iterator maybeFindChild(const Tree& tree, Tree::const_sibling_iterator node,
                                            NodeType type);

} // namespace html
} // namespace tamrix
