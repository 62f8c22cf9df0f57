// The plain-text structure pass on a tree of the caller's own: the text,
// from a string or read from a device, is tokenised after the tree's
// top-level nodes, and the grammars then run over all of them. scan makes
// a whole document (URLs, addresses, words, lines, paragraphs, one DOCUMENT
// node); scan_inline, for a short text inside other structure, stops
// after the leaf step. The string and the device give the same tree.
// Device errors (io::IoException) pass to the caller; the tokens made
// before them stay in the tree. The grammars never fail.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Tree.h"
#include "libio/Device.h"
#include "libstructure/tree/Node.h"

#include <string>

namespace tamrix {
namespace structure {
namespace plain {

void scan(base::Tree<Node>& tree, const std::string& text);
void scan(base::Tree<Node>& tree, base::SharedPtr<io::Device> device);
void scan_inline(base::Tree<Node>& tree, const std::string& text);
void scan_inline(base::Tree<Node>& tree, base::SharedPtr<io::Device> device);

} // namespace plain
} // namespace structure
} // namespace tamrix
