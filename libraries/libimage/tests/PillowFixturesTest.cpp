// The decoders against Pillow over fixtures that image_fixtures.py writes:
// gray and palette pages equal Pillow's samples, indexes and palette,
// colour pages the 3-3-2 index of Pillow's RGB, GIF frames Pillow's colours
// through their colour table.
#include "libbase/tests/support/PythonPeer.h"
#include "libimage/ColorIndexer332.h"
#include "libimage/ColorMap.h"
#include "libimage/ImageInfo.h"
#include "libimage/IndexedImage.h"
#include "libimage/IndexedImageDecoder.h"
#include "libimage/JpegDecoder.h"
#include "RecordingHandler.h"
#include "TestDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace tamrix {
namespace image {
namespace {

using test::DecoderPtr;
using test::RecordingHandler;
using test::decoderFor;

// Reads the file in binary mode by streaming its buffer into a string, so every byte is kept as it
// is; a file that cannot be opened streams nothing and gives an empty string.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Turns each pair of hex digits into one byte, so "ff00" gives {255, 0}; the bound i + 1 < size
// drops a trailing odd digit, and an empty line gives no bytes.
std::vector<unsigned char> fromHex(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

// How far a gray sample may stray from Pillow's before compare counts it wrong; it is used only
// when exact is false, so a difference of 8 passes and 9 fails.
const int GRAY_TOLERANCE = 8;



// One parsed .exp file: kind picks the branch of compare ("gray", "index", or any other kind for
// RGB lines), and pages holds one hex-decoded line per page, or two for "index".
struct Expected {
    std::string kind;
    int width = 0;
    int height = 0;
    // Per page: the pixel line and, for "index", the palette line.
    std::vector<std::vector<std::vector<unsigned char>>> pages;
};

// The fixture writer is started once for the whole suite, and every test reads its files from the
// peer's directory, so the tests depend on that script having run.
class PillowFixturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The script's one argument is the peer's directory, which is where it writes the
        // fixtures; the options give the prefix of its ready line and say that it announces no
        // port.
        s_peer.reset(new tamrix::test::PythonPeer("libimage-fixtures"));
        tamrix::test::PythonPeer::Options options;
        options.name = "the fixture writer";
        options.modules = "python3-pil";
        options.readyPrefix = "READY ";
        options.readyPort = false;
        s_peer->start(tamrix::test::PythonPeer::besideSource(__FILE__, "image_fixtures.py"),
                      {s_peer->dir().path("")}, options);
    }
    // Releases the peer after the last test of the suite has run.
    static void TearDownTestSuite() { s_peer.reset(); }

    // A writer that failed to start turns each test into a skip that carries the peer's failure
    // text, rather than into failures.
    void SetUp() override
    {
        if (!s_peer->started())
            GTEST_SKIP() << s_peer->failure();
    }

    // Gives the whole bytes of one file in the peer's directory, or an empty string if that file
    // is absent.
    static std::string fixture(const std::string& name) { return readWhole(s_peer->dir().path(name)); }

    // The header reads "kind width height pages", followed by one hex line per page, or two for
    // "index" (pixels, then palette); for example, "index 4 2 1" followed by two lines gives one
    // page of 8 index bytes and a palette of three bytes per colour.
    static Expected expected(const std::string& name)
    {
        std::istringstream in(fixture(name + ".exp"));
        Expected result;
        int pages = 0;
        in >> result.kind >> result.width >> result.height >> pages;
        std::string line;
        // This takes the rest of the header line, so that the first getline in the loop reads the
        // first hex line and not an empty remainder.
        std::getline(in, line);
        const int lines = result.kind == "index" ? 2 : 1;
        for (int p = 0; p < pages; ++p) {
            result.pages.emplace_back();
            for (int l = 0; l < lines; ++l) {
                std::getline(in, line);
                result.pages.back().push_back(fromHex(line));
            }
        }
        return result;
    }

