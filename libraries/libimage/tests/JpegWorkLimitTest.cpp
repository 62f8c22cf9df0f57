// The work a JPEG's decoding may do: a few hundred bytes of scans over a
// large frame, with a restart interval of one and arithmetic coding, are
// stopped within a bounded CPU time, while the ordinary codings of the
// largest image the work pays for still decode, and the work done is what
// the caller is told and charged.
#include "libbase/tests/support/CpuTime.h"
#include "libimage/ImgErr.h"
#include "libimage/IndexedImage.h"
#include "libimage/JpegDecoder.h"
#include "libimage/JpegDecoderImpl.h"
#include "CraftedJpeg.h"
#include "RecordingHandler.h"
#include "TestDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tamrix {
namespace image {
namespace {

using test::CraftedJpeg;

// The target is half a second for a whole mail; the margin is for a
// loaded machine and the unoptimised test code. Sanitizers slow everything
// down several times.
const double MAX_DECODE_CPU_SECONDS = 1.5 * ::tamrix::test::SANITIZER_SLOWDOWN;

struct Decoded {
    int rows;
    std::uint64_t extraWork;
    bool overLimit;
    double cpu;
};

Decoded decode(const std::string& jpeg, std::uint64_t maxWork = IndexedImageDecoder::MAX_IMAGE_WORK)
{
    test::RecordingHandler handler;
    const double start = ::tamrix::test::threadCpuSeconds();
    const test::DecoderPtr decoder(JpegDecoder::getDecoder(handler, reinterpret_cast<const unsigned char*>(jpeg.data()),
                                                           jpeg.size(), JpegDecoderImpl::MAX_JPEG_MEMORY, maxWork),
                                   IndexedImageDecoder::releaseDecoder);
    EXPECT_TRUE(decoder);
    if (!decoder)
        return Decoded{-1, 0, false, 0};
    // A page whose pixels alone the work cannot pay for has no image.
    IndexedImage* image = decoder->getImage();
    const double cpu = ::tamrix::test::threadCpuSeconds() - start;
    return Decoded{image ? image->getNrCorrectScanLines() : 0, decoder->getExtraWork(),
                   !image || handler.hasMessage("over the work limit"), cpu};
}

TEST(JpegWorkLimitTest, HostileScansAreStoppedWithinTheCpuBound)
{
    // {width, height, components, progressive, arithmetic, scans, restart}
    const CraftedJpeg cases[] = {
        // Refused before decoding: the pixels alone are over the limit,
        // however its scans are coded.
        {10000, 8900, 1, true, true, 100, 1},
        {10000, 8900, 1, true, false, 100, 1},
        {10000, 8900, 1, true, false, 100, 0},
        // Stopped in its scans, which cost most a block.
        {4000, 4000, 1, true, true, 100, 1},
        {4000, 4000, 1, true, false, 100, 1},
    };
    for (const CraftedJpeg& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.arithmetic ? " arithmetic" : "") +
                     " restart " + std::to_string(c.restartInterval));
        const Decoded d = decode(test::craftedJpeg(c));
        EXPECT_EQ(0, d.rows);
        EXPECT_TRUE(d.overLimit);
        EXPECT_LE(d.extraWork, IndexedImageDecoder::MAX_IMAGE_WORK);
        EXPECT_LT(d.cpu, MAX_DECODE_CPU_SECONDS);
        std::printf("%dx%d arithmetic %d restart %d: %.3f s\n", c.width, c.height, c.arithmetic, c.restartInterval,
                    d.cpu);
    }
}

TEST(JpegWorkLimitTest, OrdinaryCodingsStillDecode)
{
    const CraftedJpeg cases[] = {
        // A colour image near the largest the work pays for, with a
        // restart after every MCU, and arithmetic-coded.
        {4500, 4500, 3, false, false, 1, 1},
        {4500, 4500, 3, false, true, 1, 0},
        // A progressive image of 100 scans that fits the limit whole.
        {2000, 2000, 1, true, false, 100, 1},
    };
    for (const CraftedJpeg& c : cases) {
        SCOPED_TRACE(c.width);
        const Decoded d = decode(test::craftedJpeg(c));
        EXPECT_EQ(c.height, d.rows);
        EXPECT_FALSE(d.overLimit);
    }
}

TEST(JpegWorkLimitTest, TheCallersLimitHoldsAndTheWorkDoneIsReported)
{
    // 2000 x 2000 gray, progressive: 4,000,000 pixels and 62,500 blocks of
    // coefficients. Its one scan is covered by the pixels.
    const std::uint64_t pixels = 4000000 * IndexedImageDecoder::PIXEL_WORK;
    const std::string oneScan = test::craftedJpeg(CraftedJpeg{2000, 2000, 1, true, false, 1, 0});
    const std::uint64_t buffer = 62500 * JpegDecoderImpl::COEFFICIENT_BLOCK_WORK;
    const std::uint64_t whole = pixels + buffer;
    Decoded d = decode(oneScan, whole);
    EXPECT_EQ(2000, d.rows);
    EXPECT_EQ(buffer, d.extraWork);

    d = decode(oneScan, whole - 1);
    EXPECT_EQ(0, d.rows);
    EXPECT_TRUE(d.overLimit);
    EXPECT_EQ(0u, d.extraWork);

    // Stopped before the scan that would end past the limit, none of the
    // output reserved for it done.
    const std::uint64_t limit = 40000000;
    d = decode(test::craftedJpeg(CraftedJpeg{2000, 2000, 1, true, false, 100, 0}), limit);
    EXPECT_EQ(0, d.rows);
    EXPECT_TRUE(d.overLimit);
    EXPECT_GT(d.extraWork, limit - pixels - 62500 * JpegDecoderImpl::BLOCK_WORK);
    EXPECT_LE(d.extraWork, limit - pixels);

    // A baseline image whose one scan would end past the limit decodes
    // none of its rows: 800 x 800 colour, a restart after each of its
    // 10,000 MCUs.
    d = decode(test::craftedJpeg(CraftedJpeg{800, 800, 3, false, false, 1, 1}),
               640000 * IndexedImageDecoder::PIXEL_WORK + 10000 * JpegDecoderImpl::RESTART_WORK - 1);
    EXPECT_EQ(0, d.rows);
    EXPECT_TRUE(d.overLimit);
    EXPECT_EQ(0u, d.extraWork);

    // A baseline image's one scan is covered by its pixels.
    d = decode(test::craftedJpeg(CraftedJpeg{800, 800, 3, false, false, 1, 0}),
               640000 * IndexedImageDecoder::PIXEL_WORK);
    EXPECT_EQ(800, d.rows);
    EXPECT_EQ(0u, d.extraWork);
}

} // namespace
} // namespace image
} // namespace tamrix
