/*
 * Holds the fixed type/name table with its two lookup maps, the node value stored in the HTML
 * tree, and the search for a child of a given type. A node shares its attribute map with copies
 * through a reference-counted pointer. The map is cloned only when a shared map is about to be
 * changed through the modifiable attribute(). Custom attributes, by contrast, are deep-copied and
 * are made only on the first modifying access. copy() differs from the copy constructor only in
 * setting the split flag.
 */
#include "libhtml/Node.h"

#include "libbase/StringTools.h"

#include <utility>

namespace tamrix {
namespace html {

// Row i has type i, and the table covers 0 to 94, UNKNOWN included, so typeToName returns the
// empty string only for values outside that range.
const TagName TAG_NAMES[NUMBER_OF_NODE_TYPES] = {
    {0, "DOCUMENT"}, {1, "A"},        {2, "ABBR"},      {3, "ACRONYM"},   {4, "ADDRESS"},
    {5, "APPLET"},   {6, "AREA"},     {7, "B"},         {8, "BASE"},      {9, "BASEFONT"},
    {10, "BDO"},     {11, "BIG"},     {12, "BLOCKQUOTE"}, {13, "BODY"},   {14, "BR"},
    {15, "BUTTON"},  {16, "CAPTION"}, {17, "CENTER"},   {18, "CITE"},     {19, "CODE"},
    {20, "COL"},     {21, "COLGROUP"}, {22, "DD"},      {23, "DEL"},      {24, "DFN"},
    {25, "DIR"},     {26, "DIV"},     {27, "DL"},       {28, "DT"},       {29, "EM"},
    {30, "FIELDSET"}, {31, "FONT"},   {32, "FORM"},     {33, "FRAME"},    {34, "FRAMESET"},
    {35, "H1"},      {36, "H2"},      {37, "H3"},       {38, "H4"},       {39, "H5"},
    {40, "H6"},      {41, "HEAD"},    {42, "HR"},       {43, "HTML"},     {44, "I"},
    {45, "IFRAME"},  {46, "IMG"},     {47, "INPUT"},    {48, "INS"},      {49, "ISINDEX"},
    {50, "KBD"},     {51, "LABEL"},   {52, "LEGEND"},   {53, "LI"},       {54, "LINK"},
    {55, "MAP"},     {56, "MENU"},    {57, "META"},     {58, "NOFRAMES"}, {59, "NOSCRIPT"},
    {60, "OBJECT"},  {61, "OL"},      {62, "OPTGROUP"}, {63, "OPTION"},   {64, "P"},
    {65, "PARAM"},   {66, "PRE"},     {67, "Q"},        {68, "S"},        {69, "SAMP"},
    {70, "SCRIPT"},  {71, "SELECT"},  {72, "SMALL"},    {73, "SPAN"},     {74, "STRIKE"},
    {75, "STRONG"},  {76, "STYLE"},   {77, "SUB"},      {78, "SUP"},      {79, "TABLE"},
    {80, "TBODY"},   {81, "TD"},      {82, "TEXTAREA"}, {83, "TFOOT"},    {84, "TH"},
    {85, "THEAD"},   {86, "TITLE"},   {87, "TR"},       {88, "TT"},       {89, "U"},
    {90, "UL"},      {91, "VAR"},     {92, "#PCDATA"},  {93, "#COMMENT"}, {94, "#UNKNOWN"},
};

// Keys compare with LessNoCase, so a lookup of "table" or "Table" finds TABLE.
TypeByName::TypeByName()
{
    for (const TagName& row : TAG_NAMES)
        (*this)[row.name] = static_cast<NodeType>(row.type);
}

NameByType::NameByType()
{
    for (const TagName& row : TAG_NAMES)
        (*this)[static_cast<NodeType>(row.type)] = row.name;
}

const TypeByName TAG_TYPE_BY_NAME;
const NameByType TAG_NAME_BY_TYPE;

Node::Node(NodeType type) : m_type(type), m_copy(false) {}

Node::Node(const Node& other)
    : m_type(other.m_type), m_copy(other.m_copy), m_content(other.m_content),
      m_attributes(other.m_attributes)
{
    // Custom attributes are cloned, so a change on one node does not show on the other, while the
    // attribute map pointer is shared.
    if (!other.m_custom.empty())
        m_custom.reset(new CustomAttributes(*other.m_custom));
}

Node& Node::operator=(const Node& other)
{
    // Copy-and-swap: if copying throws, this node is left unchanged, and self-assignment works
    // because the copy is complete before the swap.
    Node copy(other);
    swap(copy);
    return *this;
}

Node::~Node() = default;

Node::CustomAttributes& Node::customAttributes()
{
    if (m_custom.empty())
        m_custom.reset(new CustomAttributes());
    return *m_custom;
}

const Node::CustomAttributes& Node::customAttributes() const
{
    // A node without custom attributes reads from one shared empty container, so a const read
    // allocates nothing.
    static const CustomAttributes NONE;
    return m_custom.empty() ? NONE : *m_custom;
}

Node Node::copy() const
{
    Node result(*this);
    result.m_copy = true;
    return result;
}

const std::string& Node::attribute(const std::string& name) const
{
    if (m_attributes.empty())
        return base::EMPTY_STRING;
    const AttributeMap::const_iterator found = m_attributes->find(name);
    return found == m_attributes->end() ? base::EMPTY_STRING : found->second;
}

std::string& Node::attribute(const std::string& name)
{
    // Copy-on-write: a map shared with another node (use count above 1) is cloned before the
    // reference is handed out, so the other node keeps its values. Example: Y = X.copy() shares
    // X's map; Y.attribute("href") = "b" clones it first, and X still reads the old href. Even a
    // plain read through this overload clones and inserts.
    if (m_attributes.empty())
        m_attributes = base::make_shared<AttributeMap>();
    else if (m_attributes.useCount() > 1)
        m_attributes = base::make_shared<AttributeMap>(*m_attributes);
    return (*m_attributes)[name];
}

std::vector<std::string> Node::attributes() const
{
    std::vector<std::string> names;
    if (m_attributes.empty())
        return names;
    names.reserve(m_attributes->size());
    for (const AttributeMap::value_type& entry : *m_attributes)
        names.push_back(entry.first);
    return names;
}

void Node::swap(Node& other)
{
    std::swap(m_type, other.m_type);
    std::swap(m_copy, other.m_copy);
    m_content.swap(other.m_content);
    m_attributes.swap(other.m_attributes);
    std::swap(m_custom, other.m_custom);
}

const std::string& Node::typeToName(NodeType type)
{
    const NameByType::const_iterator found = TAG_NAME_BY_TYPE.find(type);
    return found == TAG_NAME_BY_TYPE.end() ? base::EMPTY_STRING : found->second;
}

NodeType Node::nameToType(const std::string& name)
{
    const TypeByName::const_iterator found = TAG_TYPE_BY_NAME.find(name);
    // Case-insensitive through TAG_TYPE_BY_NAME's comparator; a name not in the table gives
    // UNKNOWN.
    return found == TAG_TYPE_BY_NAME.end() ? UNKNOWN : found->second;
}

namespace {

// Shared body of both findChild overloads. Only direct children are compared, in sibling order,
// and the first match wins.
template <class Iterator>
Iterator findChildOf(Iterator node, NodeType type)
{
    // The end below node; a position without a node fails here.
    const Iterator end(node.node(), nullptr);
    for (Iterator child(node.node(), node.node()->firstChild); child != end; ++child)
        if (child->type() == type)
            return child;
    return end;
}

} // namespace

Tree::sibling_iterator findChild(Tree&, Tree::sibling_iterator node, NodeType type)
{
    return findChildOf(node, type);
}

Tree::const_sibling_iterator findChild(const Tree&, Tree::const_sibling_iterator node,
                                       NodeType type)
{
    return findChildOf(node, type);
}

Tree::sibling_iterator maybeFindChild(Tree& tree, Tree::sibling_iterator node, NodeType type)
{
    const Tree::sibling_iterator child = findChild(tree, node, type);
    // The end iterator holds no node, so a null node() means no child matched and node itself is
    // returned. Example: for the document node and HTML, this gives the HTML child if there is
    // one, else the document node.
    return child.node() ? child : node;
}

Tree::const_sibling_iterator maybeFindChild(const Tree& tree, Tree::const_sibling_iterator node,
                                            NodeType type)
{
    const Tree::const_sibling_iterator child = findChild(tree, node, type);
    return child.node() ? child : node;
}

} // namespace html
} // namespace tamrix
