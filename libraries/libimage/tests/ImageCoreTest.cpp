/*
 * Checks the core types behind the decoders. The 3-3-2 colour indexer and its palette are compared
 * against worked colours. Colour maps are tested for their identity ramp, for byte order in
 * loading, and for index checks that raise assertions. Error records are checked for how they copy
 * and reset, and indexed and RGB images for their size limits and for swapping the colour map.
 */
#include "libdebug/Exception.h"
#include "libimage/ColorIndexer332.h"
#include "libimage/ColorMap.h"
#include "libimage/ImgErr.h"
#include "libimage/IndexedImage.h"
#include "libimage/RgbImage.h"
#include "RecordingHandler.h"

#include <gtest/gtest.h>

#include <memory>

namespace tamrix {
namespace image {
namespace {

using test::RecordingHandler;

TEST(ColorIndexer332Test, TopBitsWithoutRoundingAndTheirPaletteEntries)
{
    struct Case {
        int r, g, b, index, er, eg, eb;
    };
    // The index takes the top 3 bits of red, the top 3 of green and the top 2 of blue, and the
    // palette entry puts those bits back with zeros below. For (200, 100, 50) that is 6·32 + 3·4 +
    // 0 = 204, giving entry (192, 96, 0). The value 31 drops to 0 rather than rounding to 32.
    const Case cases[] = {
        {255, 255, 255, 255, 224, 224, 192},
        {200, 100, 50, 204, 192, 96, 0},
        {31, 31, 63, 0, 0, 0, 0},
        {32, 32, 64, 37, 32, 32, 64},
    };
    const ColorMap& map = ColorIndexer332::getColorMap();
    ASSERT_EQ(256, map.getSize());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const int index = ColorIndexer332::getIndex(c.r, c.g, c.b);
        EXPECT_EQ(c.index, index);
        EXPECT_EQ(c.er, map.getR(index));
        EXPECT_EQ(c.eg, map.getG(index));
        EXPECT_EQ(c.eb, map.getB(index));
    }
}

TEST(ColorMapTest, IdentityMapIsAGrayRamp)
{
    const ColorMap& id = ColorMap::getIdColorMap();
    ASSERT_EQ(256, id.getSize());
    EXPECT_EQ(128, id.getR(128));
    EXPECT_EQ(128, id.getG(128));
    EXPECT_EQ(128, id.getB(128));
}

TEST(ColorMapTest, FromBufferReadsComponentsInTheGivenOrderAndResizes)
{
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
    ColorMap map(4);
    // A map built with 4 entries shrinks to the 2 loaded. Each BYTE_n picks which byte of a 3-byte
    // entry feeds red, green or blue.
    map.fromBuffer(bytes, 2, ColorMap::BYTE_0, ColorMap::BYTE_1, ColorMap::BYTE_2);
    ASSERT_EQ(2, map.getSize());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}),
              (std::vector<int>{map.getR(0), map.getG(0), map.getB(0), map.getR(1), map.getG(1), map.getB(1)}));
    map.fromBuffer(bytes, 2, ColorMap::BYTE_2, ColorMap::BYTE_1, ColorMap::BYTE_0);
    EXPECT_EQ((std::vector<int>{3, 2, 1, 6, 5, 4}),
              (std::vector<int>{map.getR(0), map.getG(0), map.getB(0), map.getR(1), map.getG(1), map.getB(1)}));
    // Indexes past the size or below zero raise assertions in both getters and setters.
    EXPECT_THROW(map.getR(2), debug::AssertionFailed);
    EXPECT_THROW(map.setB(-1, 0), debug::AssertionFailed);

    const ColorMap empty;
    EXPECT_EQ(nullptr, empty.getPalette());
    EXPECT_EQ(0, empty.getSize());
}

TEST(ImgErrTest, CopyHoldsItsOwnMessageAndResetEmpties)
{
    std::string text = "libjpeg said so";
    ImgErr original(ImgErr::ERR_DECODER, ImgErr::TYPE_WARNING, "file.cpp", 42, text.c_str());
    // The copy still reads the old text, so the original kept its own copy of the message when
    // built.
    text[0] = 'X';
    ImgErr copy(original);
    EXPECT_EQ(ImgErr::ERR_DECODER, copy.getErrorId());
    EXPECT_EQ(ImgErr::TYPE_WARNING, copy.getType());
    EXPECT_STREQ("file.cpp", copy.getFile());
    EXPECT_EQ(42u, copy.getLine());
    EXPECT_STREQ("libjpeg said so", copy.getMsg());
    // The copy's message lives in separate storage from the original's.
    EXPECT_NE(original.getMsg(), copy.getMsg());
    EXPECT_STREQ("general decoder error", copy.getDesc());
    copy.reset();
    EXPECT_EQ(ImgErr::ERR_NONE, copy.getErrorId());
    EXPECT_STREQ("", copy.getMsg());
    EXPECT_STREQ("", copy.getFile());
    EXPECT_STREQ("none", copy.getDesc());
}

TEST(IndexedImageTest, LargestImageIsCreatedOneMorePixelIsReported)
{
    RecordingHandler handler;
    std::unique_ptr<IndexedImage> largest(
        IndexedImage::create(handler, Image::MAX_WIDTH, Image::MAX_HEIGHT, &ColorMap::getIdColorMap(), false));
    ASSERT_TRUE(largest);
    // The largest image is created with its last pixel zero.
    EXPECT_EQ(0, largest->getScanline(Image::MAX_HEIGHT - 1)[Image::MAX_WIDTH - 1]);
    largest.reset();
    EXPECT_TRUE(handler.errors().empty());

    // A side of 10001 yields null with one fatal report, for indexed and RGB images alike; no
    // other reports occur.
    EXPECT_EQ(nullptr, IndexedImage::create(handler, 10001, 1, &ColorMap::getIdColorMap(), false));
    EXPECT_EQ(nullptr, IndexedImage::create(handler, 1, 10001, &ColorMap::getIdColorMap(), false));
    EXPECT_EQ(nullptr, RgbImage::create(handler, 10001, 1));
    EXPECT_EQ(3, handler.count(ImgErr::ERR_TOO_LARGE_DIMENSIONS, ImgErr::TYPE_FATAL));
    EXPECT_EQ(3u, handler.errors().size());
}

TEST(IndexedImageTest, ReplacingAnOwnedMapKeepsTheNewOneUsable)
{
    RecordingHandler handler;
    // The image takes a map made with new and the flag true. Replacing it with the shared 3-3-2
    // map, flagged false, leaves getColorMap on the shared map.
    std::unique_ptr<IndexedImage> image(IndexedImage::create(handler, 2, 2, new ColorMap(3), true));
    ASSERT_TRUE(image);
    EXPECT_EQ(3, image->getColorMap()->getSize());
    image->replaceColorMap(&ColorIndexer332::getColorMap(), false);
    EXPECT_EQ(&ColorIndexer332::getColorMap(), image->getColorMap());
    EXPECT_EQ(8, image->getBpp());
    EXPECT_FALSE(image->isGrayscale());
}

} // namespace
} // namespace image
} // namespace tamrix
