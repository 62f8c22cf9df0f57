// The HTML converter on hostile documents: the tree builder's fixtures end
// quickly and in bounded memory also with the tree copy, the style pass and
// the text walk, on a small thread stack; and a 10,000-level document
// converts there, which a recursive walk could not.
#include "ConverterKit.h"

#include "libconverter/HtmlConverter.h"
#include "libhtml/CountingAllocator.h"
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
