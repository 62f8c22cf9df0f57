// The decoding work the images of one mail share: an image is charged what
// its decoder really did, so a header that claims the largest size over a
// few bytes of data does not blind the images after it, and a mail of
// crafted JPEGs costs a bounded CPU time, whatever the number of images.
#include "libbase/tests/support/CpuTime.h"
#include "libimage/IndexedImageDecoder.h"
#include "libimage/JpegDecoderImpl.h"
#include "libimage/tests/CraftedJpeg.h"
#include "libsdkbase/MemoryManager.h"
#include "libsimcode/ImagePixelBudget.h"
#include "libsimcode/ImageSimDecorator.h"
#include "libsimcode/ImageSimcodeAlgorithm.h"
#include "ImageWriters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tamrix {
namespace simcode {
namespace {

using image::test::CraftedJpeg;
using test::Bytes;
using test::GifFrame;

const ImageDimensions LIMITS{10000, 0, 10000, 0};
// The target is half a second for a whole mail; the margin is for a
// loaded machine and the unoptimised test code. Sanitizers slow everything
// down several times.
const double MAX_MAIL_CPU_SECONDS = 1.5 * ::tamrix::test::SANITIZER_SLOWDOWN;

// A GIF of 42 bytes whose screen and only frame claim 10000 x 10000, with
// the data of a few pixels.
Bytes fakeLargestGif()
{
    return Bytes{'G',  'I',  'F', '8', '9', 'a', 0x10, 0x27, 0x10, 0x27, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x2C, 0,
                 0,    0,    0,   0x10, 0x27, 0x10, 0x27, 0, 2, 2, 0x4C, 0x01, 0, 0x3B, 0, 0, 0, 0, 0, 0, 0};
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

TEST(ImageWorkBudgetTest, AFakeClaimingTheLargestSizeFirstLeavesTheBudgetToTheRealImages)
{
    Bytes samples(100 * 100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<unsigned char>(i * 37 % 251);
    const std::pair<const char*, Bytes> real[] = {
        {"gif", test::gifImage({GifFrame{100, 100, samples, Bytes()}})},
        {"png", test::pngImage(100, 100, samples)},
        {"jpeg", test::jpegImage(100, 100, 3, Bytes(100 * 100 * 3, 90), true)},
    };
    const Bytes fake = fakeLargestGif();
    ASSERT_EQ(42u, fake.size());
    for (const auto& image : real) {
        SCOPED_TRACE(image.first);
        sdkbase::MemoryManager memory;
        const ImageSimcodeAlgorithm alone(memory, image.second.data(), image.second.size(), LIMITS);
        ASSERT_TRUE(ImageSimDecorator::isImageSimcode(alone.simcode()));

        ImagePixelBudget budget;
        const ImageSimcodeAlgorithm first(memory, fake.data(), fake.size(), LIMITS, &budget);
        EXPECT_EQ(10000u, first.getImageWidth());
        // Its few decoded rows at most.
        EXPECT_GT(budget.left(), ImagePixelBudget::MAIL_WORK - 100000);
        const ImageSimcodeAlgorithm after(memory, image.second.data(), image.second.size(), LIMITS, &budget);
        EXPECT_EQ(alone.simcode(), after.simcode());
        EXPECT_EQ(alone.simBytes(), after.simBytes());
    }
}

TEST(ImageWorkBudgetTest, MailsOfCraftedJpegsStayWithinTheCpuBound)
{
    struct Mail {
        const char* name;
        CraftedJpeg jpeg;
        int copies;
    };
    // {width, height, components, progressive, arithmetic, scans, restart}
    const Mail mails[] = {
        {"arithmetic, restart after every block", {10000, 8900, 1, true, true, 100, 1}, 1},
        {"Huffman, restart after every block", {10000, 8900, 1, true, false, 100, 1}, 1},
        {"plain progressive", {10000, 8900, 1, true, false, 100, 0}, 1},
        {"50 small, restart after every block", {2000, 2000, 1, true, false, 100, 1}, 50},
        {"50 small, arithmetic, restart after every block", {2000, 2000, 1, true, true, 100, 1}, 50},
    };
    for (const Mail& mail : mails) {
        SCOPED_TRACE(mail.name);
        const Bytes jpeg = bytesOf(image::test::craftedJpeg(mail.jpeg));
        ASSERT_LT(jpeg.size(), 2000u);
        sdkbase::MemoryManager memory;
        ImagePixelBudget budget;
        const double start = ::tamrix::test::threadCpuSeconds();
        for (int i = 0; i < mail.copies; ++i)
            ImageSimcodeAlgorithm(memory, jpeg.data(), jpeg.size(), LIMITS, &budget);
        const double cpu = ::tamrix::test::threadCpuSeconds() - start;
        EXPECT_LT(cpu, MAX_MAIL_CPU_SECONDS);
        std::printf("%s: %.3f s, %llu of the budget left\n", mail.name, cpu,
                    static_cast<unsigned long long>(budget.left()));
    }
}

// The pixel bombs of the image fuzz targets' seeds: a 1-bit PNG of
// 10000 x 10000 alternating pixels in 25 KB of zlib data, and an
// interlaced GIF of 10000 x 10000 in 6 KB of LZW data. Every group of
// their pixels would be counted into the code; each cost 1 to 3 s before
// the walk was paid for.
TEST(ImageWorkBudgetTest, PixelBombsCostABoundedCpuTime)
{
    const std::string source(__FILE__);
    const std::string corpus = source.substr(0, source.rfind('/')) + "/../../../../fuzz/libsimcode/corpus/";
    for (const char* name : {"PngImageFuzz/hostile-png-1bit-zlib-bomb", "GifImageFuzz/hostile-gif-interlaced-lzw-bomb-cut"}) {
        SCOPED_TRACE(name);
        std::ifstream in(corpus + name, std::ios::binary);
        const Bytes bomb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bomb.empty());
        sdkbase::MemoryManager memory;
        ImagePixelBudget budget;
        const double start = ::tamrix::test::threadCpuSeconds();
        const ImageSimcodeAlgorithm algorithm(memory, bomb.data(), bomb.size(), LIMITS, &budget);
        const double cpu = ::tamrix::test::threadCpuSeconds() - start;
        EXPECT_EQ(10000u, algorithm.getImageWidth());
        EXPECT_LT(cpu, MAX_MAIL_CPU_SECONDS);
        std::printf("%s: %.3f s\n", name, cpu);
    }
}

TEST(ImageWorkBudgetTest, AnImageIsChargedTheWorkItsDecoderDid)
{
    sdkbase::MemoryManager memory;
    // 2000 x 2000 gray, progressive, one scan: its pixels and its
    // coefficient buffer of 62,500 blocks.
    const Bytes jpeg = bytesOf(image::test::craftedJpeg(CraftedJpeg{2000, 2000, 1, true, false, 1, 0}));
    const std::uint64_t work =
        4000000 * image::IndexedImageDecoder::PIXEL_WORK + 62500 * image::JpegDecoderImpl::COEFFICIENT_BLOCK_WORK;
    ImagePixelBudget budget(work + 5);
    ImageSimcodeAlgorithm(memory, jpeg.data(), jpeg.size(), LIMITS, &budget);
    EXPECT_EQ(5u, budget.left());

    // Over what is left: refused before decoding, nothing spent.
    ImagePixelBudget tooLittle(work - 1);
    const ImageSimcodeAlgorithm skipped(memory, jpeg.data(), jpeg.size(), LIMITS, &tooLittle);
    EXPECT_EQ(0u, skipped.simBytes());
    EXPECT_EQ(2000u, skipped.getImageHeight());
    EXPECT_EQ(work - 1, tooLittle.left());
}

} // namespace
} // namespace simcode
} // namespace tamrix
