/*
 * Writes a structure tree as the compact test text and reads it back. dump hands a run of siblings
 * to dumpNodes, which recurses into each node's children. build drives TextReader, whose single
 * cursor moves through the text; each node it reads is appended as the last child of its parent,
 * and parenthesised children are read by a nested call with the new node as parent. typeNamed
 * turns each name read into one of a fixed set of kinds, and topLevel steps sibling iterators to
 * cut a range out of the top level.
 */
#include "TreeText.h"

#include "libstructure/plain/Alnum.h"
#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/Merge.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace tamrix {
namespace structure {
namespace test {

const NodeType WRAP("WRAP");
const NodeType MARK("MARK");

namespace {

typedef base::Tree<Node>::node_type TextNode;

void quoteInto(const std::string& text, std::string& out)
{
    out += '"';
    for (const char c : text) {
        // Unsigned, so that bytes from 0x80 up count as non-ASCII rather than as negative chars.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Writes the siblings from node up to stop, leaving stop out; a null stop runs to the end of the
// list, which is how children are always written whole.
void dumpNodes(const TextNode* node, const TextNode* stop, std::string& out)
{
    for (bool first = true; node != stop; node = node->next, first = false) {
        if (!first)
            out += ' ';
        const Node& value = node->value;
        out += value.type().name();
        // A node with the empty type name and no text still writes "", so that it stays visible
        // and build can read it back.
        if (!value.text().empty() || value.type().name().empty())
            quoteInto(value.text(), out);
        if (node->firstChild) {
            out += '(';
            dumpNodes(node->firstChild, nullptr, out);
            out += ')';
        }
    }
}

class TextReader {
public:
    explicit TextReader(const std::string& text) : m_text(text), m_position(0) {}

    // Reads siblings until the text ends or a ')' is met, and leaves the cursor on that ')' for
    // the caller to check.
    void nodes(base::Tree<Node>& tree, base::Tree<Node>::node_base_type* parent)
    {
        for (;;) {
            while (m_position < m_text.size() && m_text[m_position] == ' ')
                ++m_position;
            if (m_position == m_text.size() || m_text[m_position] == ')')
                return;
            std::string name;
            while (m_position < m_text.size() &&
                   (std::islower(static_cast<unsigned char>(m_text[m_position])) ||
                    m_text[m_position] == '.'))
                name += m_text[m_position++];
            std::string text;
            // Quoted text is optional after a name; with no name it is the only thing that makes a
            // node, so a missing quote there is an error.
            if (m_position < m_text.size() && m_text[m_position] == '"')
                text = quoted();
            else if (name.empty())
                throw std::invalid_argument("node expected at " + std::to_string(m_position));
            Node value(typeNamed(name));
            // appendText skips the MAX_TEXT cut, so a long token text reads back whole.
            value.appendText(text.data(), text.size());
            // An iterator with a null node is the end of parent's children, so the new node goes
            // after its siblings.
            TextNode* created = tree.insert(base::Tree<Node>::sibling_iterator(parent, nullptr),
                                            value).node();
            if (m_position < m_text.size() && m_text[m_position] == '(') {
                ++m_position;
                nodes(tree, created);
                // The nested call stops only at a ')' or at the end of the text; the end means the
                // ')' is missing.
                if (m_position == m_text.size())
                    throw std::invalid_argument("')' expected");
                ++m_position;
            }
        }
    }

    bool finished() const { return m_position == m_text.size(); }

private:
    // Called with the cursor on the opening quote and leaves it just past the closing one; an
    // escaped character other than r, n, t or x stands for itself, as with \" and \\.
    std::string quoted()
    {
        std::string text;
        ++m_position;
        while (m_position < m_text.size() && m_text[m_position] != '"') {
            char c = m_text[m_position++];
            if (c == '\\' && m_position < m_text.size()) {
                c = m_text[m_position++];
                if (c == 'r')
                    c = '\r';
                else if (c == 'n')
                    c = '\n';
                else if (c == 't')
                    c = '\t';
                else if (c == 'x') {
                    // The two characters after x are read as hexadecimal, matching the \xHH that
                    // quoteInto writes.
                    c = static_cast<char>(std::stoi(m_text.substr(m_position, 2), nullptr, 16));
                    m_position += 2;
                }
            }
            text += c;
        }
        if (m_position == m_text.size())
            throw std::invalid_argument("closing quote expected");
        ++m_position;
        return text;
    }

    // Held by reference, so the reader must not outlive the text it is given.
    const std::string& m_text;
    std::size_t m_position;
};

} // namespace

std::string dump(const base::Tree<Node>& tree)
{
    std::string out;
    dumpNodes(tree.firstChild, nullptr, out);
    return out;
}

std::string dump(const tree::Range& range)
{
    std::string out;
    dumpNodes(range.begin().node(), range.end().node(), out);
    return out;
}

// Linear search by name over a fixed list, where the first match wins; the empty name gives
// DEFAULT_NODE_TYPE.
const NodeType& typeNamed(const std::string& name)
{
    const NodeType* const known[] = {&plain::BLANK, &plain::ALPHA, &plain::DIGIT, &plain::BREAK,
                                     &plain::PUNCT, &plain::OTHER, &plain::REPEAT, &plain::ALNUM,
                                     &WRAP,         &MARK,         &DEFAULT_NODE_TYPE};
    for (const NodeType* type : known)
        if (type->name() == name)
            return *type;
    throw std::invalid_argument("unknown node type " + name);
}

void build(base::Tree<Node>& tree, const std::string& text)
{
    TextReader reader(text);
    // The tree itself serves as the parent of the top-level nodes.
    reader.nodes(tree, &tree);
    // The top-level call returns at a ')' without taking it, so any text left over means an
    // unmatched ')'.
    if (!reader.finished())
        throw std::invalid_argument("unbalanced ')' in " + text);
}

// first + count must not exceed the number of top-level nodes. For "alpha punct break", first 1
// and count 2 give punct and break.
tree::Range topLevel(base::Tree<Node>& tree, std::size_t first, std::size_t count, bool reversed)
{
    base::Tree<Node>::sibling_iterator begin = base::Tree<Node>::beginChildren(&tree);
    for (std::size_t i = 0; i < first; ++i)
        ++begin;
    base::Tree<Node>::sibling_iterator end = begin;
    for (std::size_t i = 0; i < count; ++i)
        ++end;
    return tree::Range(tree, begin, end, reversed);
}

} // namespace test
} // namespace structure
} // namespace tamrix
