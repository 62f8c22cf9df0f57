// The plain-text converter: which bytes go into the code and the final
// buffer (long words, the empty-line stop, flooding byte values), the sizes,
// and links searched in the whole input.
#include "ConverterKit.h"

#include "libconverter/PlainTextConverter.h"
#include "libsimcode/BinarySimcodeCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace tamrix;
using namespace tamrix::converter;
using namespace tamrix::converter_test;

namespace {

// A bit minimum of 0 keeps every code, so each case's code can be compared.
sdkbase::DynamicVariableContainer everyCodeTrusted()
{
    sdkbase::DynamicVariableContainer variables;
    variables.set(sdkbase::DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE, 0);
    return variables;
}

// 1000 bytes: the byte 0xE9 `flood` times, the rest cycling over 18 letters
// and a blank (20 distinct values).
std::string flooded(int flood)
{
    const std::string cycle = "abcdefghijklmnopqr ";
    std::string text(static_cast<std::size_t>(flood), '\xE9');
    // The cycle is appended one byte at a time, so the text stops at exactly 1000 bytes.
    for (std::size_t i = 0; text.size() < 1000; ++i)
        text += cycle[i % cycle.size()];
    return text;
}

simcode::ByteMask withoutE9()
{
    // The mask expected once the flooding value 0xE9 is dropped from the code.
    simcode::ByteMask mask = simcode::TEXT_MASK;
    mask.reset(0xE9);
    return mask;
}

} // namespace

TEST(PlainTextConverterTest, FinalBufferAndCodeOfEdgeCases)
{
    // A 29-byte word is kept and a 30-byte word is removed, which leaves the two blanks around it,
    // "b  c".
    const std::string word29(29, 'w');
    const std::string word30(30, 'x');
    const std::string tail = "after the stop\n";
    struct Case {
        const char* name;
        std::string input;
        std::string final;
        simcode::ByteMask mask;
    };
    // After 30 lines, the 11th empty line ends the final buffer and the tail is dropped; VT and FF
    // also end lines. Twenty lines followed by 11 lines of a blank go on to the tail. Three values
    // with 0xE9 at 40 % keep the full mask.
    const Case cases[] = {
        {"empty", "", "", simcode::TEXT_MASK},
        {"words of 29 and 30", "a " + word29 + " b " + word30 + " c\n", "a " + word29 + " b  c\n", simcode::TEXT_MASK},
        {"30 CR LF lines and 11 empty stop", repeated("text\r\n", 30) + repeated("\r\n", 11) + tail,
         repeated("text\r\n", 30) + repeated("\r\n", 11), simcode::TEXT_MASK},
        {"VT and FF end lines", repeated("text\v", 30) + repeated("\f", 11) + tail,
         repeated("text\v", 30) + repeated("\f", 11), simcode::TEXT_MASK},
        {"20 lines and 11 empty go on", repeated("text\r\n", 20) + repeated(" \r\n", 11) + tail,
         repeated("text\r\n", 20) + repeated(" \r\n", 11) + tail, simcode::TEXT_MASK},
        {"0xE9 at 10 % is left out", flooded(100), flooded(100), withoutE9()},
        {"0xE9 at 9 % stays", flooded(90), flooded(90), simcode::TEXT_MASK},
        {"one of three values removed keeps the mask", repeated("a ", 300) + std::string(400, '\xE9'),
         repeated("a ", 300) + std::string(400, '\xE9'), simcode::TEXT_MASK},
    };
    ConverterKit kit(everyCodeTrusted());
    // With true the converter writes the final buffer; the two tests below use false and expect no
    // buffer.
    PlainTextConverter converter(true);
    kit.equip(converter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const base::UniquePtr<ConverterResult> result = kit.convert(converter, c.input);
        ASSERT_EQ(1u, result->ioBuffers().size());
        const IoBuffer& final = *result->ioBuffers().front();
        EXPECT_EQ("application/x-final", final.contentType());
        EXPECT_EQ(c.final, bufferText(final));

        // The expected code is computed from the expected final buffer and mask. REPORTED_SIZE
        // must equal the bytes that calculation consumed, and FULL_SIZE the whole input.
        simcode::BinarySimcodeCalculator expected(c.mask);
        expected.consume(c.final.data(), c.final.size());
        EXPECT_EQ(std::set<sdkbase::Fingerprint>{expected.finish()}, result->simcodes());
        EXPECT_EQ(static_cast<int>(expected.consumedChars()), intVariable(*result, sdkbase::REPORTED_SIZE));
        EXPECT_EQ(static_cast<int>(c.input.size()), intVariable(*result, sdkbase::FULL_SIZE));
    }
}

TEST(PlainTextConverterTest, EmptyInputGivesNoCodeNoLinkAndZeroSizes)
{
    ConverterKit kit;
    PlainTextConverter converter(false);
    kit.equip(converter);
    const base::UniquePtr<ConverterResult> result = kit.convert(converter, "");
    EXPECT_TRUE(result->simcodes().empty());
    EXPECT_TRUE(result->links().empty());
    EXPECT_TRUE(result->ioBuffers().empty());
    EXPECT_EQ(0, intVariable(*result, sdkbase::REPORTED_SIZE));
    EXPECT_EQ(0, intVariable(*result, sdkbase::FULL_SIZE));
}

TEST(PlainTextConverterTest, LinksAreFoundAfterTheStopAndInLongWords)
{
    ConverterKit kit;
    PlainTextConverter converter(false);
    kit.equip(converter);
    const std::string text = repeated("line\n", 30) + repeated("\n", 11) + "visit www.example-after.com today\n" +
                             "http://www.example-inside-a-long-word.com/abcdefghij\n";
    const base::UniquePtr<ConverterResult> result = kit.convert(converter, text);
    links::LinkSet expected;
    // The kit's own extractors over the whole text give the expected links, including those after
    // the stop and inside the long word that the final buffer leaves out.
    kit.extractors.search(text.data(), text.size(), expected);
    EXPECT_EQ(2u, expected.size());
    std::string all;
    for (const svproto::Uri& link : result->links())
        all += link.text + " ";
    EXPECT_NE(std::string::npos, all.find("example-after.com")) << all;
    EXPECT_NE(std::string::npos, all.find("example-inside-a-long-word.com")) << all;
    EXPECT_EQ(expected.size(), result->links().size());
    EXPECT_TRUE(result->ioBuffers().empty());
}

// Counts times 100 in 32 bits wrap above 42.9 MB of text: 0xE9 at 90 % of
// 50 MB then read as 4 % and stayed in the code.
TEST(PlainTextConverterTest, FloodingValueOfALargeTextIsLeftOut)
{
    const std::size_t total = 50000000;
    // 45,000,000 bytes of 0xE9 are followed by "abcde " cycles. The last cycle overshoots
    // 50,000,000, so the resize trims the text to exactly that size.
    std::string text(total / 10 * 9, '\xE9');
    const std::string cycle = "abcde ";
    while (text.size() < total)
        text += cycle;
    text.resize(total);
    ConverterKit kit;
    PlainTextConverter converter(false);
    kit.equip(converter);
    const base::UniquePtr<ConverterResult> result = kit.convert(converter, text);
    // Only the letters a to e are counted, so REPORTED_SIZE shows that neither 0xE9 nor the blanks
    // went into the code.
    const std::size_t letters =
        static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'e'; }));
    EXPECT_EQ(static_cast<int>(letters), intVariable(*result, sdkbase::REPORTED_SIZE));
    EXPECT_EQ(static_cast<int>(total), intVariable(*result, sdkbase::FULL_SIZE));
}