    // Tolerance of colour JPEGs: Pillow decodes with the accurate DCT and
    // the decoder with the fast one, so a component may land one bucket of
    // the 3-3-2 palette off; gray samples may differ by GRAY_TOLERANCE.
    static void compare(const std::string& name, const std::string& ext, bool exact)
    {
        SCOPED_TRACE(name);
        const Expected want = expected(name);
        const std::string data = fixture(name + "." + ext);
        RecordingHandler handler;
        // data is a named local because the decoder reads the bytes where they lie and must not
        // outlive them.
        DecoderPtr decoder = decoderFor(handler, data);
        ASSERT_TRUE(decoder);
        const ImageInfo* info = decoder->getImageInfo();
        ASSERT_TRUE(info);
        // The .exp file must have one entry per page the decoder reports.
        ASSERT_EQ(want.pages.size(), info->pageCount);
        EXPECT_EQ(static_cast<unsigned int>(want.width), info->width);
        EXPECT_EQ(static_cast<unsigned int>(want.height), info->height);
        // Colour pages of a GIF are checked through their own colour table instead of the 3-3-2
        // map.
        const bool gif = decoder->getImageType() == IndexedImageDecoder::IMAGE_GIF;
        // Each page is fetched with getImage and then left with switchToNextPage, so pages are
        // compared in file order.
        for (std::size_t p = 0; p < want.pages.size(); ++p) {
            IndexedImage* image = decoder->getImage();
            ASSERT_TRUE(image);
            ASSERT_EQ(want.width, image->getWidth());
            ASSERT_EQ(want.height, image->getHeight());
            EXPECT_EQ(want.height, image->getNrCorrectScanLines());
            const ColorMap* map = image->getColorMap();
            ASSERT_TRUE(map);
            const unsigned char* pixels = image->getImageData();
            // The first expected line of this page holds samples for "gray", indexes for "index",
            // and RGB triples otherwise.
            const std::vector<unsigned char>& line = want.pages[p][0];
            const int count = want.width * want.height;
            int wrong = 0;
            if (want.kind == "gray") {
                // The identity map makes each index equal to its gray sample, so pixels can be
                // compared with Pillow's samples directly.
                EXPECT_EQ(&ColorMap::getIdColorMap(), map);
                ASSERT_EQ(static_cast<std::size_t>(count), line.size());
                for (int i = 0; i < count; ++i)
                    wrong += exact ? pixels[i] != line[i] : std::abs(pixels[i] - line[i]) > GRAY_TOLERANCE;
            } else if (want.kind == "index") {
                // Indexes must match byte for byte, and the palette must match component by
                // component, with palette.size() / 3 entries.
                EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + count), line);
                const std::vector<unsigned char>& palette = want.pages[p][1];
                ASSERT_EQ(static_cast<int>(palette.size() / 3), map->getSize());
                for (int i = 0; i < map->getSize(); ++i) {
                    EXPECT_EQ(palette[3 * i], map->getR(i));
                    EXPECT_EQ(palette[3 * i + 1], map->getG(i));
                    EXPECT_EQ(palette[3 * i + 2], map->getB(i));
                }
            } else if (gif) {
                for (int i = 0; i < count; ++i) {
                    // An index must lie inside the table before its colour can be looked up.
                    ASSERT_LT(pixels[i], map->getSize());
                    wrong += map->getR(pixels[i]) != line[3 * i] || map->getG(pixels[i]) != line[3 * i + 1] ||
                             map->getB(pixels[i]) != line[3 * i + 2];
                }
            } else {
                // The expected index is computed from Pillow's RGB with the same 3-3-2 indexer, so
                // both sides are quantised alike.
                EXPECT_EQ(&ColorIndexer332::getColorMap(), map);
                for (int i = 0; i < count; ++i) {
                    const int want332 = ColorIndexer332::getIndex(line[3 * i], line[3 * i + 1], line[3 * i + 2]);
                    const int got = pixels[i];
                    if (exact)
                        wrong += got != want332;
                    else
                        wrong += std::abs((got >> 5) - (want332 >> 5)) > 1 ||
                                 std::abs(((got >> 2) & 7) - ((want332 >> 2) & 7)) > 1 ||
                                 std::abs((got & 3) - (want332 & 3)) > 1;
                }
            }
            // Mismatches are reported as one count per page, which keeps a bad page to a single
            // failure.
            EXPECT_EQ(0, wrong) << "page " << p;
            // This moves the decoder on before the next getImage; its result is not checked here.
            decoder->switchToNextPage();
        }
    }

    static std::unique_ptr<tamrix::test::PythonPeer> s_peer;
};

std::unique_ptr<tamrix::test::PythonPeer> PillowFixturesTest::s_peer;

TEST_F(PillowFixturesTest, PngPagesEqualPillows)
{
    // Gray from 1 to 16 bits, gray with alpha, palettes from 1 to 8 bits, RGB, RGBA, 16-bit RGB
    // and Adam7-interlaced pages are all compared exactly.
    for (const char* name : {"png-gray1", "png-gray2", "png-gray4", "png-gray8", "png-gray16", "png-graya8",
                             "png-graya16", "png-palette1", "png-palette2", "png-palette4", "png-palette8", "png-rgb",
                             "png-rgba", "png-rgb16", "png-adam7rgb", "png-adam7rgba", "png-adam7gray"})
        compare(name, "png", true);
}

TEST_F(PillowFixturesTest, GifFramesEqualPillowsThroughTheirColourTable)
{
    for (const char* name : {"gif-one", "gif-interlaced", "gif-frames"})
        compare(name, "gif", true);
}

