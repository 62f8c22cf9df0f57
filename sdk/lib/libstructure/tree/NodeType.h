// The kind of a node of a mail's structure tree (a MIME entity, a run of
// letters, a URL, a paragraph...). Each kind is one named constant of the
// source file of the grammar or parser that makes it, built at static
// initialisation from an upper-case source name ("MIME_HEADER"); its name
// is that text with "." for every "_", lower-cased (mime.header). Kinds are
// told apart by identity, never by name: two constants with equal names are
// different kinds, and the name serves only the structural fingerprint.
// Nothing here fails.
#pragma once

#include <string>

namespace tamrix {
namespace structure {

class NodeType {
public:
    // The empty name.
    NodeType();
    explicit NodeType(const std::string& sourceName);
    // A copy would be another kind with the same name.
    NodeType(const NodeType&) = delete;
    NodeType& operator=(const NodeType&) = delete;

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

// The kind of a node made without one: the empty name.
extern const NodeType DEFAULT_NODE_TYPE;

} // namespace structure
} // namespace tamrix
