// One node of a mail's structure tree (base::Tree<Node>): a kind and a
// piece of text, its bytes or its label, kept to its first MAX_TEXT bytes
// so that no text of a mail makes a node or its fingerprint key large. Only
// the tokens of a text hold a whole run of it, until the leaf step of the
// plain-text grammar empties them. The
// key caches the node's hash for the structural fingerprint: 0 until it is
// computed, and the one thing that hashing a tree writes into it. Copies
// keep the key. Only memory can fail.
#pragma once

#include "libstructure/tree/NodeType.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamrix {
namespace structure {

class Node {
public:
    // Longer texts are cut, by bytes.
    static constexpr std::size_t MAX_TEXT = 1024;

    // The kind is kept by address: one of the kinds' constants, or another
    // object that outlives the node.
    Node();
    explicit Node(const std::string& text);
    explicit Node(const NodeType& type);
    Node(const NodeType& type, const std::string& text);

    const NodeType& type() const { return *m_type; }
    const std::string& text() const { return m_text; }

    // Grows the text without the limit, for the tokeniser, whose tokens
    // keep every byte; the key is computed afresh afterwards.
    void appendText(const char* bytes, std::size_t size)
    {
        m_text.append(bytes, size);
        m_key = 0;
    }

    std::uint32_t key() const { return m_key; }
    // A cache, so also on a node of a tree that is otherwise read-only.
    void setKey(std::uint32_t key) const { m_key = key; }

private:
    const NodeType* m_type;
    std::string m_text;
    mutable std::uint32_t m_key;
};

} // namespace structure
} // namespace tamrix
