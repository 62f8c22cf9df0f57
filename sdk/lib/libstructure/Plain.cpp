#include "libstructure/Plain.h"

#include "libstructure/Scan.h"

namespace tamrix {
namespace structure {
namespace parser {
namespace plain {

namespace {

// Scans into a tree of its own first, so that a failure half-way leaves
// nothing in the caller's.
template <class Input>
void scanUnder(base::Tree<Node>& tree, base::Tree<Node>::iterator position, const Input& input,
               bool whole)
{
    base::Tree<Node> scratch;
    if (whole)
        structure::plain::scan(scratch, input);
    else
        structure::plain::scan_inline(scratch, input);
    tree.splice(position, scratch);
}

} // namespace

void scan(base::Tree<Node>& tree, base::Tree<Node>::iterator position,
          base::SharedPtr<io::Device> device)
{
    scanUnder(tree, position, device, true);
}

void scan(base::Tree<Node>& tree, base::Tree<Node>::iterator position, const std::string& text)
{
    scanUnder(tree, position, text, true);
}

void scan_inline(base::Tree<Node>& tree, base::Tree<Node>::iterator position,
                 base::SharedPtr<io::Device> device)
{
    scanUnder(tree, position, device, false);
}

void scan_inline(base::Tree<Node>& tree, base::Tree<Node>::iterator position,
                 const std::string& text)
{
    scanUnder(tree, position, text, false);
}

} // namespace plain
} // namespace parser
} // namespace structure
} // namespace tamrix
