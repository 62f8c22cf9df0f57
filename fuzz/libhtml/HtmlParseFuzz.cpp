// Feeds arbitrary bytes to the HTML tree builder. Only LimitExceeded may
// leave parse(); afterwards (also after a limit) the live-node count must
// equal the nodes of the tree, a finished tree has exactly one top-level
// DOCUMENT node, and texts and comments are leaves. A breach aborts.
#include "libhtml/DocumentParser.h"
#include "libhtml/LimitExceeded.h"
#include "libhtml/Node.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tamrix;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    html::DocumentParser parser;
    // The parser's one tree, also when a limit ends the parse below.
    html::Tree& tree = parser.parse("", 0);
    bool finished = true;
    try {
        parser.parse(reinterpret_cast<const char*>(data), size);
    } catch (const html::LimitExceeded&) {
        finished = false;
    }
    check(parser.allocator().count() == tree.size());
    if (finished) {
        check(tree.firstChild != nullptr && tree.firstChild == tree.lastChild);
        check(tree.firstChild->value.type() == html::DOCUMENT);
        for (html::Tree::const_iterator it = tree.begin(); it != tree.end(); ++it) {
            const html::NodeType type = it->type();
            check(type != html::UNKNOWN);
            if (type == html::PCDATA || type == html::COMMENT)
                check(it.node()->firstChild == nullptr);
            if (it.node() != tree.firstChild)
                check(type != html::DOCUMENT);
        }
    }
    return 0;
}
