// The plain-text tokeniser, from a string and from a device: the cuts
// between tokens, the classes of every byte value under any host locale,
// and identical tokens whatever the device's block size.
#include "BlockDevice.h"
#include "TreeText.h"

#include "libbase/tests/support/TestLocale.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/NodeShim.h"
#include "libstructure/plain/Tokenize.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <random>
#include <string>

using namespace tamrix;
using structure::Node;
using structure::test::blockDevice;
using structure::test::build;
using structure::test::dump;

namespace {

typedef base::Tree<Node> TokenTestTree;

// One byte per read; an odd size that splits runs and CR LF pairs across reads at varying points;
// and a size larger than most test texts.
const std::size_t TOKEN_TEST_BLOCKS[] = {1, 7, 4096};

std::string tokensOfString(const std::string& text)
{
    TokenTestTree tree;
    structure::plain::tokenize(tree, text);
    return dump(tree);
}

// Reads the same text through blockDevice in blocks of blockSize bytes; the tests expect the same
// dump as the string path.
std::string tokensOfDevice(const std::string& text, std::size_t blockSize)
{
    TokenTestTree tree;
    structure::plain::tokenize(tree, blockDevice(text, blockSize));
    return dump(tree);
}

// Runs of bytes of one class at a time, of all 256 values, some runs longer
// than the largest block.
std::string randomText(std::mt19937& random)
{
    std::string text;
    // Makes up to 39 runs. Each run repeats one random byte, usually 1 to 5 times, but one run in
    // eight is 0 to 8999 bytes long, past the 4096-byte block. About a quarter of the bytes are
    // swapped for other random ones, which breaks runs up.
    const std::size_t runs = random() % 40;
    for (std::size_t run = 0; run < runs; ++run) {
        const char byte = static_cast<char>(random() % 256);
        const std::size_t length = random() % 8 == 0 ? random() % 9000 : random() % 5 + 1;
        for (std::size_t i = 0; i < length; ++i)
            text += random() % 4 == 0 ? static_cast<char>(random() % 256) : byte;
    }
    return text;
}

} // namespace

