// The tree builder's algorithm step by step as first written, as a
// reference for the tests: recursive resolving, rule walks up the tree for
// every question, splits that move every child. Fine for small documents.
#pragma once

#include "TestSupport.h"

#include "libbase/StringTools.h"
#include "libhtml/Entities.h"
#include "libhtml/LimitExceeded.h"
#include "libhtml/NestingRules.h"

#include <string>

namespace tamrix {
namespace html {
namespace test {

// Builds a tree straight from the StreamParser events. Each event becomes a node opened under
// m_current, and implicit closes come from walking nestingAction up from m_current. Each closed
// node is then placed by resolveNesting, which asks computeNestingAction again after every move
// until the node is accepted, unwrapped or discarded.
class PlainBuilder : public StreamParser {
public:
    typedef Tree::node_type node_type;

    // The dump of the tree, or "limit: <text>" with the partial dump.
    std::string run(const std::string& input)
    {
        // Each run starts from an empty tree holding only a DOCUMENT node, which becomes
        // m_current. m_nesting counts the open nodes below it, so the DOCUMENT node itself is
        // never closed.
        m_tree.clear();
        m_nesting = 0;
        m_current = m_tree.append(m_tree.end(), Node(DOCUMENT)).node();
        // With this true, leading whitespace of the first text is dropped, as if a block had just
        // ended.
        m_lastWasSpace = true;
        try {
            parse(input);
            // Closes whatever the input left open, so every node still goes through
            // resolveNesting.
            while (m_nesting > 0)
                closeNode();
        } catch (const LimitExceeded& e) {
            // A limit hit mid-parse keeps the partial tree, and the dump after the message shows
            // how far building got.
            return "limit: " + e.message() + " " + dumpDocument(m_tree);
        }
        return dumpDocument(m_tree);
    }

private:
    // Bounds the type before isSet, so negative or out-of-range types count as members of no set.
    static bool in(const NodeTypes& set, NodeType t) { return t >= 0 && t < 94 && set.isSet(t); }
    // Only ASCII whitespace counts; bytes from 0x80 up are never blank.
    static bool blank(char c)
    {
        return static_cast<unsigned char>(c) < 0x80 && ascii::isSpace(static_cast<unsigned char>(c));
    }
    // Decodes one reference starting at the '&' at i, through decodeEntity on a stream over the
    // same text, and advances i past it. When decoding throws, only the '&' is kept and i moves
    // one byte on, so the bytes after it are read again as plain text.
    static std::string reference(const std::string& text, std::size_t& i)
    {
        MemoryStream s(text.data(), text.size());
        s.rewind(i);
        try {
            const unsigned char byte = decodeEntity(s);
            i = s.tell();
            return std::string(1, static_cast<char>(byte));
        } catch (...) {
            ++i;
            return "&";
        }
    }

