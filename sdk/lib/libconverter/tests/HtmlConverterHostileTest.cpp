// The HTML converter on hostile documents: the tree builder's fixtures end
// quickly and in bounded memory also with the style pass and the text walk,
// on a small thread stack; and a 10,000-level document converts there,
// which a recursive walk could not.
#include "ConverterKit.h"

#include "libconverter/HtmlConverter.h"
#include "libhtml/CountingAllocator.h"
#include "libhtml/DocumentParser.h"
#include "libhtml/tests/HostileDocuments.h"
#include "libhtml/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace tamrix;
using namespace tamrix::converter;
using namespace tamrix::converter_test;

namespace {

// The stack of a scan thread that a document's depth must not exhaust.
constexpr std::size_t SMALL_STACK = 256 * 1024;

struct Conversion {
    std::string output;
    bool parsed = false;
    double cpu = 0;
    std::uint64_t heap = 0;
    std::size_t links = 0;
};

Conversion convertOnSmallStack(const std::string& input)
{
    Conversion conversion;
    ConverterKit kit;
    HtmlConverter converter(false);
    kit.equip(converter);
    const bool ran = html::test::runOnStack(SMALL_STACK, [&] {
        const std::uint64_t before = html::test::heapInUse();
        html::test::resetHeapPeak();
        const double start = html::test::cpuSeconds();
        const base::UniquePtr<ConverterResult> result = kit.convert(converter, input);
        conversion.cpu = html::test::cpuSeconds() - start;
        conversion.heap = html::test::heapPeak() - before;
        conversion.parsed = result->qrlVariables().has(sdkbase::DANGEROUS_IFRAME);
        conversion.links = result->links().size();
        conversion.output = bufferText(*result->ioBuffers().front());
    });
    EXPECT_TRUE(ran);
    return conversion;
}

} // namespace

TEST(HtmlConverterHostileTest, DeepDocumentConvertsOnASmallStack)
{
    const std::string deep = "<a href='http://www.example.com/'>x</a>" + repeated("<div>", 9999) + "deep";
    const Conversion conversion = convertOnSmallStack(deep);
    EXPECT_TRUE(conversion.parsed);
    // A DIV's line feed comes after its content.
    EXPECT_EQ("xdeep\n", conversion.output);
}

TEST(HtmlConverterHostileTest, HostileDocumentsEndQuicklyInBoundedMemory)
{
    const std::uint64_t leaks = html::CountingAllocator<html::Node>::leakReports();
    for (const html::test::HostileDocument& f : html::test::hostileDocuments()) {
        SCOPED_TRACE(f.name);
        const Conversion conversion = convertOnSmallStack(f.input);
        EXPECT_EQ(std::string(f.result) == "ok", conversion.parsed);
        if (!conversion.parsed) {
            EXPECT_TRUE(conversion.output == f.input);
        }
        EXPECT_LT(conversion.cpu, html::test::cpuBudget(2.0));
        EXPECT_LE(conversion.heap, 64 * f.input.size() + 128 * 1024 * 1024);
        std::printf("%-28s %-5s %.3f s %6.1f MB\n", f.name, conversion.parsed ? "text" : "raw", conversion.cpu,
                    static_cast<double>(conversion.heap) / (1024 * 1024));
    }
    EXPECT_EQ(leaks, html::CountingAllocator<html::Node>::leakReports());
}

namespace {

// An inline element whose attribute value is shared by the copies that
// the tree builder splits off around each block inside it.
std::string sharedAttributeOverBlocks(const std::string& head, const std::string& tag,
                                      const std::string& attribute, int blocks)
{
    return head + "<" + tag + " " + attribute + ">x" + repeated("<p>y</p>", blocks) + "</" + tag + ">z";
}

} // namespace

// Each distinct attribute value is read once, not once per split copy: a
// megabyte "style", "class", "id", "href" or "color" on thousands of copies
// would be gigabytes of work otherwise. The style still hides every copy's
// text, and the link is still found.
TEST(HtmlConverterHostileTest, SharedAttributeOfSplitCopiesIsReadOnce)
{
    const std::string declarations = repeated("a:b;", 256 * 1024);
    const std::string name = repeated("N", 1024 * 1024);
    const std::string sheet = "<head><style>.n{color:red} #n{color:red}</style></head>";
    const auto shown = [](int blocks) { return "xy\n" + repeated("y\n", blocks - 1) + "z\n"; };
    const struct {
        const char* name;
        std::string head;
        const char* tag;
        std::string attribute;
        int blocks;
        std::string output;
        std::size_t links;
    } cases[] = {
        {"style", "", "b", "style='" + declarations + "color:#fff;background:#fff'", 2000, "z\n", 0},
        {"class", sheet, "b", "class='" + name + "'", 20000, shown(20000), 0},
        {"id", sheet, "b", "id='" + name + "'", 20000, shown(20000), 0},
        {"href", "", "a", "href='http://www.example.com/?" + name + "'", 20000, shown(20000), 1},
        {"color", "", "font", "color='" + name + "'", 20000, shown(20000), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion conversion =
            convertOnSmallStack(sharedAttributeOverBlocks(c.head, c.tag, c.attribute, c.blocks));
        EXPECT_TRUE(conversion.parsed);
        EXPECT_TRUE(conversion.output == c.output);
        EXPECT_EQ(c.links, conversion.links);
        EXPECT_LT(conversion.cpu, html::test::cpuBudget(2.0));
        std::printf("%-6s %.3f s %6.1f MB\n", c.name, conversion.cpu,
                    static_cast<double>(conversion.heap) / (1024 * 1024));
    }
}

// The style pass and the text walk use the parser's own tree. A copy of
// it would add the parse's whole peak again; the style stored per node
// costs less than two more.
TEST(HtmlConverterHostileTest, ConversionHoldsOneTree)
{
    const std::string input = repeated("<b>x</b>", 45000);
    std::uint64_t parsing = 0;
    {
        html::DocumentParser parser;
        const std::uint64_t before = html::test::heapInUse();
        html::test::resetHeapPeak();
        parser.parse(input);
        parsing = html::test::heapPeak() - before;
    }
    const Conversion conversion = convertOnSmallStack(input);
    EXPECT_TRUE(conversion.parsed);
    EXPECT_LT(conversion.heap, parsing * 10 / 3);
}
