// A progressive JPEG of a few bytes per scan whose every scan walks the
// coefficients of the largest page it may have: the scan limit keeps its
// CPU time bounded, also when the file stays just within it. And the
// memory limit of one decoding, which the output image counts in.
#include "libbase/tests/support/CpuTime.h"
#include "libimage/ImgErr.h"
#include "libimage/IndexedImage.h"
#include "libimage/JpegDecoder.h"
#include "libimage/JpegDecoderImpl.h"
#include "RecordingHandler.h"
#include "TestDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tamrix {
namespace image {
namespace {

// The limit of the hostile suites, for an optimised build.
const double SCAN_LIMIT_CPU_SECONDS = 5.0;
// About the largest gray progressive image whose 100 scans fit the work
// limit: its output image, coefficient buffer and 99 scans beyond the
// first cost some twelve units a pixel.
const int LARGEST_SIDE = 3000;

// A grey progressive image of side x side whose scans carry no entropy
// data: a DC scan, then AC scans of the whole band. libjpeg still walks
// every block of each scan.
std::string emptyScansJpeg(int side, int scans)
{
    const char hi = static_cast<char>(side >> 8);
    const char lo = static_cast<char>(side & 0xFF);
    std::string jpeg("\xFF\xD8", 2);
    jpeg += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    jpeg += std::string("\xFF\xC2\x00\x0B\x08", 5) + hi + lo + hi + lo + std::string("\x01\x01\x11\x00", 4);
    // DC and AC table 0: a single code of one bit.
    for (const char tableClass : {'\x00', '\x10'})
        jpeg += std::string("\xFF\xC4\x00\x14", 4) + tableClass + '\x01' + std::string(16, '\0');
    jpeg += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10);
    for (int scan = 1; scan < scans; ++scan)
        jpeg += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00", 10);
    return jpeg + std::string("\xFF\xD9", 2);
}

int fatalReports(const test::RecordingHandler& handler)
{
    int fatal = 0;
    for (const ImgErr& error : handler.errors())
        fatal += error.getType() == ImgErr::TYPE_FATAL;
    return fatal;
}

} // namespace

TEST(JpegScanLimitTest, TheOutputImageCountsInTheMemoryLimit)
{
    // A gray progressive image of side 2000 keeps 8,000,000 bytes of
    // coefficients and gives a 4,000,000-byte image; one of 10000 claimed
    // in 140 bytes, 200 MB and 100 MB, is refused first for its pixels,
    // which the work limit does not pay for.
    struct Case {
        int side;
        long maxMemory;
        int rows;
    };
    const Case cases[] = {
        {2000, 13000000, 2000},
        {2000, 10000000, 0},
        {2000, 4000000, 0},
        {10000, JpegDecoderImpl::MAX_JPEG_MEMORY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        SCOPED_TRACE(c.maxMemory);
        const std::string jpeg = emptyScansJpeg(c.side, 1);
        test::RecordingHandler handler;
        const test::DecoderPtr decoder(
            JpegDecoder::getDecoder(handler, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                                    c.maxMemory),
            IndexedImageDecoder::releaseDecoder);
        ASSERT_TRUE(decoder);
        IndexedImage* image = decoder->getImage();
        EXPECT_EQ(c.rows, image ? image->getNrCorrectScanLines() : 0);
        EXPECT_EQ(c.rows ? 0 : 1,
                  fatalReports(handler) + handler.count(ImgErr::ERR_TOO_LARGE_DIMENSIONS, ImgErr::TYPE_ERROR));
    }
}

TEST(JpegScanLimitTest, EmptyScansOverTheLargestPageStayWithinTheCpuBound)
{
    struct Case {
        int scans;
        int rows;
    };
    const Case cases[] = {{JpegDecoderImpl::MAX_JPEG_SCANS, LARGEST_SIDE}, {JpegDecoderImpl::MAX_JPEG_SCANS + 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scans);
        const std::string jpeg = emptyScansJpeg(LARGEST_SIDE, c.scans);
        test::RecordingHandler handler;
        const double start = ::tamrix::test::threadCpuSeconds();
        const test::DecoderPtr decoder = test::decoderFor(handler, jpeg);
        ASSERT_TRUE(decoder);
        IndexedImage* image = decoder->getImage();
        const double cpu = ::tamrix::test::threadCpuSeconds() - start;
        ASSERT_TRUE(image);
        EXPECT_EQ(c.rows, image->getNrCorrectScanLines());
        EXPECT_LT(cpu, SCAN_LIMIT_CPU_SECONDS);
        std::printf("%d scans: %.3f s\n", c.scans, cpu);
    }
}

} // namespace image
} // namespace tamrix