TEST_F(PillowFixturesTest, JpegFlatBlocksExactOthersWithinOneBucket)
{
    // Flat images must come out exact despite the different DCTs; the others get the inexact
    // comparison.
    compare("jpeg-grayflat", "jpeg", true);
    compare("jpeg-flat444", "jpeg", true);
    for (const char* name : {"jpeg-gray", "jpeg-rgb444", "jpeg-rgb420", "jpeg-progressive"})
        compare(name, "jpeg", false);
}

TEST_F(PillowFixturesTest, SinglePageImageIsKeptUntilTheNextPage)
{
    for (const char* name : {"jpeg-gray.jpeg", "png-rgb.png"}) {
        SCOPED_TRACE(name);
        RecordingHandler handler;
        const std::string data = fixture(name);
        DecoderPtr decoder = decoderFor(handler, data);
        ASSERT_TRUE(decoder);
        IndexedImage* image = decoder->getImage();
        ASSERT_TRUE(image);
        // A second getImage gives back the same image rather than decoding again.
        EXPECT_EQ(image, decoder->getImage());
        // A one-page image has no next page: the switch fails and leaves no image behind.
        EXPECT_FALSE(decoder->switchToNextPage());
        EXPECT_EQ(nullptr, decoder->getImage());
    }
}

TEST_F(PillowFixturesTest, CmykDeliveredAs200_200_200_128GivesIndex109)
{
    const std::string data = fixture("jpeg-cmyk.jpeg");
    RecordingHandler handler;
    DecoderPtr decoder = decoderFor(handler, data);
    ASSERT_TRUE(decoder);
    // 32 bits per pixel is reported for the four components of a CMYK frame.
    EXPECT_EQ(32u, decoder->getImageInfo()->bitsPerPixel);
    IndexedImage* image = decoder->getImage();
    ASSERT_TRUE(image);
    const unsigned char* pixels = image->getImageData();
    // Every pixel must carry the one index named in the test.
    for (int i = 0; i < image->getWidth() * image->getHeight(); ++i)
        ASSERT_EQ(109, pixels[i]) << i;
}

TEST_F(PillowFixturesTest, JpegCutInTheMiddleDecodesToFullHeightWithAWarning)
{
    const std::string whole = fixture("jpeg-big.jpeg");
    // Half the bytes cuts the entropy-coded data of the large image.
    const std::string data = whole.substr(0, whole.size() / 2);
    RecordingHandler handler;
    DecoderPtr decoder = decoderFor(handler, data);
    ASSERT_TRUE(decoder);
    IndexedImage* image = decoder->getImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getHeight(), image->getNrCorrectScanLines());
    int warnings = 0;
    // Only the type of each report is counted, whatever its id.
    for (const ImgErr& error : handler.errors())
        warnings += error.getType() == ImgErr::TYPE_WARNING;
    EXPECT_GE(warnings, 1);
}

TEST_F(PillowFixturesTest, PngCutInItsDataKeepsTheRowsReadSoFar)
{
    const std::string whole = fixture("png-gray8.png");
    // The data stream is deflated: cut it in its middle, before IEND.
    const std::string data = whole.substr(0, whole.size() / 2);
    RecordingHandler handler;
    DecoderPtr decoder = decoderFor(handler, data);
    ASSERT_TRUE(decoder);
    IndexedImage* image = decoder->getImage();
    ASSERT_TRUE(image);
    // The cut PNG gives exactly one fatal decoder error and still has an image.
    EXPECT_EQ(1, handler.count(ImgErr::ERR_DECODER, ImgErr::TYPE_FATAL));
    EXPECT_TRUE(handler.hasMessage("unexpected end of file"));
    const int rows = image->getNrCorrectScanLines();
    EXPECT_LT(rows, image->getHeight());
    const Expected want = expected("png-gray8");
    const unsigned char* pixels = image->getImageData();
    // Gray8 has one byte per pixel, so rows × width bytes were read; for example, 3 rows of width
    // 64 give 192 bytes to compare with Pillow's first bytes.
    const std::size_t read = static_cast<std::size_t>(rows) * image->getWidth();
    EXPECT_EQ(std::vector<unsigned char>(want.pages[0][0].begin(), want.pages[0][0].begin() + read),
              std::vector<unsigned char>(pixels, pixels + read));
    // Every byte past the rows that were read must be zero.
    for (std::size_t i = read; i < want.pages[0][0].size(); ++i)
        ASSERT_EQ(0, pixels[i]);
}

