/*
 * The constructors set the kind by address and the key to 0; those given text keep at most
 * MAX_TEXT bytes of it, through the substring constructor of std::string.
 */
#include "libstructure/tree/Node.h"

namespace tamrix {
namespace structure {

Node::Node() : m_type(&DEFAULT_NODE_TYPE), m_key(0) {}

Node::Node(const std::string& text)
    : m_type(&DEFAULT_NODE_TYPE), m_text(text, 0, MAX_TEXT), m_key(0)
{
}

Node::Node(const NodeType& type) : m_type(&type), m_key(0) {}

Node::Node(const NodeType& type, const std::string& text)
    : m_type(&type), m_text(text, 0, MAX_TEXT), m_key(0)
{
}

} // namespace structure
} // namespace tamrix
