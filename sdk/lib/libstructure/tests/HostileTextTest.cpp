// Large hostile texts through the tokeniser and the leaf rewrite: they must
// finish on a small thread stack, with heap in proportion to the text.
#include "BlockDevice.h"

#include "libbase/tests/support/HeapCounter.h"
#include "libbase/tests/support/RunOnStack.h"
#include "libstructure/DeviceText.h"
#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/Leaves.h"
#include "libstructure/plain/Tokenize.h"
#include "libstructure/tree/Plus.h"
#include "libstructure/tree/Search.h"
#include "libstructure/tree/Transform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
using structure::Node;
using structure::tree::Range;

namespace {

const std::size_t HOSTILE_TEXT_BYTES = 2 * 1024 * 1024;
const std::size_t HOSTILE_STACK_BYTES = 256 * 1024;
const std::uint64_t HOSTILE_HEAP_PER_BYTE = 150;
const std::uint64_t HOSTILE_HEAP_BASE = 16 * 1024 * 1024;

std::string repeated(const std::string& unit)
{
    std::string text;
    text.reserve(HOSTILE_TEXT_BYTES);
    while (text.size() < HOSTILE_TEXT_BYTES)
        text += unit;
    return text;
}

// The top-level nodes left after the leaf rewrite.
std::size_t rewrite(base::Tree<Node>& tree)
{
    const structure::tree::Transform<
        structure::tree::Search<structure::tree::Plus<structure::plain::Atoms>>,
        structure::plain::impl::Leaves>
        leafRewrite;
    return structure::tree::distance(leafRewrite(Range(tree)).value());
}

} // namespace

TEST(HostileTextTest, LargeTextsOnASmallStackWithBoundedHeap)
{
    struct Case {
        const char* name;
        std::string text;
        // Top-level nodes after the leaf rewrite.
        std::size_t left;
    };
    const Case cases[] = {
        // Neighbours differ, so nothing merges: one node per byte stays.
        {"one-byte tokens", repeated("a.1\x80"), HOSTILE_TEXT_BYTES},
        {"one letter run", repeated("x"), 1},
        {"letters and digits", repeated("a1"), 1},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = test::heapInUse();
        test::resetHeapPeak();
        std::size_t left = 0;
        std::size_t fromDevice = 0;
        ASSERT_TRUE(test::runOnStack(HOSTILE_STACK_BYTES, [&]() {
            {
                base::Tree<Node> tree;
                structure::plain::tokenize(tree, c.text);
                left = rewrite(tree);
            }
            base::Tree<Node> streamed;
            structure::plain::tokenize(streamed, structure::test::blockDevice(c.text, 4096));
            fromDevice = streamed.size();
        }));
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_GT(fromDevice, 0u) << c.name;
        EXPECT_LT(test::heapPeak() - before,
                  HOSTILE_HEAP_PER_BYTE * c.text.size() + HOSTILE_HEAP_BASE)
            << c.name;
    }
}

// A body is read straight into its string: through a vector and a copy,
// the peak was twice the body (the vector's capacity and the string).
TEST(HostileTextTest, BodyIsReadWithoutASecondCopy)
{
    const std::string body(8 * 1024 * 1024, 'x');
    const base::SharedPtr<io::Device> device = structure::test::blockDevice(body, 64 * 1024);
    const std::uint64_t before = test::heapInUse();
    test::resetHeapPeak();
    const std::string text = structure::readDeviceText(*device);
    EXPECT_TRUE(text == body);
    // The string's last doubling holds the old and the new buffer at once.
    EXPECT_LT(test::heapPeak() - before, body.size() * 7 / 4);
}