    // Declarations and XML declarations leave no trace in the tree.
    void onXmlDeclaration(const std::string&, const Attributes&) override {}
    void onDeclaration(const std::string&, const std::string&) override {}
    // Comments and CDATA go through openNode like elements, so the nesting rules decide where they
    // land and when they close.
    void onComment(const std::string& text) override
    {
        Node node(COMMENT);
        node.content() = text;
        openNode(node);
    }
    void onCdata(const std::string& text) override
    {
        Node node(PCDATA);
        node.content() = text;
        openNode(node);
    }
    // Collapses each whitespace run to one space and decodes references. A text made only of
    // dropped whitespace adds no node at all.
    void onText(const std::string& text) override
    {
        const bool f = m_lastWasSpace;
        std::string out;
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (ascii::isSpace(static_cast<unsigned char>(c))) {
                // A space is written only when the previous output byte is not blank or, at the
                // start, when the text before this node did not end in whitespace. With
                // m_lastWasSpace true, "  a  b " becomes "a b ".
                if (out.empty() ? !f : !blank(out.back()))
                    out += ' ';
                ++i;
            } else if (c == '&') {
                out += reference(text, i);
            } else {
                out += c;
                ++i;
            }
        }
        if (out.empty())
            return;
        Node node(PCDATA);
        node.content() = out;
        openNode(node);
    }
    // Unknown names and document tags make no node. Attributes with non-ASCII names are dropped;
    // each value loses every control byte, gets its references decoded and is then trimmed.
    void onOpen(const std::string& name, const Attributes& attributes) override
    {
        const NodeType type = Node::nameToType(name);
        if (type == DOCUMENT || type == UNKNOWN)
            return;
        Node node(type);
        for (const auto& pair : attributes) {
            if (!ascii::isAscii(pair.first))
                continue;
            std::string value;
            std::size_t i = 0;
            while (i < pair.second.size()) {
                const char c = pair.second[i];
                if (ascii::isControl(static_cast<unsigned char>(c)))
                    ++i;
                else if (c == '&')
                    value += reference(pair.second, i);
                else {
                    value += c;
                    ++i;
                }
            }
            base::trimInPlace(value, base::WHITESPACE);
            node.attribute(pair.first) = value;
        }
        openNode(node);
    }
    // A close tag closes every node from m_current up to the nearest node of its type. When
    // m_current is of another type, LI and structure closes are ignored outright, and so is a
    // close with no matching open ancestor.
    void onClose(const std::string& name) override
    {
        const NodeType t = Node::nameToType(name);
        if (t == DOCUMENT || t == UNKNOWN)
            return;
        if (m_current->value.type() != t) {
            if (t == LI || in(GROUP_STRUCTURE, t))
                return;
            node_type* a = m_current;
            while (a && a->value.type() != t)
                a = a->parent == &m_tree ? nullptr : static_cast<node_type*>(a->parent);
            if (!a)
                return;
        }
        NodeType u;
        // Pops until a node of the closed type is popped; the type is read before closeNode moves
        // m_current.
        do {
            u = m_current->value.type();
            closeNode();
        } while (u != t);
    }

    // Walks up from m_current, asking nestingAction for each ancestor against the new type. The
    // first ACTION_CLOSE_PARENT names the ancestor to close and the first ACTION_ACCEPT means
    // nothing must close; any other answer keeps walking, and reaching the document gives nullptr.
    node_type* findImplicitCloseNode(NodeType t)
    {
        for (node_type* x = m_current; x;
             x = x->parent == &m_tree ? nullptr : static_cast<node_type*>(x->parent)) {
            const NestingAction a = nestingAction(x->value.type(), t);
            if (a == ACTION_CLOSE_PARENT)
                return x;
            if (a == ACTION_ACCEPT)
                return nullptr;
        }
        return nullptr;
    }

    // Closes each implicitly closed ancestor together with everything open inside it, then appends
    // under m_current. The loop asks again after each round because closing can expose another
    // ancestor that must also close.
    void openNode(const Node& node)
    {
        while (node_type* x = findImplicitCloseNode(node.type())) {
            const NodeType target = x->value.type();
            NodeType t;
            do {
                t = m_current->value.type();
                closeNode();
            } while (t != target);
        }
        // The limit is checked after the implicit closes, which lower m_nesting.
        if (m_nesting >= DocumentParser::DEFAULT_MAX_NESTING)
            throw LimitExceeded("Nesting limit exceeded", __FILE__, __LINE__);
        checkNodes();
        m_current = m_tree.append(Tree::iterator(&m_tree, m_current), node).node();
        ++m_nesting;
        // m_lastWasSpace tells whether the output so far ends in whitespace. Text sets it from its
        // last byte, block and structure nodes set it to true, and other elements leave it alone.
        if (node.type() == PCDATA) {
            if (!node.content().empty())
                m_lastWasSpace = blank(node.content().back());
        } else if (in(GROUP_BLOCK, node.type()) || in(GROUP_STRUCTURE, node.type())) {
            m_lastWasSpace = true;
        }
        // Empty elements close at once, so nothing is ever appended inside them.
        if (in(GROUP_EMPTY, node.type()))
            closeNode();
    }

    // Called before every node the builder adds, including the copies that splits create.
    void checkNodes()
    {
        if (m_tree.size() >= DocumentParser::DEFAULT_MAX_NODES)
            throw LimitExceeded("Node limit exceeded", __FILE__, __LINE__);
    }

    // m_current moves to the parent before resolving, so resolveNesting may move or free n without
    // m_current pointing at it. A copy that a split left without children is freed instead of
    // kept.
    void closeNode()
    {
        node_type* n = m_current;
        m_current = static_cast<node_type*>(n->parent);
        --m_nesting;
        if (n->value.isCopy() && !n->firstChild) {
            m_tree.dealloc(n);
            return;
        }
        if (in(GROUP_BLOCK, n->value.type()) || in(GROUP_STRUCTURE, n->value.type()))
            m_lastWasSpace = true;
        resolveNesting(n);
    }

