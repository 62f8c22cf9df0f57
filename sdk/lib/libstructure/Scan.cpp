/*
 * Runs the plain-text grammars over a freshly tokenised tree. Every entry point first appends
 * tokens with tokenize; scan then applies the full document filter, while scan_inline applies only
 * the URL and address filters and the leaf step.
 */
#include "libstructure/Scan.h"

#include "libstructure/plain/Document.h"
#include "libstructure/plain/Email.h"
#include "libstructure/plain/Leaves.h"
#include "libstructure/plain/Tokenize.h"
#include "libstructure/plain/Url.h"

namespace tamrix {
namespace structure {
namespace plain {

namespace {

void documentOf(base::Tree<Node>& tree)
{
    // The returned range is not needed: the filter has already rewritten the tree in place.
    document::filter(tree::Range(tree)).value();
}

void inlineOf(base::Tree<Node>& tree)
{
    // Each step gets the range the previous one returned, so addresses are sought in the output of
    // the URL step.
    const tree::Range urls = url::filter(tree::Range(tree)).value();
    const tree::Range addresses = email::filter(urls).value();
    impl::Leaves()(addresses);
}

} // namespace

void scan(base::Tree<Node>& tree, const std::string& text)
{
    tokenize(tree, text);
    documentOf(tree);
}

void scan(base::Tree<Node>& tree, base::SharedPtr<io::Device> device)
{
    tokenize(tree, device);
    documentOf(tree);
}

void scan_inline(base::Tree<Node>& tree, const std::string& text)
{
    tokenize(tree, text);
    inlineOf(tree);
}

void scan_inline(base::Tree<Node>& tree, base::SharedPtr<io::Device> device)
{
    tokenize(tree, device);
    inlineOf(tree);
}

} // namespace plain
} // namespace structure
} // namespace tamrix
