// Reads one token (Tokenize.h) from a stream into a node, replacing the
// node's type, text and key. At the end of input it throws io::MatchFailed
// "node expected", so that an enclosing choice can try another element; a
// run that reaches the end of input just ends there. A short-lived parser
// element that owns nothing.
#pragma once

#include "libio/InputShim.h"
#include "libstructure/tree/Node.h"

namespace tamrix {
namespace structure {
namespace plain {

class node_shim : public io::input_shim {
public:
    explicit node_shim(Node& node) : m_node(node) {}
    ~node_shim() override;

    void parse(io::InputStream& stream) const override;

private:
    Node& m_node;
};

} // namespace plain
} // namespace structure
} // namespace tamrix
