// The plain-text structure pass (Scan.h) under a position of the caller's
// tree: the text is scanned into a tree of its own, whose top-level nodes
// then move, in order, to the end of the children of the position's node
// (the top level when the position is the end iterator). When reading the
// device fails, the error passes to the caller and the caller's tree is
// unchanged. The text and the nodes made of it are charged to the thread's
// scan budget (ScanBudget.h) first: LimitExceeded, the caller's tree
// unchanged, when they do not fit.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Tree.h"
#include "libio/Device.h"
#include "libstructure/tree/Node.h"

#include <string>

namespace tamrix {
namespace structure {
namespace parser {
namespace plain {

void scan(base::Tree<Node>& tree, base::Tree<Node>::iterator position,
          base::SharedPtr<io::Device> device);
void scan(base::Tree<Node>& tree, base::Tree<Node>::iterator position, const std::string& text);
void scan_inline(base::Tree<Node>& tree, base::Tree<Node>::iterator position,
                 base::SharedPtr<io::Device> device);
void scan_inline(base::Tree<Node>& tree, base::Tree<Node>::iterator position,
                 const std::string& text);

} // namespace plain
} // namespace parser
} // namespace structure
} // namespace tamrix
