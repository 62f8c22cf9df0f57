// Feeds arbitrary bytes to the plain-text tokeniser, from a string and from
// a device, and the tokens to the leaf rewrite. Both forms must give the
// same tokens; after the rewrite no blank is left and no two neighbours,
// line breaks apart, are equal in type and text (they would have been
// merged). A breach aborts.
#include "libbase/SharedPtr.h"
#include "libio/MemoryDevice.h"
#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/Leaves.h"
#include "libstructure/plain/Tokenize.h"
#include "libstructure/tree/Plus.h"
#include "libstructure/tree/Search.h"
#include "libstructure/tree/Transform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tamrix;
using structure::Node;

namespace {

typedef base::Tree<Node> TokenTree;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameNode(const Node& a, const Node& b)
{
    return &a.type() == &b.type() && a.text() == b.text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TokenTree fromString;
    structure::plain::tokenize(fromString, text);
    TokenTree fromDevice;
    structure::plain::tokenize(fromDevice, base::make_shared<io::MemoryDevice>(text));
    const TokenTree::node_type* a = fromString.firstChild;
    const TokenTree::node_type* b = fromDevice.firstChild;
    for (; a && b; a = a->next, b = b->next)
        check(sameNode(a->value, b->value) && !a->firstChild && !b->firstChild);
    check(!a && !b);

    const structure::tree::Transform<
        structure::tree::Search<structure::tree::Plus<structure::plain::Atoms>>,
        structure::plain::impl::Leaves>
        leafRewrite;
    check(leafRewrite(structure::tree::Range(fromString)).isSet());
    for (TokenTree::const_iterator it = fromString.begin(); it != fromString.end(); ++it) {
        const TokenTree::node_type* node = it.node();
        check(&node->value.type() != &structure::plain::BLANK);
        if (node->next && &node->value.type() != &structure::plain::BREAK)
            check(!sameNode(node->value, node->next->value));
    }
    return 0;
}
