// Large hostile texts through the whole plain-text pass: each must finish
// on a small thread stack, with heap in proportion to the text, in time
// linear in it (the forms here once cost a search of the whole rest per URL
// or per "com", hours for one of them).
#include "BlockDevice.h"

#include "libbase/tests/support/HeapCounter.h"
#include "libbase/tests/support/RunOnStack.h"
#include "libstructure/Scan.h"
#include "libstructure/plain/Document.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
using structure::Node;

namespace {

const std::size_t PLAIN_HOSTILE_BYTES = 2 * 1024 * 1024;
const std::size_t PLAIN_HOSTILE_STACK = 256 * 1024;
const std::uint64_t PLAIN_HOSTILE_HEAP_PER_BYTE = 150;
const std::uint64_t PLAIN_HOSTILE_HEAP_BASE = 64 * 1024 * 1024;

struct HostileText {
    const char* name;
    const char* head;
    const char* unit;
};

std::string hostileText(const HostileText& shape)
{
    std::string text = shape.head;
    text.reserve(PLAIN_HOSTILE_BYTES + 16);
    const std::string unit = shape.unit;
    while (text.size() < PLAIN_HOSTILE_BYTES)
        text += unit;
    return text;
}

class PlainHostileTest : public ::testing::TestWithParam<HostileText> {};

} // namespace

TEST_P(PlainHostileTest, FinishesOnASmallStackWithBoundedHeap)
{
    const std::string text = hostileText(GetParam());
    const std::uint64_t before = test::heapInUse();
    test::resetHeapPeak();
    bool oneDocument = false;
    ASSERT_TRUE(test::runOnStack(PLAIN_HOSTILE_STACK, [&]() {
        base::Tree<Node> tree;
        structure::plain::scan(tree, structure::test::blockDevice(text, 4096));
        oneDocument = tree.firstChild && tree.firstChild == tree.lastChild &&
                      &tree.firstChild->value.type() == &structure::plain::DOCUMENT;
    }));
    EXPECT_TRUE(oneDocument);
    EXPECT_LT(test::heapPeak() - before,
              PLAIN_HOSTILE_HEAP_PER_BYTE * text.size() + PLAIN_HOSTILE_HEAP_BASE);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlainHostileTest,
    ::testing::Values(
        HostileText{"bareNames", "", "x.com "}, HostileText{"atThenComs", "a@", ".com"},
        HostileText{"prefixThenBlank", "", "http:// "}, HostileText{"wwwPrefixes", "", "www."},
        HostileText{"addressesWithoutBlanks", "", "a@b"}, HostileText{"atSigns", "", "@"},
        HostileText{"periods", "", "."}, HostileText{"eightBitBytes", "", "\x80"},
        HostileText{"oneWord", "", "x"}, HostileText{"dottedDigits", "", "1."},
        HostileText{"openLiteral", "x@[", ":"}, HostileText{"slashes", "http://x", "/"},
        HostileText{"ampersands", "http://x?", "&"}, HostileText{"hashes", "http://x", "#"}),
    [](const ::testing::TestParamInfo<HostileText>& info) { return info.param.name; });
