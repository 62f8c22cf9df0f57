// The URL pass keeps where the next prefix lies and reads each blank-free
// run once; it must make the same trees as the plain pass that searches the
// whole rest again at every step. Random texts of the tokens the grammar
// cares about, some with part of them under another node.
#include "TreeText.h"

#include "libstructure/plain/Tokenize.h"
#include "libstructure/plain/Url.h"
#include "libstructure/tree/Insert.h"
#include "libstructure/tree/Transform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>

using namespace tamrix;
using structure::Node;
using structure::test::dump;
using structure::tree::Range;

namespace {

const char* const URL_TEST_PIECES[] = {
    "a",     "com",  "net",   "org",     "www",  "mailto", "WWW",     "h",  "2",  "80",   ".",
    ".",     ":",    ":",     "/",       "/",    "@",      "?",       "#",  "&",  "=",    "+",
    "-",     "[",    "]",     "(",       ")",    ",",      " ",       " ",  "\n", "\x80", "a://",
    "a:// ", "www.", "www. ", "mailto:", ".com", "a.org",  " a.net ", "x@", " ",  " ",
};

std::string randomUrlText(std::mt19937& random)
{
    std::string text;
    const std::size_t pieces = random() % 40;
    for (std::size_t i = 0; i < pieces; ++i)
        text += URL_TEST_PIECES[random() % (sizeof URL_TEST_PIECES / sizeof *URL_TEST_PIECES)];
    return text;
}

// The tokens of the text, some of them, chosen by the seed, under a WRAP
// node, so that the passes also descend into a subtree.
void urlTestTokens(base::Tree<Node>& tree, const std::string& text, std::mt19937& random)
{
    structure::plain::tokenize(tree, text);
    const std::size_t count = tree.size();
    if (count < 4 || random() % 2 == 0)
        return;
    const std::size_t first = random() % (count / 2);
    const std::size_t length = 1 + random() % (count - first - 1);
    structure::tree::Insert(Node(structure::test::WRAP))(
        structure::test::topLevel(tree, first, length));
}

} // namespace

TEST(UrlFilterTest, SameTreesAsThePlainPass)
{
    const structure::tree::Transform<structure::plain::url::find_impl::Find,
                                     structure::plain::url::edit_impl::Edit>
        plainPass;
    std::mt19937 random(51);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomUrlText(random);
        const std::mt19937 shape = random;
        std::mt19937 forPlain = shape;
        std::mt19937 forFilter = shape;
        base::Tree<Node> expected;
        urlTestTokens(expected, text, forPlain);
        const Range plainResult = plainPass(Range(expected)).value();
        base::Tree<Node> actual;
        urlTestTokens(actual, text, forFilter);
        const Range filterResult = structure::plain::url::filter(Range(actual)).value();
        ASSERT_EQ(dump(actual), dump(expected)) << text;
        ASSERT_EQ(dump(filterResult), dump(plainResult)) << text;
        random.discard(3);
    }
}
