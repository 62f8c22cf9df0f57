/*
 * Chains the plain-text filters into one rewrite that ends with a single DOCUMENT node.
 */
#include "libstructure/plain/Document.h"

#include "libstructure/plain/Email.h"
#include "libstructure/plain/Leaves.h"
#include "libstructure/plain/Line.h"
#include "libstructure/plain/Paragraph.h"
#include "libstructure/plain/Url.h"
#include "libstructure/tree/Insert.h"

namespace tamrix {
namespace structure {
namespace plain {

const NodeType DOCUMENT("PLAIN_DOCUMENT");

namespace document {

tree::Result Filter::operator()(const tree::Range& range) const
{
    // Each step gets the range the previous one returned, so lines are grouped from the leaf
    // step's nodes and paragraphs from the lines.
    const tree::Range urls = url::filter(range).value();
    const tree::Range addresses = email::filter(urls).value();
    const tree::Range leaves = impl::Leaves()(addresses).value();
    const tree::Range lines = line::filter(leaves).value();
    const tree::Range paragraphs = paragraph::filter(lines).value();
    // The DOCUMENT node is inserted over the final paragraph range.
    return tree::Insert(Node(DOCUMENT))(paragraphs);
}

} // namespace document
} // namespace plain
} // namespace structure
} // namespace tamrix
