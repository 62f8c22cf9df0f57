// Reads a whole stream into tokens (Tokenize.h), appended as the last
// top-level nodes of a tree; ends quietly at the end of input. A short-lived
// parser element that owns nothing.
#pragma once

#include "libbase/Tree.h"
#include "libio/InputShim.h"
#include "libstructure/tree/Node.h"

namespace tamrix {
namespace structure {
namespace plain {

class tree_shim : public io::input_shim {
public:
    explicit tree_shim(base::Tree<Node>& tree) : m_tree(tree) {}
    ~tree_shim() override;

    void parse(io::InputStream& stream) const override;

private:
    base::Tree<Node>& m_tree;
};

} // namespace plain
} // namespace structure
} // namespace tamrix