TEST(TokenizeTest, CutsTextsIntoTokens)
{
    struct Case {
        const char* name;
        std::string text;
        const char* tokens;
    };
    // Spaces and tabs join into one blank token, and letters or digits form runs, but each
    // punctuation or other byte is its own token. CR LF is one break, while a lone CR or LF is one
    // break each, so "\r\r\n" gives "\r" then "\r\n". Bytes above 127, as in the UTF-8 case, are
    // other one by one.
    const Case cases[] = {
        {"empty", "", ""},
        {"blanks of both kinds", "  \t ", "blank\"  \\t \""},
        {"breaks", "a\r\n\nb", "alpha\"a\" break\"\\r\\n\" break\"\\n\" alpha\"b\""},
        {"line feed, carriage return", "\n\r", "break\"\\n\" break\"\\r\""},
        {"two carriage returns", "\r\r\n", "break\"\\r\" break\"\\r\\n\""},
        {"carriage return at the end", "x\r", "alpha\"x\" break\"\\r\""},
        {"UTF-8 letter", "\xC3\xA9", "other\"\\xC3\" other\"\\xA9\""},
        {"controls", std::string("\f\v\0\x7F", 4),
         "other\"\\x0C\" other\"\\x0B\" other\"\\x00\" other\"\\x7F\""},
        {"one byte each", "x-1.5", "alpha\"x\" punct\"-\" digit\"1\" punct\".\" digit\"5\""},
        {"punctuation is never a run", "...", "punct\".\" punct\".\" punct\".\""},
        {"letters then digits", "Abc123de", "alpha\"Abc\" digit\"123\" alpha\"de\""},
        {"every punctuation byte", "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
         "punct\"!\" punct\"\\\"\" punct\"#\" punct\"$\" punct\"%\" punct\"&\" punct\"'\" "
         "punct\"(\" punct\")\" punct\"*\" punct\"+\" punct\",\" punct\"-\" punct\".\" "
         "punct\"/\" punct\":\" punct\";\" punct\"<\" punct\"=\" punct\">\" punct\"?\" "
         "punct\"@\" punct\"[\" punct\"\\\\\" punct\"]\" punct\"^\" punct\"_\" punct\"`\" "
         "punct\"{\" punct\"|\" punct\"}\" punct\"~\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokensOfString(c.text), c.tokens) << c.name;
        // Each text also passes through every block size and must give identical tokens.
        for (const std::size_t block : TOKEN_TEST_BLOCKS)
            EXPECT_EQ(tokensOfDevice(c.text, block), c.tokens) << c.name << ", block " << block;
    }

    // Tokens go after what the tree holds; they start with key 0.
    TokenTestTree tree;
    build(tree, "mark(\"x\")");
    structure::plain::tokenize(tree, std::string("a b"));
    structure::plain::tokenize(tree, blockDevice("1", 1));
    EXPECT_EQ(dump(tree), "mark(\"x\") alpha\"a\" blank\" \" alpha\"b\" digit\"1\"");
    EXPECT_EQ(tree.lastChild->value.key(), 0u);
}

TEST(TokenizeTest, EveryByteValueHasItsClass)
{
    // The expectation uses ASCII ranges, not <cctype>, so it holds under any locale. 33–47, 58–64,
    // 91–96 and 123–126 are the printable bytes that are neither letters nor digits. Controls
    // other than tab, CR and LF, DEL, and all of 128–255 stay other.
    for (int byte = 0; byte < 256; ++byte) {
        const structure::NodeType* expected = structure::plain::other;
        if (byte == ' ' || byte == '\t')
            expected = structure::plain::blank;
        else if (byte == '\r' || byte == '\n')
            expected = structure::plain::linebreak;
        else if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
            expected = structure::plain::alpha;
        else if (byte >= '0' && byte <= '9')
            expected = structure::plain::digit;
        else if ((byte >= 33 && byte <= 47) || (byte >= 58 && byte <= 64) ||
                 (byte >= 91 && byte <= 96) || (byte >= 123 && byte <= 126))
            expected = structure::plain::punct;
        TokenTestTree tree;
        structure::plain::tokenize(tree, std::string(1, static_cast<char>(byte)));
        // One byte must give exactly one node whose text is that byte, the zero byte included.
        ASSERT_EQ(tree.size(), 1u) << byte;
        EXPECT_EQ(&tree.firstChild->value.type(), expected) << byte;
        EXPECT_EQ(tree.firstChild->value.text(), std::string(1, static_cast<char>(byte))) << byte;
    }
}

TEST(TokenizeTest, StringAndDeviceAgreeOnRandomBytes)
{
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    // A fixed seed makes every round repeatable; round 0 feeds all 256 values twice, in order.
    std::mt19937 random(20240611);
    for (int round = 0; round < 60; ++round) {
        const std::string text = round == 0 ? everyByte + everyByte : randomText(random);
        const std::string expected = tokensOfString(text);
        // ASSERT stops the test at the first block size that disagrees.
        for (const std::size_t block : TOKEN_TEST_BLOCKS)
            ASSERT_EQ(tokensOfDevice(text, block), expected) << "round " << round << ", block "
                                                            << block;
    }

    // A run far longer than any block, and the node text limit, stays
    // whole.
    const std::string run(10000, 'z');
    EXPECT_EQ(tokensOfDevice(run, 7), "alpha\"" + run + "\"");
}

// The scan budget is charged with the count before the tokens are made.
TEST(TokenizeTest, CountIsTheNumberOfTokensMade)
{
    std::mt19937 random(20261216);
    for (int round = 0; round < 60; ++round) {
        // Round 0, "a\r\n\r\rb\n", gives 6 tokens: a, \r\n, \r, \r, b, \n. The first \r pairs with
        // the \n after it, and the next two cannot pair. tree.size() counts every node, all of
        // them tokens here.
        const std::string text = round == 0 ? std::string("a\r\n\r\rb\n") : randomText(random);
        base::Tree<Node> tree;
        structure::plain::tokenize(tree, text);
        ASSERT_EQ(structure::plain::countTokens(text), tree.size()) << "round " << round;
    }
    // An empty text counts zero tokens, matching the empty tree of the first case.
    EXPECT_EQ(structure::plain::countTokens(""), 0u);
}

TEST(TokenizeTest, NodeShimReadsOneTokenAndFailsAtTheEnd)
{
    const std::string text = "ab1";
    // One-byte blocks make "ab" arrive over two reads, yet one extraction returns it whole.
    io::InputStream stream(blockDevice(text, 1));
    Node node(structure::test::MARK, "old");
    node.setKey(7);
    // Reading overwrites the node's type and text and resets its key from 7 to 0.
    stream >> structure::plain::node_shim(node);
    EXPECT_EQ(&node.type(), &structure::plain::ALPHA);
    EXPECT_EQ(node.text(), "ab");
    EXPECT_EQ(node.key(), 0u);
    stream >> structure::plain::node_shim(node);
    EXPECT_EQ(node.text(), "1");
    // At the end of the stream the read throws io::MatchFailed and leaves the node's text as it
    // was.
    try {
        stream >> structure::plain::node_shim(node);
        FAIL() << "no exception";
    } catch (const io::MatchFailed& e) {
        EXPECT_STREQ(e.what(), "node expected");
    }
    EXPECT_EQ(node.text(), "1");
}

TEST(TokenizeTest, ClassesStayAsciiUnderALatin1Locale)
{
    // Under Latin-1, <cctype> counts high bytes as letters and punctuation. The two asserts prove
    // the locale is active before the test checks that the tokeniser ignores it.
    const locale_t locale = test::makeTestLocale(std::string(TAMRIX_TEST_BINARY_DIR) + "/locales",
                                                 "de_DE", "ISO-8859-1");
    if (!locale)
        GTEST_SKIP() << "no Latin-1 locale could be made (localedef and locale sources needed)";
    {
        const test::ThreadLocale inEffect(locale);
        ASSERT_TRUE(std::isalpha(0xC4)) << "the locale is not in effect";
        ASSERT_TRUE(std::ispunct(0xA7)) << "the locale is not in effect";
        std::string high;
        for (int byte = 0xA0; byte <= 0xFF; ++byte)
            high += static_cast<char>(byte);
        TokenTestTree tree;
        structure::plain::tokenize(tree, "a" + high + "b");
        structure::plain::tokenize(tree, blockDevice(high, 7));
        std::size_t others = 0;
        for (const Node& token : tree)
            others += &token.type() == &structure::plain::OTHER;
        // 0xA0..0xFF are 96 bytes, each one OTHER token from the string and again from the device,
        // which makes 192. Adding the "a" and "b" tokens gives 194 nodes.
        EXPECT_EQ(others, 2 * high.size());
        EXPECT_EQ(tree.size(), 2 * high.size() + 2);
    }
    // Freed only after the scope holding inEffect has closed.
    freelocale(locale);
}
