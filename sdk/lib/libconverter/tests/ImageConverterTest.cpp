// The image converter over images the test writes: the variables it sets,
// when it trusts the image's code, and what it does with bytes that are no
// image.
#include "ConverterKit.h"
#include "libconverter/ImageConverter.h"
#include "libsdkbase/QrlVariables.h"
#include "libsimcode/ImageSimcodeAlgorithm.h"
#include "libsimcode/ImageSimDecorator.h"
#include "libsimcode/tests/ImageWriters.h"

#include <gtest/gtest.h>

#include <climits>
#include <zlib.h>

namespace tamrix {
namespace converter {
namespace {

using converter_test::ConverterKit;
using converter_test::intVariable;
using simcode::test::Bytes;

// Copies the test's image bytes into the string that the converter kit takes.
std::string text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// "(unset)" marks a missing variable, so a comparison fails instead of reading a value that is not
// there.
std::string stringVariable(const ConverterResult& result, const sdkbase::QrlVariable<std::string>& variable)
{
    return result.qrlVariables().has(variable) ? result.qrlVariables().get(variable) : "(unset)";
}

// Distinct, colourful pixels: a code worth trusting.
Bytes noise(int width, int height)
{
    // One byte per pixel, used as a palette index; width times height is computed in size_t.
    Bytes pixels(static_cast<std::size_t>(width) * height);
    std::uint32_t state = 12345;
    for (unsigned char& pixel : pixels) {
        // A fixed linear congruential sequence modulo 2^32 seeded with 12345. Each run gives the
        // same image, and each pixel takes the state's top byte.
        state = state * 1103515245 + 12345;
        pixel = static_cast<unsigned char>(state >> 24);
    }
    return pixels;
}

Bytes colourPalette()
{
    // 256 RGB entries: entry i is (i, 255 - i, 7i mod 256). Since the first component is i, every
    // index has its own colour.
    Bytes palette(768);
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<unsigned char>(i);
        palette[3 * i + 1] = static_cast<unsigned char>(255 - i);
        palette[3 * i + 2] = static_cast<unsigned char>(i * 7);
    }
    return palette;
}

base::UniquePtr<ConverterResult> convertImage(const std::string& bytes,
                                              const sdkbase::DynamicVariableContainer& variables =
                                                  sdkbase::DynamicVariableContainer())
{
    // Each call builds a fresh kit and converter, so thresholds set in variables apply only to
    // this conversion.
    ConverterKit kit(variables);
    ImageConverter converter;
    kit.equip(converter);
    return kit.convert(converter, bytes);
}

TEST(ImageConverterTest, GifGetsItsTypeDimensionsAndRatio)
{
    // Worked numbers: FULL_SIZE is pixels, 300 x 200 = 60000. The aspect ratio is 100 x 300 / 200
    // = 150, and the compression is 60000 divided by the file size, in integer division.
    const Bytes gif = simcode::test::gifImage({simcode::test::GifFrame{300, 200, noise(300, 200), Bytes()}});
    const base::UniquePtr<ConverterResult> result = convertImage(text(gif));
    EXPECT_EQ("image", stringVariable(*result, sdkbase::CONTENT_TYPE));
    EXPECT_EQ("gif-ext2", stringVariable(*result, sdkbase::CONTENT_SUBTYPE));
    EXPECT_EQ(60000, intVariable(*result, sdkbase::FULL_SIZE));
    EXPECT_EQ(300, intVariable(*result, sdkbase::IMAGE_WIDTH));
    EXPECT_EQ(200, intVariable(*result, sdkbase::IMAGE_HEIGHT));
    EXPECT_EQ(1, intVariable(*result, sdkbase::IMAGE_PAGE_COUNT));
    EXPECT_EQ(150, intVariable(*result, sdkbase::IMAGE_ASPECT_RATIO));
    EXPECT_EQ(static_cast<int>(gif.size()), intVariable(*result, sdkbase::IMAGE_FILESIZE));
    EXPECT_EQ(static_cast<int>(60000 / gif.size()), intVariable(*result, sdkbase::IMAGE_COMPRESSION));
    EXPECT_GT(intVariable(*result, sdkbase::REPORTED_SIZE), 0);
    EXPECT_EQ(1u, result->simcodes().size());
}

TEST(ImageConverterTest, CompressionOfPixelsOverFileBytes)
{
    // 300 x 100 pixels in a file padded to 1000 bytes after its end chunk.
    Bytes png = simcode::test::pngImage(300, 100, Bytes(30000, 9));
    // The file must already be under 1000 bytes so the resize only pads it. The compression is
    // then 30000 / 1000 = 30, and the aspect ratio 100 x 300 / 100 = 300.
    ASSERT_LT(png.size(), 1000u);
    png.resize(1000, 0);
    const base::UniquePtr<ConverterResult> result = convertImage(text(png));
    EXPECT_EQ("png-ext2", stringVariable(*result, sdkbase::CONTENT_SUBTYPE));
    EXPECT_EQ(30000, intVariable(*result, sdkbase::FULL_SIZE));
    EXPECT_EQ(1000, intVariable(*result, sdkbase::IMAGE_FILESIZE));
    EXPECT_EQ(30, intVariable(*result, sdkbase::IMAGE_COMPRESSION));
    EXPECT_EQ(300, intVariable(*result, sdkbase::IMAGE_ASPECT_RATIO));
}

TEST(ImageConverterTest, CodeIsAddedOnlyAtBothTrustThresholds)
{
    const Bytes png = simcode::test::pngImage(64, 64, noise(64, 64), colourPalette());
    sdkbase::MemoryManager memory;
    // Computes the same code the converter would, to read its count of non-zero bits and of
    // colours for use as exact thresholds.
    const simcode::ImageSimcodeAlgorithm algorithm(memory, png.data(), png.size(),
                                                   simcode::ImageDimensions{10000, 0, 10000, 0});
    const simcode::ImageSimDecorator facts(algorithm.simcode());
    const int bits = facts.nonZeroBits();
    const int colors = facts.colors();
    ASSERT_GE(bits, 60);
    ASSERT_GE(colors, 3);
    struct Case {
        int minBits;
        int minColors;
        std::size_t codes;
    };
    // Thresholds equal to the image's own values keep the code, and raising either one by one
    // drops it. The width is set in every case.
    for (const Case& c : {Case{bits, colors, 1}, Case{bits + 1, colors, 0}, Case{bits, colors + 1, 0}}) {
        sdkbase::DynamicVariableContainer variables;
        variables.set(sdkbase::DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE, c.minBits);
        variables.set(sdkbase::DYNAMIC_MIN_COLORS_TO_TRUST_SIMCODE, c.minColors);
        const base::UniquePtr<ConverterResult> result = convertImage(text(png), variables);
        EXPECT_EQ(c.codes, result->simcodes().size()) << c.minBits << " " << c.minColors;
        EXPECT_EQ(64, intVariable(*result, sdkbase::IMAGE_WIDTH));
    }

    // A uniform image: one colour, no code with the default thresholds.
    const base::UniquePtr<ConverterResult> uniform =
        convertImage(text(simcode::test::pngImage(64, 64, Bytes(4096, 3), colourPalette())));
    EXPECT_TRUE(uniform->simcodes().empty());
    EXPECT_EQ(4096, intVariable(*uniform, sdkbase::FULL_SIZE));
}

TEST(ImageConverterTest, ImageBelowTheMinimumHeightIsNotDecoded)
{
    sdkbase::DynamicVariableContainer variables;
    variables.set(sdkbase::DYNAMIC_MIN_IMAGE_HEIGHT, 50);
    const Bytes png = simcode::test::pngImage(100, 40, noise(100, 40), colourPalette());
    // A height of 40 under the minimum of 50 skips decoding: there is no code and REPORTED_SIZE is
    // 0. Dimensions, FULL_SIZE 100 x 40 = 4000 and the aspect ratio 100 x 100 / 40 = 250 are still
    // set.
    const base::UniquePtr<ConverterResult> result = convertImage(text(png), variables);
    EXPECT_TRUE(result->simcodes().empty());
    EXPECT_EQ(0, intVariable(*result, sdkbase::REPORTED_SIZE));
    EXPECT_EQ(4000, intVariable(*result, sdkbase::FULL_SIZE));
    EXPECT_EQ(40, intVariable(*result, sdkbase::IMAGE_HEIGHT));
    EXPECT_EQ(250, intVariable(*result, sdkbase::IMAGE_ASPECT_RATIO));
}

TEST(ImageConverterTest, HugeHeaderSizesAreClampedNotNegative)
{
    // A 1 x 1 PNG whose header then claims 65535 x 65535.
    Bytes png = simcode::test::pngImage(1, 1, Bytes(1, 0));
    // Bytes 16 to 23 are the IHDR width and height, big-endian; the pattern 00 00 FF FF writes
    // 65535 into each.
    for (int i = 16; i < 24; ++i)
        png[i] = (i % 4 < 2) ? 0x00 : 0xFF;
    // PNG's CRC covers the chunk type and data, bytes 12 to 28 (4 + 13 bytes). It is written
    // big-endian at bytes 29 to 32 so the edited header still checks.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &png[12], 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    const base::UniquePtr<ConverterResult> result = convertImage(text(png));
    EXPECT_EQ(65535, intVariable(*result, sdkbase::IMAGE_WIDTH));
    // 65535 x 65535 = 4294836225 pixels passes INT_MAX, so FULL_SIZE is clamped there; the
    // compression is still computed in 64 bits.
    EXPECT_EQ(INT_MAX, intVariable(*result, sdkbase::FULL_SIZE));
    EXPECT_EQ(static_cast<int>(65535ULL * 65535 / png.size()), intVariable(*result, sdkbase::IMAGE_COMPRESSION));
    EXPECT_EQ(100, intVariable(*result, sdkbase::IMAGE_ASPECT_RATIO));
    EXPECT_TRUE(result->simcodes().empty());
}

TEST(ImageConverterTest, BytesThatAreNoImageLeaveTheResultEmpty)
{
    // One input is not an image at all, and the other has a GIF signature followed only by zero
    // bytes. Neither may set a content type or a size.
    for (const std::string& bytes : {std::string(100, 'x'), std::string("GIF89a") + std::string(50, '\0')}) {
        const base::UniquePtr<ConverterResult> result = convertImage(bytes);
        EXPECT_TRUE(result->simcodes().empty());
        EXPECT_FALSE(result->qrlVariables().has(sdkbase::CONTENT_TYPE));
        EXPECT_FALSE(result->qrlVariables().has(sdkbase::FULL_SIZE));
    }
}

} // namespace
} // namespace converter
} // namespace tamrix
