// Feeds arbitrary bytes to the plain-text pass, whole and inline, from a
// string and from a device. Both forms must give the same tree; a whole
// scan leaves exactly one top-level DOCUMENT node and no line break among
// the children of a line; an inline scan makes no line, paragraph or
// document. On short inputs the URL pass must also make the trees of the
// plain pass that searches the whole rest at every step. A breach aborts.
#include "libbase/SharedPtr.h"
#include "libio/MemoryDevice.h"
#include "libstructure/Scan.h"
#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/Document.h"
#include "libstructure/plain/Line.h"
#include "libstructure/plain/Paragraph.h"
#include "libstructure/plain/Tokenize.h"
#include "libstructure/plain/Url.h"
#include "libstructure/tree/Transform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tamrix;
using structure::Node;

namespace {

typedef base::Tree<Node> ScanTree;

// The plain URL pass searches the whole rest per step: quadratic, so only
// short inputs are compared with it.
const std::size_t PLAIN_PASS_INPUT_LIMIT = 4096;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameTrees(const ScanTree::node_type* a, const ScanTree::node_type* b)
{
    for (; a && b; a = a->next, b = b->next) {
        if (&a->value.type() != &b->value.type() || a->value.text() != b->value.text() ||
            !sameTrees(a->firstChild, b->firstChild))
            return false;
    }
    return !a && !b;
}

bool isOutline(const Node& node)
{
    const structure::NodeType* type = &node.type();
    return type == &structure::plain::LINE || type == &structure::plain::PARAGRAPH ||
           type == &structure::plain::DOCUMENT;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    ScanTree whole;
    structure::plain::scan(whole, text);
    ScanTree wholeFromDevice;
    structure::plain::scan(wholeFromDevice, base::make_shared<io::MemoryDevice>(text));
    check(sameTrees(whole.firstChild, wholeFromDevice.firstChild));
    check(whole.firstChild && whole.firstChild == whole.lastChild &&
          &whole.firstChild->value.type() == &structure::plain::DOCUMENT);
    for (ScanTree::const_iterator it = whole.begin(); it != whole.end(); ++it) {
        if (&it->type() != &structure::plain::LINE)
            continue;
        for (const ScanTree::node_type* child = it.node()->firstChild; child; child = child->next)
            check(&child->value.type() != &structure::plain::BREAK);
    }

    ScanTree inlined;
    structure::plain::scan_inline(inlined, text);
    ScanTree inlinedFromDevice;
    structure::plain::scan_inline(inlinedFromDevice, base::make_shared<io::MemoryDevice>(text));
    check(sameTrees(inlined.firstChild, inlinedFromDevice.firstChild));
    for (ScanTree::const_iterator it = inlined.begin(); it != inlined.end(); ++it)
        check(!isOutline(*it));

    if (size <= PLAIN_PASS_INPUT_LIMIT) {
        ScanTree fast;
        structure::plain::tokenize(fast, text);
        structure::plain::url::filter(structure::tree::Range(fast));
        ScanTree plain;
        structure::plain::tokenize(plain, text);
        structure::tree::Transform<structure::plain::url::find_impl::Find,
                                   structure::plain::url::edit_impl::Edit>()(
            structure::tree::Range(plain));
        check(sameTrees(fast.firstChild, plain.firstChild));
    }
    return 0;
}
