// The GIF decoder over hand-made streams: the LZW code stream, the row
// orders and the block structure with its failures.
#include "libimage/ColorMap.h"
#include "libimage/GifDecoder.h"
#include "libimage/ImageInfo.h"
#include "libimage/IndexedImage.h"
#include "libimage/IndexedImageDecoder.h"
#include "RecordingHandler.h"
#include "TestDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tamrix {
namespace image {
namespace {

using test::DecoderPtr;
using test::RecordingHandler;
using test::decoderFor;
// Every stream and expected pixel list below is one of these; headers, frames and the trailer are
// appended to it in file order.
typedef std::vector<unsigned char> Bytes;

// Packs LZW codes least significant bit first, at the width a decoder
// reads them: minimum size + 1 after a clear, one more whenever the next
// free entry reaches a power of two below 4096.
class LzwCodes {
public:
    // Calling clear() here makes every packed stream begin with a clear code written at minSize +
    // 1 bits.
    explicit LzwCodes(int minSize) : m_minSize(minSize), m_size(minSize + 1) { clear(); }

    // The clear code goes out at the width in use before the reset, so after a full table it takes
    // 12 bits. The next free entry then follows the clear and end codes: for minSize 2 those are 4
    // and 5, so the next free entry is 6.
    LzwCodes& clear()
    {
        put(1 << m_minSize);
        m_size = m_minSize + 1;
        m_next = (1 << m_minSize) + 2;
        m_first = true;
        return *this;
    }
    // The first code after a clear adds no entry, since a decoder has no previous string yet. Each
    // later code adds entry m_next, and the width rises once the next free entry is a power of
    // two. With minSize 2, codes 1, 1, 1 take m_next from 6 to 7 to 8, and at 8 the width goes
    // from 3 to 4 bits. From 4096 on, neither the entry count nor the 12-bit width changes.
    LzwCodes& code(int c)
    {
        put(c);
        if (!m_first && m_next < 4096) {
            ++m_next;
            if ((m_next & ((1 << m_size) - 1)) == 0 && m_next < 4096)
                ++m_size;
        }
        m_first = false;
        return *this;
    }
    // The end code adds no entry and is written at the current width.
    LzwCodes& end()
    {
        put((1 << m_minSize) + 1);
        return *this;
    }
    // This is the width the next code will take; tests assert it to check the traces above.
    int size() const { return m_size; }
    // The minimum size byte, the sub-blocks and their terminator.
    Bytes data() const
    {
        Bytes bytes = m_bytes;
        // A trailing partial byte is flushed with its unused high bits left zero.
        if (m_bitCount)
            bytes.push_back(static_cast<unsigned char>(m_bits));
        Bytes out{static_cast<unsigned char>(m_minSize)};
        // The data is split into blocks of at most 255 bytes, each preceded by its length; 600
        // bytes give blocks of 255, 255 and 90.
        for (std::size_t i = 0; i < bytes.size(); i += 255) {
            const std::size_t n = std::min<std::size_t>(255, bytes.size() - i);
            out.push_back(static_cast<unsigned char>(n));
            out.insert(out.end(), bytes.begin() + i, bytes.begin() + i + n);
        }
        // A zero-length block ends the image data.
        out.push_back(0);
        return out;
    }

private:
    // The code is ORed in above the bits still pending, then whole bytes leave low byte first. At
    // most 7 bits are pending before a code of at most 12 bits is added, so 19 bits at most fit in
    // the unsigned int.
    void put(int c)
    {
        m_bits |= static_cast<unsigned int>(c) << m_bitCount;
        m_bitCount += m_size;
        while (m_bitCount >= 8) {
            m_bytes.push_back(static_cast<unsigned char>(m_bits));
            m_bits >>= 8;
            m_bitCount -= 8;
        }
    }