    // Asks each ancestor of n in turn, nearest first, and returns the first answer that is not
    // ACTION_DEFER. Throws logic_error when every ancestor, the DOCUMENT node included, defers.
    NestingAction computeNestingAction(node_type* n)
    {
        for (Tree::node_base_type* a = n->parent; a != &m_tree; a = static_cast<node_type*>(a)->parent) {
            const NestingAction r = nestingAction(static_cast<node_type*>(a)->value.type(), n->value.type());
            if (r != ACTION_DEFER)
                return r;
        }
        throw std::logic_error("walked past the document");
    }

    // moveBefore and moveAfter make x a sibling of y, while moveToEnd makes x the last child of y.
    // Each unlinks x first, so its own children travel with it.
    void moveBefore(node_type* x, node_type* y)
    {
        Tree::unlink(x);
        m_tree.inject(x, y->parent, y->prev, y);
    }
    void moveAfter(node_type* x, node_type* y)
    {
        Tree::unlink(x);
        m_tree.inject(x, y->parent, y, y->next);
    }
    void moveToEnd(node_type* x, node_type* y)
    {
        Tree::unlink(x);
        m_tree.inject(x, y, y->lastChild, nullptr);
    }

    // Applies the action for n until it is accepted, unwrapped or discarded. MOVE_BEFORE and
    // CLOSE_PARENT lift n one level, before or after its parent, and the loop then asks the new
    // parent.
    void resolveNesting(node_type* n)
    {
        for (;;) {
            node_type* p = static_cast<node_type*>(n->parent);
            switch (computeNestingAction(n)) {
            case ACTION_ACCEPT:
                return;
            // Unwrapping leaves the children in order in n's place before n is freed.
            case ACTION_UNWRAP:
                while (n->firstChild)
                    moveBefore(n->firstChild, n);
                m_tree.dealloc(n);
                return;
            case ACTION_DISCARD:
                m_tree.dealloc(n);
                return;
            case ACTION_MOVE_BEFORE:
                moveBefore(n, p);
                break;
            case ACTION_CLOSE_PARENT:
                moveAfter(n, p);
                break;
            // Swaps n with its parent p. The children of p before n go into a copy of p in front
            // of it, and those after n go into a copy behind it; n's own children move into p, and
            // p becomes n's only child. For example, P{x n{y} z} becomes P*{x} n{P{y}} P*{z}.
            case ACTION_SPLIT: {
                if (n->prev) {
                    checkNodes();
                    node_type* c =
                        m_tree.insert(Tree::sibling_iterator(p->parent, p), p->value.copy()).node();
                    while (p->firstChild != n)
                        moveToEnd(p->firstChild, c);
                }
                // When p is still open, a trailing copy is made even if empty and becomes
                // m_current, so later input lands in that copy; closeNode frees it if it stays
                // empty.
                if (n->next || m_current == p) {
                    checkNodes();
                    node_type* d = m_tree
                                       .insert(Tree::sibling_iterator(p->parent, p->next),
                                               p->value.copy())
                                       .node();
                    while (n->next)
                        moveToEnd(n->next, d);
                    if (m_current == p)
                        m_current = d;
                }
                moveBefore(n, p);
                while (n->firstChild)
                    moveToEnd(n->firstChild, p);
                moveToEnd(p, n);
                // The children that moved into p are resolved again under their new parent.
                resolveNestingWithin(p);
                break;
            }
            default:
                // computeNestingAction never returns ACTION_DEFER, so only an unlisted action
                // reaches this.
                throw std::logic_error("Cannot handle ACTION_DEFER");
            }
        }
    }

    // next is saved before each call because resolveNesting can move or free the child.
    void resolveNestingWithin(node_type* p)
    {
        node_type* child = p->firstChild;
        while (child) {
            node_type* next = child->next;
            resolveNesting(child);
            child = next;
        }
    }

    Tree m_tree;
    // The node that receives the next opened node.
    node_type* m_current = nullptr;
    // Open nodes below the DOCUMENT node, held against DEFAULT_MAX_NESTING.
    std::uint64_t m_nesting = 0;
    bool m_lastWasSpace = true;
};

} // namespace test
} // namespace html
} // namespace tamrix