// The progressive fixture with its frame header claiming side x side.
std::string claimedJpeg(const std::string& data, int side)
{
    // Copies the fixture so the original is left as it was; an image with no progressive frame
    // header gives an empty string, which the callers assert against.
    std::string patched = data;
    const std::size_t sof = patched.find("\xFF\xC2");
    if (sof == std::string::npos)
        return std::string();
    const char size[4] = {static_cast<char>(side >> 8), static_cast<char>(side & 0xFF), static_cast<char>(side >> 8),
                          static_cast<char>(side & 0xFF)};
    // The frame header is FF C2, a two-byte length and a precision byte, so the height and width
    // start at offset 5, each big-endian; for example, side 3000 writes 0B B8 0B B8.
    patched.replace(sof + 5, 4, size, 4);
    return patched;
}

TEST_F(PillowFixturesTest, ProgressiveJpegOverTheMemoryLimitGivesAFatalReportAndNoRows)
{
    struct Case {
        int side;
        // The memory limit is passed straight to getDecoder.
        long maxMemory;
        int rows;
    };
    // 3000 x 3000 needs about 27 MB of coefficients, which a progressive
    // image keeps whole, and a 9 MB image.
    const Case cases[] = {
        {3000, JpegDecoderImpl::MAX_JPEG_MEMORY, 3000},
        {3000, 32L * 1024 * 1024, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        SCOPED_TRACE(c.maxMemory);
        // Each case claims a 3000 x 3000 frame: the default limit decodes every row, while 32 MB
        // is below the 27 + 9 = 36 MB needed, so no row is decoded.
        const std::string data = claimedJpeg(fixture("jpeg-progressive.jpeg"), c.side);
        ASSERT_FALSE(data.empty());
        RecordingHandler handler;
        DecoderPtr decoder(
            JpegDecoder::getDecoder(handler, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                    c.maxMemory),
            IndexedImageDecoder::releaseDecoder);
        ASSERT_TRUE(decoder);
        IndexedImage* image = decoder->getImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(c.rows, image->getNrCorrectScanLines());
        int fatal = 0;
        for (const ImgErr& error : handler.errors())
            fatal += error.getType() == ImgErr::TYPE_FATAL;
        // Exactly one fatal report comes when no row is decoded, and none when every row is.
        EXPECT_EQ(c.rows ? 0 : 1, fatal);
    }

    // 10000 x 10000 (about 300 MB of coefficients) is refused before any
    // memory is taken: its pixels alone are over the work limit.
    const std::string data = claimedJpeg(fixture("jpeg-progressive.jpeg"), 10000);
    ASSERT_FALSE(data.empty());
    RecordingHandler handler;
    DecoderPtr decoder(JpegDecoder::getDecoder(handler, reinterpret_cast<const unsigned char*>(data.data()),
                                               data.size(), JpegDecoderImpl::MAX_JPEG_MEMORY),
                       IndexedImageDecoder::releaseDecoder);
    ASSERT_TRUE(decoder);
    // Unlike the memory case, there is no image at all, and a single dimension error is reported.
    EXPECT_FALSE(decoder->getImage());
    EXPECT_EQ(1, handler.count(ImgErr::ERR_TOO_LARGE_DIMENSIONS, ImgErr::TYPE_ERROR));
}

TEST_F(PillowFixturesTest, ProgressiveJpegOfTooManyScansIsCutShort)
{
    // Each scan of a progressive image walks all its coefficients again:
    // the first scan repeated past MAX_JPEG_SCANS.
    const std::string data = fixture("jpeg-progressive.jpeg");
    // FF DA starts the first scan.
    const std::size_t first = data.find("\xFF\xDA");
    ASSERT_NE(std::string::npos, first);
    std::size_t end = first + 2;
    // The scan's data ends at an FF whose next byte is neither 00 (a stuffed byte) nor D0 to D7 (a
    // restart marker, found by masking with F8).
    while (end + 1 < data.size() &&
           !(data[end] == '\xFF' && data[end + 1] != '\0' && (data[end + 1] & 0xF8) != 0xD0))
        ++end;
    // The headers, then the first scan MAX_JPEG_SCANS + 1 times (i runs from 0 through the limit),
    // then the original data from its first scan on, give more scans than the limit allows.
    std::string many = data.substr(0, first);
    for (int i = 0; i <= JpegDecoderImpl::MAX_JPEG_SCANS; ++i)
        many += data.substr(first, end - first);
    many += data.substr(first);
    RecordingHandler handler;
    DecoderPtr decoder = decoderFor(handler, many);
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->getImage());
    // The scan limit leaves zero rows and one fatal "too many scans" report.
    EXPECT_EQ(0, decoder->getImage()->getNrCorrectScanLines());
    EXPECT_EQ(1, handler.count(ImgErr::ERR_DECODER, ImgErr::TYPE_FATAL));
    EXPECT_TRUE(handler.hasMessage("too many scans"));
}

} // namespace
} // namespace image
} // namespace tamrix