    int m_minSize;
    int m_size;
    // The next free table entry, as a decoder would count it.
    int m_next = 0;
    // True until the first code after the latest clear.
    bool m_first = true;
    // Bits not yet filling a whole byte, lowest first, with m_bitCount their number.
    unsigned int m_bits = 0;
    int m_bitCount = 0;
    Bytes m_bytes;
};

// GIF stores 16-bit values low byte first.
void putWord(Bytes& out, int value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

// A screen with a global table of 4 entries (or none) and a comment that
// lifts every stream over the 40 bytes the sniffer wants.
Bytes gifHeader(int width, int height, bool globalTable = true)
{
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    putWord(out, width);
    putWord(out, height);
    // Bit 7 marks a global table, and low bits of 1 give 2^(1+1) = 4 entries. A value of 0 gives
    // no table.
    out.push_back(globalTable ? 0x81 : 0x00);
    out.push_back(0);
    out.push_back(0);
    if (globalTable) {
        for (int i = 0; i < 4; ++i)
            out.insert(out.end(), {static_cast<unsigned char>(10 * i), 20, 30});
    }
    // A comment extension with one sub-block of 20 bytes, ended by the zero pushed after it.
    out.insert(out.end(), {0x21, 0xFE, 20});
    out.insert(out.end(), 20, 'c');
    out.push_back(0);
    return out;
}

void addFrame(Bytes& out, int width, int height, const Bytes& data, bool interlaced = false,
              unsigned char localShade = 0)
{
    // The frame is placed at 0,0. Bit 0x40 marks it interlaced, and 0x80 adds a local table whose
    // size bits 0 give 2 entries of (shade, shade, i), so entry 1 has red equal to the shade. A
    // shade of 0 means no local table. The caller appends the trailer.
    out.push_back(0x2C);
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, width);
    putWord(out, height);
    out.push_back(static_cast<unsigned char>((interlaced ? 0x40 : 0) | (localShade ? 0x80 : 0)));
    if (localShade) {
        for (int i = 0; i < 2; ++i)
            out.insert(out.end(), {localShade, localShade, static_cast<unsigned char>(i)});
    }
    out.insert(out.end(), data.begin(), data.end());
}


Bytes pixelsOf(IndexedImage& image)
{
    // This copies the first width × height bytes of the image data, row after row.
    return Bytes(image.getImageData(), image.getImageData() + image.getWidth() * image.getHeight());
}

TEST(GifLzwTest, FourByOneExampleRisesToFourBitsAtEntryEight)
{
    LzwCodes codes(2);
    codes.code(1).code(1).code(1);
    ASSERT_EQ(4, codes.size());
    codes.code(1).end();
    Bytes stream = gifHeader(4, 1);
    addFrame(stream, 4, 1, codes.data());
    stream.push_back(0x3B);

    RecordingHandler handler;
    DecoderPtr decoder = decoderFor(handler, stream);
    ASSERT_TRUE(decoder);
    IndexedImage* image = decoder->getImage();
    ASSERT_TRUE(image);
    // The first code adds no entry, so the four 1s occupy entries 6 and 7 and raise the width on
    // the third code.
    EXPECT_EQ((Bytes{1, 1, 1, 1}), pixelsOf(*image));
    EXPECT_EQ(1, image->getNrCorrectScanLines());
    EXPECT_TRUE(handler.errors().empty());
    // A second call returns the same image pointer.
    EXPECT_EQ(image, decoder->getImage());
}

TEST(GifLzwTest, CodeOfTheNextFreeEntryRepeatsThePreviousStringAndItsFirstByte)
{
    LzwCodes codes(2);
    // 2, then entry 6 before it exists: "2" + "2", then entry 7 = "2 2" + "3".
    codes.code(2).code(6).code(3).code(7).end();
    Bytes stream = gifHeader(7, 1);
    addFrame(stream, 7, 1, codes.data());
    stream.push_back(0x3B);

    RecordingHandler handler;
    DecoderPtr decoder = decoderFor(handler, stream);
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->getImage());
    EXPECT_EQ((Bytes{2, 2, 2, 3, 2, 2, 3}), pixelsOf(*decoder->getImage()));
    EXPECT_TRUE(handler.errors().empty());
}

TEST(GifLzwTest, FullTableKeepsTwelveBitCodesWithoutNewEntriesUntilAClear)
{
    LzwCodes codes(2);
    // The first code after the clear adds no entry; each code 0 stays a one-pixel literal.
    codes.code(0);
    // Each further code adds an entry: 6 .. 4095.
    for (int i = 0; i < 4090; ++i)
        codes.code(0);
    ASSERT_EQ(12, codes.size());
    // With the table full, these codes still decode at 12 bits and add nothing.
    codes.code(1).code(2);
    ASSERT_EQ(12, codes.size());
    // The clear goes out at 12 bits, and code 3 and the end code at 3 bits.
    codes.clear().code(3).end();
    const int width = 1 + 4090 + 3;
    Bytes stream = gifHeader(width, 1);
    addFrame(stream, width, 1, codes.data());
    stream.push_back(0x3B);

    RecordingHandler handler;
    DecoderPtr decoder = decoderFor(handler, stream);
    ASSERT_TRUE(decoder);
    IndexedImage* image = decoder->getImage();
    ASSERT_TRUE(image);
    const Bytes pixels = pixelsOf(*image);
    // The last four pixels are the final 0, then 1, 2 and 3, after the width was back to 3 bits.
    EXPECT_EQ((Bytes{0, 1, 2, 3}), Bytes(pixels.end() - 4, pixels.end()));
    EXPECT_EQ(1, image->getNrCorrectScanLines());
    EXPECT_TRUE(handler.errors().empty());
}

TEST(GifLzwTest, InterlacedFramesFillRowsInFourPasses)
{
    struct Case {
        int height;
        Bytes order;
    };
    // Passes take every 8th row from 0, every 8th from 4, every 4th from 2, then every 2nd from 1.
    // For height 3, pass 1 gives row 0, pass 2 starts past the end, pass 3 gives row 2 and pass 4
    // gives row 1.
    const Case cases[] = {
        {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
        {3, {0, 2, 1}},
        {2, {0, 1}},
        {1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        LzwCodes codes(4);
        // Codes 0 .. height−1 at minimum size 4 are one-pixel literals, so row k of decoding order
        // holds value k.
        for (int k = 0; k < c.height; ++k)
            codes.code(k);
        codes.end();
        Bytes stream = gifHeader(1, c.height);
        addFrame(stream, 1, c.height, codes.data(), true);
        stream.push_back(0x3B);

        RecordingHandler handler;
        DecoderPtr decoder = decoderFor(handler, stream);
        ASSERT_TRUE(decoder);
        IndexedImage* image = decoder->getImage();
        ASSERT_TRUE(image);
        Bytes rows(c.height);
        for (int k = 0; k < c.height; ++k)
            rows[c.order[k]] = static_cast<unsigned char>(k);
        EXPECT_EQ(rows, pixelsOf(*image));
        EXPECT_EQ(c.height, image->getNrCorrectScanLines());
        EXPECT_TRUE(handler.errors().empty());
    }
}

TEST(GifLzwTest, FrameCutShortHoldsTheRowsWrittenBeforeTheCut)
{
    // A 1 x 10 frame whose data ends after `rows` rows: an interlaced one
    // holds the first rows of its pass order, wherever they lie.
    const Bytes interlaceOrder{0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    for (const bool interlaced : {false, true}) {
        for (int rows = 0; rows <= 10; ++rows) {
            SCOPED_TRACE(std::to_string(rows) + (interlaced ? " interlaced" : " plain"));
            LzwCodes codes(4);
            for (int k = 0; k < rows; ++k)
                codes.code(k + 1);
            codes.end();
            Bytes stream = gifHeader(1, 10);
            addFrame(stream, 1, 10, codes.data(), interlaced);
            stream.push_back(0x3B);

            RecordingHandler handler;
            DecoderPtr decoder = decoderFor(handler, stream);
            ASSERT_TRUE(decoder);
            IndexedImage* image = decoder->getImage();
            ASSERT_TRUE(image);
            EXPECT_EQ(rows, image->getNrCorrectScanLines());
            const Bytes pixels = pixelsOf(*image);
            for (int y = 0; y < 10; ++y) {
                // A row's place in decoding order is its index in the pass order for an interlaced
                // frame and y otherwise. With rows = 2, an interlaced frame holds rows 0 and 8.
                const int position = interlaced ? static_cast<int>(std::find(interlaceOrder.begin(),
                                                                             interlaceOrder.end(), y) -
                                                                   interlaceOrder.begin())
                                                : y;
                EXPECT_EQ(position < rows, image->isRowDecoded(y)) << "row " << y;
                EXPECT_EQ(position < rows, pixels[y] != 0) << "row " << y;
            }
            // Rows outside 0 .. 9 are reported as not decoded.
            EXPECT_FALSE(image->isRowDecoded(-1));
            EXPECT_FALSE(image->isRowDecoded(10));
        }
    }
}

Bytes simpleFrameData()
{
    return LzwCodes(2).code(1).code(1).code(1).code(1).end().data();
}

TEST(GifDecoderTest, StructureFailuresTable)
{
    const Bytes data = simpleFrameData();
    // Valid data whose minimum size byte is overwritten with 12; the expected report is checked
    // after the table.
    const Bytes codeSize12 = [] {
        Bytes d = LzwCodes(2).code(1).end().data();
        d[0] = 12;
        return d;
    }();
    struct Case {
        const char* name;
        Bytes stream;
        unsigned int pages; // 0: no decoder
        ImgErr::ErrorId id;
        ImgErr::ErrorType type;
    };
    // A stray byte stands where the trailer belongs.
    Bytes garbage = gifHeader(4, 1);
    addFrame(garbage, 4, 1, data);
    garbage.push_back('x');
    // A second descriptor with no data and no trailer after it.
    Bytes cutAfterDescriptor = gifHeader(4, 1);
    addFrame(cutAfterDescriptor, 4, 1, data);
    addFrame(cutAfterDescriptor, 4, 1, Bytes());
    Bytes noFrame = gifHeader(4, 1);
    noFrame.push_back(0x3B);
    // The screen is 0 wide.
    Bytes zeroScreen = gifHeader(0, 1);
    addFrame(zeroScreen, 0, 1, data);
    zeroScreen.push_back(0x3B);
    // Neither a global table nor a local one.
    Bytes noTable = gifHeader(4, 1, false);
    addFrame(noTable, 4, 1, data);
    noTable.push_back(0x3B);
    Bytes cutScreenTable = gifHeader(4, 1);
    cutScreenTable.resize(40);
    cutScreenTable[10] = 0x87; // 256 entries: 768 bytes that are not there
    const Case cases[] = {
        {"garbage after a frame", garbage, 1, ImgErr::ERR_UNEXPECTED_SYMBOL, ImgErr::TYPE_ERROR},
        {"end after the second descriptor", cutAfterDescriptor, 1, ImgErr::ERR_UNEXPECTED_EOF, ImgErr::TYPE_ERROR},
        {"no frame", noFrame, 0, ImgErr::ERR_NO_FRAMES, ImgErr::TYPE_FATAL},
        {"zero screen", zeroScreen, 0, ImgErr::ERR_WRONG_DIMENSIONS, ImgErr::TYPE_FATAL},
        {"no colour table", noTable, 0, ImgErr::ERR_NO_COLOR_MAP, ImgErr::TYPE_FATAL},
        {"global table cut", cutScreenTable, 0, ImgErr::ERR_UNEXPECTED_EOF, ImgErr::TYPE_FATAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHandler handler;
        DecoderPtr decoder = decoderFor(handler, c.stream);
        // Each case gives exactly one report of its id and type.
        EXPECT_EQ(1, handler.count(c.id, c.type));
        // A pages value of 0 marks a stream for which no decoder is made.
        if (!c.pages) {
            EXPECT_FALSE(decoder);
            continue;
        }
        ASSERT_TRUE(decoder);
        // A descriptor cut before its data does not count as a page.
        EXPECT_EQ(c.pages, decoder->getImageInfo()->pageCount);
        ASSERT_TRUE(decoder->getImage());
        EXPECT_EQ((Bytes{1, 1, 1, 1}), pixelsOf(*decoder->getImage()));
    }

    Bytes stream = gifHeader(4, 1);
    addFrame(stream, 4, 1, codeSize12);
    stream.push_back(0x3B);
    RecordingHandler handler;
    DecoderPtr decoder = decoderFor(handler, stream);
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->getImage());
    EXPECT_EQ(0, decoder->getImage()->getNrCorrectScanLines());
    // The image exists, but none of its rows were written.
    EXPECT_EQ((Bytes{0, 0, 0, 0}), pixelsOf(*decoder->getImage()));
    ASSERT_EQ(1u, handler.errors().size());
    EXPECT_EQ(ImgErr::ERR_HEADER, handler.errors()[0].getErrorId());
    EXPECT_EQ(ImgErr::TYPE_ERROR, handler.errors()[0].getType());
    EXPECT_STREQ("m_dataSize >= MAX_LZW_BITS", handler.errors()[0].getMsg());
}

TEST(GifDecoderTest, SecondFrameCutInItsDataDecodesAsFarAsItGoes)
{
    // Single-pixel codes over several sub-blocks, cut inside the third.
    LzwCodes codes(2);
    codes.code(1);
    // Code 1 is followed by literals 0, 1, 2 in turn, one pixel each.
    for (int i = 0; i < 4000; ++i)
        codes.code(i % 3);
    codes.end();
    Bytes second = codes.data();
    Bytes stream = gifHeader(4, 2000);
    addFrame(stream, 4, 1, simpleFrameData());
    // The 600 bytes are the size byte, two 255-byte blocks with their lengths and 86 bytes of the
    // third block; no terminator or trailer follows.
    addFrame(stream, 4, 2000, Bytes(second.begin(), second.begin() + 600));

    RecordingHandler handler;
    DecoderPtr decoder = decoderFor(handler, stream);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(2u, decoder->getImageInfo()->pageCount);
    ASSERT_TRUE(decoder->getImage());
    EXPECT_EQ((Bytes{1, 1, 1, 1}), pixelsOf(*decoder->getImage()));
    EXPECT_TRUE(decoder->switchToNextPage());
    // Clearing here leaves only what decoding the second page reports.
    handler.clear();
    IndexedImage* image = decoder->getImage();
    ASSERT_TRUE(image);
    EXPECT_GT(image->getNrCorrectScanLines(), 0);
    EXPECT_LT(image->getNrCorrectScanLines(), 2000);
    EXPECT_EQ(1, handler.count(ImgErr::ERR_UNEXPECTED_EOF, ImgErr::TYPE_ERROR));
    // After the last page once more true, with no image there, then false.
    EXPECT_TRUE(decoder->switchToNextPage());
    EXPECT_EQ(nullptr, decoder->getImage());
    EXPECT_FALSE(decoder->switchToNextPage());
}

TEST(GifDecoderTest, FrameLargerThanTheScreenRaisesIt)
{
    LzwCodes codes(2);
    codes.code(1);
    // 400 codes of 1 fill a 20 × 20 frame on a 10 × 10 screen.
    for (int i = 1; i < 400; ++i)
        codes.code(1);
    Bytes stream = gifHeader(10, 10);
    addFrame(stream, 20, 20, codes.end().data());
    stream.push_back(0x3B);

    RecordingHandler handler;
    DecoderPtr decoder = decoderFor(handler, stream);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(20u, decoder->getImageInfo()->width);
    EXPECT_EQ(20u, decoder->getImageInfo()->height);
    // Both frame sides exceed the screen. Two non-fatal reports are expected, and all 20 rows
    // still decode.
    EXPECT_EQ(2, handler.count(ImgErr::ERR_WRONG_DIMENSIONS, ImgErr::TYPE_ERROR));
    ASSERT_TRUE(decoder->getImage());
    EXPECT_EQ(20, decoder->getImage()->getNrCorrectScanLines());
}

TEST(GifDecoderTest, WithoutGlobalTableFramesWithoutLocalOneAreDropped)
{
    Bytes stream = gifHeader(4, 1, false);
    addFrame(stream, 4, 1, simpleFrameData(), false, 100);
    // Only this frame has no colour table at all, so only it is dropped.
    addFrame(stream, 4, 1, simpleFrameData());
    addFrame(stream, 4, 1, simpleFrameData(), false, 200);
    stream.push_back(0x3B);

    RecordingHandler handler;
    DecoderPtr decoder = decoderFor(handler, stream);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(2u, decoder->getImageInfo()->pageCount);
    EXPECT_EQ(1, handler.count(ImgErr::ERR_NO_COLOR_MAP, ImgErr::TYPE_ERROR));
    for (int shade : {100, 200}) {
        IndexedImage* image = decoder->getImage();
        ASSERT_TRUE(image);
        // Each page uses its own local table of 2 entries, whose entry 1 carries the shade.
        ASSERT_EQ(2, image->getColorMap()->getSize());
        EXPECT_EQ(shade, image->getColorMap()->getR(1));
        EXPECT_EQ((Bytes{1, 1, 1, 1}), pixelsOf(*image));
        decoder->switchToNextPage();
    }
}

TEST(GifDecoderTest, PixelsOverAllFramesAreBudgeted)
{
    // Empty data: each frame ends at once, only its allocation counts. One
    // frame fits the pixels a decoder's work pays for, two do not.
    const int side = 4000;
    // One 4000 × 4000 frame fits the budget of one decoder's work; twice its pixels do not.
    static_assert(side * side <= IndexedImageDecoder::MAX_IMAGE_WORK / IndexedImageDecoder::PIXEL_WORK &&
                      2 * side * side > IndexedImageDecoder::MAX_IMAGE_WORK / IndexedImageDecoder::PIXEL_WORK,
                  "");
    // Minimum code size 2 followed at once by the block terminator, so no codes.
    const Bytes empty{2, 0};
    Bytes stream = gifHeader(side, side);
    for (int i = 0; i < 3; ++i)
        addFrame(stream, side, side, empty);
    stream.push_back(0x3B);

    RecordingHandler handler;
    DecoderPtr decoder = decoderFor(handler, stream);
    ASSERT_TRUE(decoder);
    ASSERT_EQ(3u, decoder->getImageInfo()->pageCount);
    EXPECT_TRUE(decoder->getImage());
    decoder->switchToNextPage();
    handler.clear();
    // The second frame's allocation would exceed the budget, so its page has no image.
    EXPECT_FALSE(decoder->getImage());
    EXPECT_EQ(1, handler.count(ImgErr::ERR_TOO_LARGE_DIMENSIONS, ImgErr::TYPE_ERROR));
}

TEST(ImageSniffingTest, SizeLimitsOfTheSignatures)
{
    RecordingHandler handler;
    // A whole GIF of 40 bytes: a table of 2 entries, a one-byte comment
    // and a 1 x 1 frame.
    Bytes gif{'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 9, 9, 9};
    gif.insert(gif.end(), {0x21, 0xFE, 1, 'c', 0});
    addFrame(gif, 1, 1, LzwCodes(2).code(1).end().data());
    gif.push_back(0x3B);
    ASSERT_EQ(40u, gif.size());
    DecoderPtr decoder = decoderFor(handler, gif);
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->getImage());
    EXPECT_EQ((Bytes{1}), pixelsOf(*decoder->getImage()));
    EXPECT_TRUE(handler.errors().empty());
    // One byte fewer yields no decoder.
    EXPECT_FALSE(IndexedImageDecoder::getDecoder(handler, gif.data(), 39));

    // A 39-byte input starting with a JPEG signature is refused too.
    Bytes jpeg(39, 0);
    jpeg[0] = 0xFF;
    jpeg[1] = 0xD8;
    jpeg[2] = 0xFF;
    EXPECT_FALSE(IndexedImageDecoder::getDecoder(handler, jpeg.data(), jpeg.size()));

    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_FALSE(IndexedImageDecoder::getDecoder(handler, png, 7));
    handler.clear();
    // Eight bytes are a PNG, whose header is then missing.
    EXPECT_FALSE(IndexedImageDecoder::getDecoder(handler, png, 8));
    EXPECT_EQ(1, handler.count(ImgErr::ERR_DECODER, ImgErr::TYPE_FATAL));
    EXPECT_TRUE(handler.hasMessage("unexpected end of file"));
    handler.clear();
    EXPECT_FALSE(IndexedImageDecoder::getDecoder(handler, gif.data(), 39));
    // Input too short for any signature makes no report.
    EXPECT_TRUE(handler.errors().empty());
}

} // namespace
} // namespace image
} // namespace tamrix
