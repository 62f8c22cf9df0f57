/*
 * Builds a node tree from the stream parser's events: known start tags, folded text, comments and
 * CDATA become nodes appended under the current open node, while m_path tracks the chain of open
 * nodes. Opening a node first closes the open nodes it implicitly ends, then checks the nesting
 * and node limits. Closing a node pops it from m_path and settles its place with the nesting
 * rules, which can move, unwrap, discard or split it. That resolution runs from the m_work list
 * rather than by recursion. m_lastWasSpace carries blank handling across text nodes, so a blank at
 * the end of one run drops the leading blank of the next.
 */
#include "libhtml/DocumentParser.h"

#include "libbase/StringTools.h"
#include "libdebug/Assert.h"
#include "libhtml/Ascii.h"
#include "libhtml/Entities.h"
#include "libhtml/LimitExceeded.h"
#include "libhtml/MemoryStream.h"

#include <utility>

namespace tamrix {
namespace html {

namespace {

bool blockOrStructure(NodeType type)
{
    // The range test keeps isSet from being asked about types outside the groups' range; such
    // types count as neither block nor structure.
    return type >= 0 && type < 94 && (GROUP_BLOCK.isSet(type) || GROUP_STRUCTURE.isSet(type));
}

bool isBlankByte(char c)
{
    // Bytes 0x80 and above never count as blank, whatever ascii::isSpace says of them; foldText
    // uses this on the last byte it wrote, which may come from a decoded reference.
    return static_cast<unsigned char>(c) < 0x80 && ascii::isSpace(static_cast<unsigned char>(c));
}

// Appends the byte of the reference at text[i] ("&..."), else the "&"
// itself; returns the index after what was taken.
std::size_t appendReference(const std::string& text, std::size_t i, std::string& out)
{
    // The stream covers all of text and is rewound to i, so the position it reports afterwards is
    // an index into text. On failure only the "&" is taken and the caller copies the rest as plain
    // bytes: "&zz x" gives "&" and resumes at the first "z".
    MemoryStream stream(text.data(), text.size());
    stream.rewind(i);
    unsigned char decoded;
    if (!tryDecodeEntity(stream, decoded)) {
        out += '&';
        return i + 1;
    }
    out += static_cast<char>(decoded);
    return stream.tell();
}

} // namespace

// m_alloc is declared before m_document, so it is built first and the tree can be given it; m_path
// is handed the parser itself.
DocumentParser::DocumentParser()
    : m_maxNesting(DEFAULT_MAX_NESTING), m_maxNodes(DEFAULT_MAX_NODES), m_alloc(),
      m_document(m_alloc), m_lastWasSpace(false), m_maxAttributeBytes(0), m_attributeBytes(0),
      m_path(*this)
{
}

DocumentParser::~DocumentParser()
{
    // The path of open nodes points into the tree, so it is emptied before the tree frees its
    // nodes.
    m_path.reset();
    m_document.clear();
}

Tree& DocumentParser::parse(const std::string& text)
{
    return parse(text.data(), text.size());
}

Tree& DocumentParser::parse(const char* data, std::size_t length)
{
    // Each call starts from nothing: the open path, the work list and the previous tree are
    // dropped, and the assertion checks that every node was freed.
    m_path.reset();
    m_work.clear();
    m_document.clear();
    TAMRIX_ASSERT(m_alloc.count() == 0);
    // The DOCUMENT node is the root and stays at level 0 of the path; nesting() never counts it.
    node_type* document = m_document.append(m_document.end(), Node(DOCUMENT)).node();
    m_path.push(document);
    // Starting as if after a blank drops the leading blanks of the first text.
    m_lastWasSpace = true;
    m_attributeBytes = 0;
    // The attribute budget grows with the input: a 1000-byte body allows 2 * 1000 + 65536 = 67536
    // bytes.
    m_maxAttributeBytes = ATTRIBUTE_BYTES_PER_INPUT_BYTE * length + EXTRA_ATTRIBUTE_BYTES;

    StreamParser::parse(data, length);

    // Nodes still open at the end are closed innermost first, so each one is resolved like an
    // explicitly closed one.
    while (nesting() > 0)
        closeNode();
    // Every live allocation must now be a node of the tree; a node unlinked but never freed would
    // break this.
    TAMRIX_ASSERT(m_alloc.count() == m_document.size());
    return m_document;
}

std::uint64_t DocumentParser::nesting() const
{
    TAMRIX_ASSERT(m_path.depth() > 0);
    return static_cast<std::uint64_t>(m_path.depth() - 1);
}

// Precondition: a node of the type is open below the document, else the loop reaches the document
// and closeNode's assertion fails. At least one node is closed, the one of the type included.
void DocumentParser::closeThrough(NodeType type)
{
    NodeType closed;
    do {
        closed = m_path.top()->value.type();
        closeNode();
    } while (closed != type);
}

// Declarations add nothing to the tree.
void DocumentParser::onXmlDeclaration(const std::string&, const Attributes&) {}

void DocumentParser::onDeclaration(const std::string&, const std::string&) {}

void DocumentParser::onComment(const std::string& text)
{
    // A comment keeps its text as given and goes through the same implicit closes, limits and
    // nesting rules as an element.
    Node node(COMMENT);
    node.content() = text;
    openNode(std::move(node));
}

void DocumentParser::onCdata(const std::string& text)
{
    // CDATA becomes a text node verbatim, with no folding and no references decoded, though its
    // last byte still sets m_lastWasSpace in openNode.
    Node node(PCDATA);
    node.content() = text;
    openNode(std::move(node));
}

void DocumentParser::onText(const std::string& text)
{
    std::string folded = foldText(text);
    // Text that folds to nothing, such as blanks right after a blank, adds no node.
    if (folded.empty())
        return;
    Node node(PCDATA);
    node.content().swap(folded);
    openNode(std::move(node));
}

std::string DocumentParser::foldText(const std::string& text) const
{
    // Each run of space bytes becomes one " ", and a leading run is dropped after a blank: with
    // m_lastWasSpace false, " b  c " gives " b c "; with it true, "b c ". Reference bytes are
    // appended as decoded, so a blank from a reference also swallows a following run.
    // m_lastWasSpace is only read here; openNode and closeNode set it.
    const bool dropLeading = m_lastWasSpace;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (ascii::isSpace(static_cast<unsigned char>(c))) {
            if (out.empty() ? !dropLeading : !isBlankByte(out.back()))
                out += ' ';
            ++i;
        } else if (c == '&') {
            i = appendReference(text, i, out);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string DocumentParser::cleanValue(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    std::size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        // Control bytes are dropped rather than folded and references are decoded;
        // base::WHITESPACE is then trimmed from the result, but inner runs of blanks are not
        // folded.
        if (ascii::isControl(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '&') {
            i = appendReference(value, i, out);
        } else {
            out += c;
            ++i;
        }
    }
    base::trimInPlace(out, base::WHITESPACE);
    return out;
}

void DocumentParser::onOpen(const std::string& name, const Attributes& attributes)
{
    // Every attribute counts against the budget before the tag is looked at, so unknown tags and
    // dropped attributes use it up too: href="ab" costs 4 + 2 + 1 = 7 bytes. The total runs across
    // the whole parse.
    for (const Attributes::value_type& pair : attributes)
        m_attributeBytes += pair.first.size() + pair.second.size() + 1;
    if (m_attributeBytes > m_maxAttributeBytes)
        throw LimitExceeded("Attribute limit exceeded", __FILE__, __LINE__);
    const NodeType type = Node::nameToType(name);
    // Unknown tags, and a tag that names the document type, are dropped along with their
    // attributes.
    if (type == DOCUMENT || type == UNKNOWN)
        return;
    Node node(type);
    // Attributes whose names are not ASCII are left out of the node.
    for (const Attributes::value_type& pair : attributes)
        if (ascii::isAscii(pair.first))
            node.attribute(pair.first) = cleanValue(pair.second);
    openNode(std::move(node));
}

void DocumentParser::onClose(const std::string& name)
{
    const NodeType type = Node::nameToType(name);
    if (type == DOCUMENT || type == UNKNOWN)
        return;
    // A matching end tag closes the current node. Otherwise LI and structure end tags are ignored,
    // and any other type closes through its nearest open node, if there is one: with b and then i
    // open, "</b>" closes i and then b.
    if (m_path.top()->value.type() != type) {
        if (ignoreMismatchedClose(type))
            return;
        // The nearest open ancestor of the type; the document has none.
        if (m_path.openCount(type) == 0)
            return;
    }
    closeThrough(type);
}

Tree::sibling_iterator DocumentParser::findImplicitCloseNode(NodeType type)
{
    // The search starts at the current node's level; -1 means the new type closes no open node,
    // which yields an iterator with a null node.
    const int level = m_path.implicitClose(m_path.depth() - 1, type);
    if (level < 0)
        return Tree::sibling_iterator();
    node_type* node = m_path.node(level);
    return Tree::sibling_iterator(node->parent, node);
}

bool DocumentParser::ignoreMismatchedClose(NodeType type)
{
    // LI end tags and those of the structure group never close through other nodes; they take
    // effect only when they match the current node.
    return type == LI || (type >= 0 && type < 94 && GROUP_STRUCTURE.isSet(type));
}

NestingAction DocumentParser::getNestingAction(NodeType parent, NodeType child) const
{
    // Derived parsers can replace this; actionFor asks the rule table through this virtual call.
    return nestingAction(parent, child);
}

void DocumentParser::openNode(const Node& node)
{
    // Copies the node and opens the copy.
    openNode(Node(node));
}

void DocumentParser::openNode(Node&& node)
{
    const NodeType type = node.type();
    // Implicit closes repeat until none applies, since the node that becomes current after one
    // close may itself be ended by the new type.
    for (;;) {
        const Tree::sibling_iterator close = findImplicitCloseNode(type);
        if (!close.node())
            break;
        closeThrough(close->type());
    }
    // Limits are checked after the implicit closes, which can free room: with the default limit
    // and 10000 nodes open below the document, the next open throws.
    if (nesting() >= m_maxNesting)
        throw LimitExceeded("Nesting limit exceeded", __FILE__, __LINE__);
    checkNodeLimit();
    node_type* parent = m_path.top();
    // The node is appended as the last child of the current node and becomes current itself.
    node_type* created = m_document.append(Tree::iterator(&m_document, parent), std::move(node)).node();
    m_path.push(created);

    const std::string& content = created->value.content();
    // Only non-empty text changes m_lastWasSpace, from its own last byte; opening a block or
    // structure node counts as a blank, so text inside it starts without one.
    if (type == PCDATA) {
        if (!content.empty())
            m_lastWasSpace = isBlankByte(content.back());
    } else if (blockOrStructure(type)) {
        m_lastWasSpace = true;
    }
    // Nodes of the empty group take no children and are closed, and so resolved, at once.
    if (type >= 0 && type < 94 && GROUP_EMPTY.isSet(type))
        closeNode();
}

void DocumentParser::checkNodeLimit() const
{
    // Because the check comes before each allocation, at most m_maxNodes nodes live at once, the
    // document included.
    if (m_alloc.count() >= m_maxNodes)
        throw LimitExceeded("Node limit exceeded", __FILE__, __LINE__);
}

void DocumentParser::closeNode()
{
    // The document node is never closed here; callers stop when nesting() reaches zero.
    TAMRIX_ASSERT(m_path.depth() > 1);
    node_type* node = m_path.pop();
    // A node holding a copied value, as split makes, that ends with no children is freed instead
    // of kept, so splitting leaves no empty shells.
    if (node->value.isCopy() && !node->firstChild) {
        m_document.dealloc(node);
        return;
    }
    // Closing a block or structure node counts as a blank for the next text.
    if (blockOrStructure(node->value.type()))
        m_lastWasSpace = true;
    // Closing is when a node's place is settled by the nesting rules.
    resolve(node, nullptr);
}

void DocumentParser::resolveNesting(Tree::sibling_iterator node)
{
    TAMRIX_ASSERT(node.node() != 0);
    // Resolves the node itself against its ancestors.
    resolve(node.node(), nullptr);
}

void DocumentParser::resolveNestingWithin(Tree::sibling_iterator node)
{
    TAMRIX_ASSERT(node.node() != 0);
    // Resolves each child of the node in turn, but not the node.
    resolve(nullptr, node.node());
}

void DocumentParser::resolve(node_type* node, node_type* within)
{
    // Each entry is a node to resolve, or the walk over a split parent's
    // children (the next child to visit, remembered before the visit).
    const std::size_t base = m_work.size();
    // Only entries above base belong to this call, so entries already on the list are left alone.
    if (node)
        m_work.push_back(Work{node, nullptr});
    else
        m_work.push_back(Work{nullptr, within->firstChild});
    while (m_work.size() > base) {
        // Copied, not referenced, because the push_back calls below may move the vector's storage.
        const Work work = m_work.back();
        if (!work.node) {
            if (!work.next) {
                m_work.pop_back();
                continue;
            }
            m_work.back().next = work.next->next;
            m_work.push_back(Work{work.next, nullptr});
            continue;
        }
        node_type* children = nullptr;
        // An unsettled node keeps its entry and is resolved again from its new place; after a
        // split, the walk over the new inner node's children runs first, above that entry.
        if (resolveStep(work.node, children))
            m_work.pop_back();
        else if (children)
            m_work.push_back(Work{nullptr, children->firstChild});
    }
}

NestingAction DocumentParser::computeNestingAction(Tree::sibling_iterator node) const
{
    TAMRIX_ASSERT(node.node() != 0);
    return actionFor(node.node());
}

NestingAction DocumentParser::actionFor(const node_type* node) const
{
    const NodeType type = node->value.type();
    const Tree::node_base_type* ancestor = node->parent;
    // Asks each ancestor in turn from the parent up: an open ancestor gives the answer kept for
    // its level, any other the rule table, and ACTION_DEFER passes the question one level higher.
    // Reaching the document without an answer is an assertion failure.
    for (;;) {
        if (ancestor == &m_document || ancestor == nullptr)
            debug::fail(__FILE__, __LINE__, "Assertion '%s' failed",
                        "parent != m_document.end_sibling()");
        const node_type* current = static_cast<const node_type*>(ancestor);
        const int level = m_path.levelOf(current);
        if (level >= 0)
            return m_path.resolved(level, type);
        const NestingAction action = getNestingAction(current->value.type(), type);
        if (action != ACTION_DEFER)
            return action;
        ancestor = current->parent;
    }
}

bool DocumentParser::resolveStep(node_type* node, node_type*& within)
{
    // Resolving needs a parent element; a node directly below the document, or one without a
    // parent, is an assertion failure.
    if (node->parent == &m_document || node->parent == nullptr)
        debug::fail(__FILE__, __LINE__, "Assertion '%s' failed",
                    "parent != m_document.end_sibling()");
    node_type* parent = static_cast<node_type*>(node->parent);
    const NodeType type = node->value.type();
    NestingAction action;
    const int level = m_path.levelOf(parent);
    // When the parent is open, climb gives the level whose answer applies; if that is above the
    // parent, the node moves at once among that node's children, just before its open child,
    // passing every open node in between.
    if (level >= 0) {
        // Moving out before each parent up the open chain ends where the
        // rules first answer otherwise: go there at once.
        const int top = m_path.climb(level, type);
        action = m_path.resolved(top, type);
        if (top < level) {
            node_type* next = m_path.node(top + 1);
            Tree::unlink(node);
            m_document.inject(node, next->parent, next->prev, next);
            parent = m_path.node(top);
        }
    } else {
        // A parent that is not open is asked through actionFor, walking up the tree.
        action = actionFor(node);
    }

    switch (action) {
    case ACTION_ACCEPT:
        return true;
    case ACTION_UNWRAP:
        // Children are lifted one by one before the node, keeping their order, and the node is
        // freed; this step does not queue the lifted children for resolving.
        while (node_type* child = node->firstChild)
            moveBefore(child, node);
        m_document.dealloc(node);
        return true;
    case ACTION_DISCARD:
        m_document.dealloc(node);
        return true;
    // Moving before or after the parent leaves the node unsettled, so it is resolved again at the
    // parent's level.
    case ACTION_MOVE_BEFORE:
        moveBefore(node, parent);
        return false;
    case ACTION_CLOSE_PARENT:
        moveAfter(node, parent);
        return false;
    // split returns the node that took this node's children; resolve walks those before resolving
    // this node again.
    case ACTION_SPLIT:
        within = split(node, parent);
        return false;
    // An action still at ACTION_DEFER has no handling and fails.
    default:
        debug::fail(__FILE__, __LINE__, "Cannot handle ACTION_DEFER");
    }
}

void DocumentParser::moveBefore(node_type* node, node_type* next)
{
    // The neighbour is read after unlinking, so if node was next's previous sibling, next->prev
    // already names the node before it.
    Tree::unlink(node);
    m_document.inject(node, next->parent, next->prev, next);
}

void DocumentParser::moveAfter(node_type* node, node_type* prev)
{
    // Read after unlinking for the same reason: prev->next then no longer names node.
    Tree::unlink(node);
    m_document.inject(node, prev->parent, prev, prev->next);
}

void DocumentParser::moveChildrenToEnd(node_type* from, node_type* to)
{
    // Each child is appended after the target's last child, keeping the original order.
    while (node_type* child = from->firstChild) {
        Tree::unlink(child);
        m_document.inject(child, to, to->lastChild, nullptr);
    }
}

DocumentParser::node_type* DocumentParser::split(node_type* node, node_type* parent)
{
    // Splits parent around node so node leaves it: with parent P holding a, b, node N, c and d,
    // the result is a copy of P holding a and b, then N, then P's own node holding c and d. N's
    // former children move under a node with P's original value, which becomes N's only child.
    Tree::node_base_type* grandparent = parent->parent;
    const int level = m_path.levelOf(parent);
    // Taken before any move, since the original place of parent in the path decides the steps
    // below.
    const bool current = m_path.top() == parent;

    // C: a copy before the parent takes the children before node.
    if (node->prev) {
        // Each copy is counted against the node limit before it is allocated.
        checkNodeLimit();
        node_type* before =
            m_document.insert(Tree::sibling_iterator(grandparent, parent), parent->value.copy())
                .node();
        while (parent->firstChild != node) {
            node_type* child = parent->firstChild;
            Tree::unlink(child);
            m_document.inject(child, before, before->lastChild, nullptr);
        }
        // If parent's open child was among the children moved, the path at parent's level now
        // points to the copy that holds them.
        if (level >= 0 && level + 1 < m_path.depth() && m_path.node(level + 1)->parent == before)
            m_path.replace(level, before);
    }

    // D: a copy after the parent takes the children after node and stays
    // current if the parent was. Rather than moving those children, the
    // parent's node keeps them and takes the copy's value; the new node
    // carries the original value into node.
    node_type* inner;
    // When parent is current, its node stays in the path even with nothing after node; it now
    // holds a copy's value, so closeNode frees it if it is still empty when closed.
    if (node->next || current) {
        checkNodeLimit();
        inner = m_document
                    .insert(Tree::sibling_iterator(grandparent, parent->next), parent->value.copy())
                    .node();
        inner->value.swap(parent->value);
        // The new node is wanted only to carry the original value, so it leaves the tree at once.
        Tree::unlink(inner);
        moveBefore(node, parent);
    } else {
        // Node was parent's last child, so parent is now empty and is reused as the inner node;
        // the assertion requires that it is not open.
        moveBefore(node, parent);
        Tree::unlink(parent);
        inner = parent;
        TAMRIX_ASSERT(m_path.levelOf(parent) < 0);
    }

    moveChildrenToEnd(node, inner);
    // The inner node becomes node's only child and holds all of node's former children.
    m_document.inject(inner, node, nullptr, nullptr);
    return inner;
}

} // namespace html
} // namespace tamrix
