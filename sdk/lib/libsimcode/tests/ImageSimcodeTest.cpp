// Image similarity codes over images the tests write: what is walked, the
// facts in bytes 24-31, the choice of pages of a multi-page image and the
// pixel budget of a mail's images.
#include "libdebug/Exception.h"
#include "libsdkbase/MemoryManager.h"
#include "libsimcode/ImageDecodeException.h"
#include "libsimcode/ImagePixelBudget.h"
#include "libsimcode/ImageSimDecorator.h"
#include "libsimcode/ImageSimcodeAlgorithm.h"
#include "libsimcode/ImageSimcodeCalculator.h"
#include "libsimcode/Nilsimsa.h"
#include "ImageWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace tamrix {
namespace simcode {
namespace {

using test::Bytes;
using test::GifFrame;

const ImageDimensions DEFAULT_LIMITS{10000, 0, 10000, 0};

struct Outcome {
    sdkbase::Fingerprint code;
    std::uint64_t simBytes;
    std::uint64_t totalBytes;
};

Outcome simcodeOf(const Bytes& image, const ImageDimensions& limits = DEFAULT_LIMITS)
{
    sdkbase::MemoryManager memory;
    ImageSimcodeAlgorithm algorithm(memory, image.data(), image.size(), limits);
    return Outcome{algorithm.simcode(), algorithm.simBytes(), algorithm.totalBytes()};
}

bool noNilsimsaBits(const sdkbase::Fingerprint& code)
{
    for (int i = 0; i < 24; ++i)
        if (code[i])
            return false;
    return true;
}

// Non-uniform values in the columns [from, to), uniform elsewhere.
Bytes stripes(int width, int height, int from, int to)
{
    Bytes pixels(static_cast<std::size_t>(width) * height, 100);
    for (int y = 0; y < height; ++y)
        for (int x = from; x < to; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = static_cast<unsigned char>((x * 7 + y * 13) % 256);
    return pixels;
}

TEST(ImageSimcodeTest, BorderOfATwentiethUpToTwentyPixelsIsNotWalked)
{
    // 19 x 19 has no border: 361 pixels, 36 uniform groups and one byte.
    const Outcome small = simcodeOf(test::pngImage(19, 19, Bytes(361, 7)));
    EXPECT_EQ(1u, small.simBytes);
    EXPECT_EQ(361u, small.totalBytes);

    // 1000 wide: columns 20 to 979 are walked, so the columns 20-49 count
    // and the first 20 do not.
    EXPECT_GT(simcodeOf(test::pngImage(1000, 20, stripes(1000, 20, 20, 50))).simBytes, 0u);
    const Outcome border = simcodeOf(test::pngImage(1000, 20, stripes(1000, 20, 0, 20)));
    EXPECT_EQ(0u, border.simBytes);
    EXPECT_TRUE(noNilsimsaBits(border.code));
}

TEST(ImageSimcodeTest, UniformImageFeedsNothing)
{
    const Outcome uniform = simcodeOf(test::pngImage(100, 100, Bytes(10000, 50)));
    EXPECT_EQ(0u, uniform.simBytes);
    EXPECT_TRUE(noNilsimsaBits(uniform.code));
    ASSERT_TRUE(ImageSimDecorator::isImageSimcode(uniform.code));
    const ImageSimDecorator facts(uniform.code);
    EXPECT_EQ(255, facts.sizeFactor());
    EXPECT_EQ(1, facts.colors());
    EXPECT_EQ(1, facts.colorSaturation());
    EXPECT_EQ("PNG 8 bit", facts.verboseType());
}

TEST(ImageSimcodeTest, OnePixelTooWideGetsNoCodeButItsSize)
{
    const Outcome wide = simcodeOf(test::pngImage(100, 10, stripes(100, 10, 0, 100)), ImageDimensions{99, 0, 100, 0});
    EXPECT_EQ(sdkbase::Fingerprint(), wide.code);
    EXPECT_EQ(0u, wide.simBytes);
    EXPECT_EQ(1000u, wide.totalBytes);
}

TEST(ImageSimcodeTest, FactsBytesAndTheirReading)
{
    ImageSimcodeCalculator calculator(EXTENDED_IMAGE_2);
    calculator.setImageFileType(FILE_JPEG);
    calculator.setColorDepth(24);
    calculator.setNumberOfUsedColors(200);
    calculator.setColorSaturation(40);
    calculator.setOriginalSize(1000);
    const sdkbase::Fingerprint code = calculator.finish().first;
    EXPECT_EQ((Bytes{255, 200, 40, 0x53, 0x45, 0x58, 0x54, 0x02}),
              (Bytes{code[24], code[25], code[26], code[27], code[28], code[29], code[30], code[31]}));
    EXPECT_EQ(24, ImageSimDecorator(code).colorDepth());
    EXPECT_EQ("JPEG 24 bit", ImageSimDecorator(code).verboseType());

    ImageSimcodeCalculator twelve(EXTENDED_IMAGE_2);
    twelve.setImageFileType(FILE_GIF);
    twelve.setColorDepth(12);
    twelve.setMultipage(true);
    const ImageSimDecorator odd(twelve.finish().first);
    EXPECT_EQ(7, ImageSimcodeCalculator::depthCode(12));
    EXPECT_EQ(-1, odd.colorDepth());
    EXPECT_EQ("GIF ? bit, multipage", odd.verboseType());

    sdkbase::Fingerprint other = code;
    other[31] = 3;
    EXPECT_FALSE(ImageSimDecorator::isImageSimcode(other));
    EXPECT_THROW(ImageSimDecorator{other}, debug::InvalidArgumentException);
    other[31] = 2;
    other[27] = 0x34; // file type 4 has no text
    EXPECT_THROW(ImageSimDecorator(other).verboseType(), debug::AssertionFailed);
}

TEST(ImageSimcodeTest, PagesAreSummedWithNoTrigramAcrossTheirBorders)
{
    const std::string pages[] = {"abcdefghij", "klmnopqrstuvwxyz", "0123456789abc"};
    ImageSimcodeCalculator calculator(EXTENDED_IMAGE_2);
    Nilsimsa expected;
    Nilsimsa joined;
    for (const std::string& page : pages) {
        calculator.consume(page.data(), page.size());
        calculator.switchPage();
        Nilsimsa alone;
        for (const char c : page) {
            alone.feed(static_cast<std::uint8_t>(c));
            joined.feed(static_cast<std::uint8_t>(c));
        }
        expected.merge(alone);
    }
    const std::string tail = "tail-bytes";
    calculator.consume(tail.data(), tail.size());
    Nilsimsa last;
    for (const char c : tail)
        last.feed(static_cast<std::uint8_t>(c));
    expected.merge(last);
    for (const char c : tail)
        joined.feed(static_cast<std::uint8_t>(c));

    const std::pair<sdkbase::Fingerprint, std::uint64_t> result = calculator.finish();
    EXPECT_EQ(expected.inputSize(), result.second);
    EXPECT_EQ(expected.simcode().binary().substr(0, 24), result.first.binary().substr(0, 24));
    EXPECT_NE(joined.simcode().binary().substr(0, 24), result.first.binary().substr(0, 24));
    // Finishing leaves the pages as they were.
    EXPECT_EQ(result, calculator.finish());
}

// A 10 x 10 frame (no border) with `dominant` pixels of one index and the
// rest of distinct indexes from `first`.
GifFrame dominatedFrame(int dominant, unsigned char index, unsigned char first)
{
    GifFrame frame{10, 10, Bytes(100, index), Bytes()};
    for (int i = dominant; i < 100; ++i)
        frame.pixels[i] = static_cast<unsigned char>(first + i - dominant);
    return frame;
}

TEST(ImageSimcodeTest, RuleHKeepsOnlyTheLessDominantFrameForTheColours)
{
    // 97 and 96 percent, then 50: the first two are passed over (k = 2,
    // 2 * 5 / 3 >= 1), so the colours are the third frame's 51.
    const Bytes gif =
        test::gifImage({dominatedFrame(97, 0, 1), dominatedFrame(96, 0, 4), dominatedFrame(50, 10, 11)});
    const Outcome outcome = simcodeOf(gif);
    ASSERT_TRUE(ImageSimDecorator::isImageSimcode(outcome.code));
    const ImageSimDecorator facts(outcome.code);
    EXPECT_EQ(51, facts.colors());
    EXPECT_TRUE(facts.multipage());
    EXPECT_EQ("GIF 8 bit, multipage", facts.verboseType());
}

TEST(ImageSimcodeTest, FrameWithoutImageIsSkipped)
{
    // The first frame is too wide to be made; only the second is walked.
    GifFrame wide{10001, 1, Bytes(10001, 3), Bytes()};
    const Bytes both = test::gifImage({wide, dominatedFrame(50, 10, 11)});
    const Outcome outcome = simcodeOf(both, ImageDimensions{20000, 0, 20000, 0});
    ASSERT_TRUE(ImageSimDecorator::isImageSimcode(outcome.code));
    EXPECT_EQ(51, ImageSimDecorator(outcome.code).colors());
    EXPECT_TRUE(ImageSimDecorator(outcome.code).multipage());

    const Bytes alone = test::gifImage({GifFrame{10001, 1, Bytes(1), Bytes()}});
    EXPECT_EQ(sdkbase::Fingerprint(), simcodeOf(alone, ImageDimensions{20000, 0, 20000, 0}).code);
}

TEST(ImageSimcodeTest, OnlyTheRowsDecodedAreWalked)
{
    // A 100 x 100 frame whose data ends after 30 rows of the indexes 5 and
    // 7: the rows below hold no data, and their zeros are no colour of it.
    Bytes pixels(3000);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 3 ? 5 : 7;
    const Outcome cut = simcodeOf(test::gifImage({GifFrame{100, 100, pixels, Bytes()}}));
    ASSERT_TRUE(ImageSimDecorator::isImageSimcode(cut.code));
    EXPECT_EQ(2, ImageSimDecorator(cut.code).colors());
    EXPECT_GT(cut.simBytes, 0u);
    EXPECT_EQ(10000u, cut.totalBytes);
}

TEST(ImageSimcodeTest, AnInterlacedFrameCutShortIsWalkedOverTheRowsItsPassesFilled)
{
    // 19 x 19 has no border. Rows of distinct values, written in interlace
    // order; the data ends after the first two passes and two rows of the
    // third (rows 0, 8, 16, 4, 12, 2, 6). Walked top to bottom, they are
    // the rows of a plain 19 x 7 image holding rows 0, 2, 4, 6, 8, 12, 16.
    const int width = 19;
    const auto row = [&](int y) {
        Bytes pixels(width);
        for (int x = 0; x < width; ++x)
            pixels[x] = static_cast<unsigned char>(1 + (y * 31 + x * 7) % 250);
        return pixels;
    };
    Bytes written;
    for (int y : {0, 8, 16, 4, 12, 2, 6}) {
        const Bytes pixels = row(y);
        written.insert(written.end(), pixels.begin(), pixels.end());
    }
    Bytes filled;
    for (int y : {0, 2, 4, 6, 8, 12, 16}) {
        const Bytes pixels = row(y);
        filled.insert(filled.end(), pixels.begin(), pixels.end());
    }
    const Outcome cut = simcodeOf(test::gifImage({GifFrame{width, 19, written, Bytes()}}, true));
    const Outcome plain = simcodeOf(test::gifImage({GifFrame{width, 7, filled, Bytes()}}));
    ASSERT_TRUE(ImageSimDecorator::isImageSimcode(cut.code));
    EXPECT_EQ(plain.simBytes, cut.simBytes);
    EXPECT_EQ(plain.code.binary().substr(0, 24), cut.code.binary().substr(0, 24));
    EXPECT_EQ(ImageSimDecorator(plain.code).colors(), ImageSimDecorator(cut.code).colors());

    // Whole, the interlaced frame codes as the same image stored plainly.
    Bytes image;
    for (int y = 0; y < 19; ++y) {
        const Bytes pixels = row(y);
        image.insert(image.end(), pixels.begin(), pixels.end());
    }
    EXPECT_EQ(simcodeOf(test::gifImage({GifFrame{width, 19, image, Bytes()}})).code,
              simcodeOf(test::gifImage({GifFrame{width, 19, test::gifInterlaceOrder(width, 19, image), Bytes()}},
                                       true))
                  .code);
}

TEST(ImageSimcodeTest, AnImagePastTheMailsPixelBudgetIsNotDecoded)
{
    Bytes samples(100 * 100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<unsigned char>(i * 37 % 251);
    const std::pair<const char*, Bytes> images[] = {
        {"gif", test::gifImage({GifFrame{100, 100, samples, Bytes()}})},
        {"png", test::pngImage(100, 100, samples)},
        {"jpeg", test::jpegImage(100, 100, 1, samples, false)},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.first);
        sdkbase::MemoryManager memory;
        // One pixel short: the image keeps its header facts, nothing is
        // decoded or spent.
        const std::uint64_t pixelWork = image::IndexedImageDecoder::PIXEL_WORK;
        ImagePixelBudget tooSmall(10000 * pixelWork - 1);
        const ImageSimcodeAlgorithm skipped(memory, image.second.data(), image.second.size(), DEFAULT_LIMITS,
                                            &tooSmall);
        EXPECT_EQ(sdkbase::Fingerprint(), skipped.simcode());
        EXPECT_EQ(0u, skipped.simBytes());
        EXPECT_EQ(100u, skipped.getImageWidth());
        EXPECT_EQ(10000u, skipped.totalBytes());
        EXPECT_EQ(10000 * pixelWork - 1, tooSmall.left());

        ImagePixelBudget enough(10000 * pixelWork);
        const ImageSimcodeAlgorithm coded(memory, image.second.data(), image.second.size(), DEFAULT_LIMITS, &enough);
        EXPECT_TRUE(ImageSimDecorator::isImageSimcode(coded.simcode()));
        EXPECT_GT(coded.simBytes(), 0u);
        EXPECT_EQ(0u, enough.left());
    }

    // The pages of one image draw on the same budget: of three frames of
    // 10 x 10 only the first two fit 250 pixels.
    const Bytes frames =
        test::gifImage({dominatedFrame(50, 10, 11), dominatedFrame(50, 10, 11), dominatedFrame(0, 0, 100)});
    sdkbase::MemoryManager memory;
    ImagePixelBudget budget(250 * image::IndexedImageDecoder::PIXEL_WORK);
    const ImageSimcodeAlgorithm algorithm(memory, frames.data(), frames.size(), DEFAULT_LIMITS, &budget);
    ASSERT_TRUE(ImageSimDecorator::isImageSimcode(algorithm.simcode()));
    EXPECT_EQ(51, ImageSimDecorator(algorithm.simcode()).colors());
    EXPECT_EQ(50 * image::IndexedImageDecoder::PIXEL_WORK, budget.left());
}

TEST(ImageSimcodeTest, BytesOfNoImageCannotBeDecoded)
{
    sdkbase::MemoryManager memory;
    const std::string text(100, 'x');
    EXPECT_THROW(ImageSimcodeAlgorithm(memory, text.data(), text.size(), DEFAULT_LIMITS), ImageDecodeException);
}

} // namespace
} // namespace simcode
} // namespace tamrix
