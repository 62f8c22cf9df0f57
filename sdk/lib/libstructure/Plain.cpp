#include "libstructure/Plain.h"

#include "libstructure/DeviceText.h"
#include "libstructure/Scan.h"
#include "libstructure/ScanBudget.h"
#include "libstructure/plain/Tokenize.h"

#include <cstddef>

namespace tamrix {
namespace structure {
namespace parser {
namespace plain {

namespace {

// Charges the scan's budget for the text and its tokens before any is
// made, and for what the grammars add to them afterwards; scans into a tree
// of its own first, so that a failure half-way leaves nothing in the
// caller's.
void scanUnder(base::Tree<Node>& tree, base::Tree<Node>::iterator position,
               const std::string& text, bool whole)
{
    ScanBudget::chargeText(text.size());
    const std::size_t tokens = structure::plain::countTokens(text);
    ScanBudget::chargeNodes(tokens);
    base::Tree<Node> scratch;
    if (whole)
        structure::plain::scan(scratch, text);
    else
        structure::plain::scan_inline(scratch, text);
    const std::size_t made = scratch.size();
    if (made > tokens)
        ScanBudget::chargeNodes(made - tokens);
    tree.splice(position, scratch);
}

} // namespace

void scan(base::Tree<Node>& tree, base::Tree<Node>::iterator position,
          base::SharedPtr<io::Device> device)
{
    scanUnder(tree, position, readDeviceText(*device), true);
}

void scan(base::Tree<Node>& tree, base::Tree<Node>::iterator position, const std::string& text)
{
    scanUnder(tree, position, text, true);
}

void scan_inline(base::Tree<Node>& tree, base::Tree<Node>::iterator position,
                 base::SharedPtr<io::Device> device)
{
    scanUnder(tree, position, readDeviceText(*device), false);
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
