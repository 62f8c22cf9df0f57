// Crafted images cost bounded memory and time: each fixture, whole and cut
// at every eighth of its length, is run through the image similarity code
// in a child process (this test binary again) under a 1 GiB address-space
// limit, and must end within MAX_CPU_SECONDS of CPU.
#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libimage/tests/CraftedJpeg.h"
#include "libsdkbase/MemoryManager.h"
#include "libsimcode/ImageDecodeException.h"
#include "libsimcode/ImageSimcodeAlgorithm.h"
#include "ImageWriters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#if defined(__SANITIZE_ADDRESS__)
#define SIMCODE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define SIMCODE_TEST_SANITIZED 1
#endif
#endif

namespace tamrix {
namespace simcode {
namespace {

using test::Bytes;

const char* const FIXTURE_VARIABLE = "TAMRIX_HOSTILE_IMAGE";
const char* const CUT_VARIABLE = "TAMRIX_HOSTILE_IMAGE_CUT";
// One gibibyte (1024 × 1024 × 1024 bytes) of virtual address space for the child, set as both its
// soft and hard limit.
const rlim_t ADDRESS_SPACE_LIMIT = 1024UL * 1024 * 1024;
// Sanitizers slow everything down several times.
#if !defined(SIMCODE_TEST_SANITIZED)
const double MAX_CPU_SECONDS = 5.0;
#else
const double MAX_CPU_SECONDS = 60.0;
#endif

// Big-endian, most significant byte first, as PNG stores its integers: 13 becomes 00 00 00 0D.
void putBig32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// A PNG chunk is its body length, four type letters, the body, then a CRC-32 over the type and
// body only. That is why the type and body are joined in typed before the checksum is taken.
void pngChunk(Bytes& out, const char* kind, const Bytes& body)
{
    putBig32(out, static_cast<std::uint32_t>(body.size()));
    Bytes typed(kind, kind + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBig32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// Only the signature and IHDR are written: bit depth 8, the given colour type, compression and
// filter method 0, and the interlace flag. The caller appends IDAT and IEND.
Bytes pngHeader(std::uint32_t width, std::uint32_t height, int colorType, bool interlaced)
{
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    putBig32(ihdr, width);
    putBig32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, static_cast<unsigned char>(colorType), 0, 0, static_cast<unsigned char>(interlaced)});
    pngChunk(out, "IHDR", ihdr);
    return out;
}

// zlib data of `size` zero bytes, made in pieces.
Bytes deflatedZeros(std::uint64_t size)
{
    // Zeros are fed one mebibyte at a time, and Z_FINISH goes only with the last piece. A size of
    // 0 gives one empty finished stream.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    const Bytes zeros(1 << 20, 0);
    Bytes out;
    unsigned char piece[1 << 16];
    std::uint64_t left = size;
    int flush = Z_NO_FLUSH;
    do {
        const std::uint64_t take = std::min<std::uint64_t>(left, zeros.size());
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(take);
        left -= take;
        flush = left ? Z_NO_FLUSH : Z_FINISH;
        // A full output piece means deflate may still hold output, so draining repeats until a
        // call leaves room.
        do {
            stream.next_out = piece;
            stream.avail_out = sizeof piece;
            deflate(&stream, flush);
            out.insert(out.end(), piece, piece + (sizeof piece - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

Bytes gifEmptyFrames()
{
    // GIF89a with a 10000 × 10000 screen (0x2710, little-endian). Flag 0x80 adds a global table of
    // two colours, so after the background index and aspect bytes come six colour bytes.
    std::vector<unsigned char> out{'G', 'I', 'F', '8', '9', 'a', 0x10, 0x27, 0x10, 0x27, 0x80, 0, 0, 0, 0, 0, 9, 9, 9};
    // Each frame is a separator, a position of 0,0, a 10000 × 10000 size, no local table and LZW
    // code size 2. It is closed at once by an empty sub-block, so it claims the whole screen but
    // holds no pixels.
    for (int i = 0; i < 100000; ++i)
        out.insert(out.end(), {0x2C, 0, 0, 0, 0, 0x10, 0x27, 0x10, 0x27, 0, 2, 0});
    out.push_back(0x3B);
    return out;
}

Bytes gifTinyFrames()
{
    std::vector<test::GifFrame> frames(100000, test::GifFrame{1, 1, Bytes{5}, Bytes()});
    return test::gifImage(frames);
}

Bytes pngHugeHeader()
{
    // The data is 65536 zero bytes, exactly one 8-bit grey row of 65535 pixels plus its filter
    // byte, under a header claiming 65535 rows.
    Bytes out = pngHeader(65535, 65535, 0, false);
    pngChunk(out, "IDAT", deflatedZeros(65536));
    pngChunk(out, "IEND", Bytes());
    return out;
}

Bytes pngInterlacedZeros()
{
    const std::uint64_t side = 10000;
    // Adam7 passes as {first column, first row, column step, row step}.
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t raw = 0;
    for (const auto& p : passes) {
        const std::uint64_t columns = (side - p[0] + p[2] - 1) / p[2];
        const std::uint64_t rows = (side - p[1] + p[3] - 1) / p[3];
        // Each row of a pass has one filter byte and three bytes per RGB pixel. For pass 0, (10000
        // + 7) / 8 gives 1250 columns and 1250 rows, so 1250 × 3751 bytes.
        raw += rows * (1 + 3 * columns);
    }
    Bytes out = pngHeader(10000, 10000, 2, true);
    pngChunk(out, "IDAT", deflatedZeros(raw));
    pngChunk(out, "IEND", Bytes());
    return out;
}

// A small progressive JPEG whose frame header then claims 10000 x 10000:
// its coefficient buffer (about 300 MB) is over libjpeg's memory limit.
Bytes jpegProgressiveOverLimit()
{
    Bytes samples(16 * 16 * 3);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<unsigned char>(i * 7);
    Bytes jpeg = test::jpegImage(16, 16, 3, samples, true);
    // The search looks for the progressive frame marker FF C2. Bytes +5..+6 are the height and
    // +7..+8 the width, big-endian, and each is set to 10000. The bound keeps +8 inside the
    // buffer.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC2) {
            jpeg[i + 5] = 0x27;
            jpeg[i + 6] = 0x10;
            jpeg[i + 7] = 0x27;
            jpeg[i + 8] = 0x10;
            break;
        }
    }
    return jpeg;
}

// About 1 KB of progressive gray JPEG claiming 10000 x 8900, of 100 scans
// without data; with a restart interval of one, libjpeg resynchronises
// after every block of every scan.
Bytes jpegEmptyScans(bool arithmetic, int restartInterval)
{
    const std::string jpeg = image::test::craftedJpeg(
        image::test::CraftedJpeg{10000, 8900, 1, true, arithmetic, 100, restartInterval});
    return Bytes(jpeg.begin(), jpeg.end());
}

// name becomes the test's suffix, so it must be letters, digits or underscores; make builds the
// bytes only when that test runs.
struct Hostile {
    const char* name;
    std::function<Bytes()> make;
};

const Hostile HOSTILE_IMAGES[] = {
    {"GifOf100000EmptyFramesDeclaring10000x10000", gifEmptyFrames},
    {"GifOf100000FramesOf1x1", gifTinyFrames},
    {"PngDeclaring65535x65535", pngHugeHeader},
    {"InterlacedColourPng10000x10000OfZeros", pngInterlacedZeros},
    {"ProgressiveJpegOverTheMemoryLimit", jpegProgressiveOverLimit},
    {"ProgressiveJpegOf100EmptyScans", [] { return jpegEmptyScans(false, 0); }},
    {"ProgressiveJpegOf100EmptyScansRestartingAfterEveryBlock", [] { return jpegEmptyScans(false, 1); }},
    {"ArithmeticProgressiveJpegOf100EmptyScansRestartingAfterEveryBlock", [] { return jpegEmptyScans(true, 1); }},
};

std::string selfPath()
{
    char path[4096];
    // readlink writes no terminating NUL, so the returned length sizes the string; a failure gives
    // an empty path.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

class HostileImageTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileImageTest, WholeAndCutAtEachEighthEndsWithinItsLimits)
{
    const Bytes image = GetParam().make();
    base::test::TempDir dir("libsimcode-hostile");
    const std::string path = dir.path("image");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
    ::setenv(FIXTURE_VARIABLE, path.c_str(), 1);
    for (int eighth = 1; eighth <= 8; ++eighth) {
        // For a 1000-byte image the cuts are 125, 250 and so on up to 1000, the whole file. The
        // child reads both environment variables, which it inherits.
        const std::size_t cut = image.size() * eighth / 8;
        SCOPED_TRACE(cut);
        ::setenv(CUT_VARIABLE, std::to_string(cut).c_str(), 1);
        tamrix::test::ChildProcess child(
            {selfPath(), "--gtest_also_run_disabled_tests", "--gtest_filter=HostileImageChild.DISABLED_Decode"});
        // Up to 120 s of wall time for the child's CPU line. Then finish must see exit status 0,
        // so a crash or abort under the address-space limit fails the case.
        EXPECT_TRUE(child.waitFor("CPU ", 120.0)) << child.output();
        const std::string cpu = child.waitForLine("CPU ", 5.0);
        EXPECT_EQ(0, child.finish(10.0)) << child.output();
        // Asserting here stops the loop before stod could throw on an empty string.
        ASSERT_FALSE(cpu.empty()) << child.output();
        EXPECT_LT(std::stod(cpu), MAX_CPU_SECONDS);
    }
    ::unsetenv(FIXTURE_VARIABLE);
    ::unsetenv(CUT_VARIABLE);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HostileImageTest, ::testing::ValuesIn(HOSTILE_IMAGES),
                         [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// The child's half, run only by the test above.
TEST(HostileImageChild, DISABLED_Decode)
{
    const char* path = std::getenv(FIXTURE_VARIABLE);
    const char* cut = std::getenv(CUT_VARIABLE);
    // Run on its own without the parent's variables, the child test skips rather than failing.
    if (!path || !cut)
        GTEST_SKIP();
#if !defined(SIMCODE_TEST_SANITIZED)
    // The address-space limit is applied only in an unsanitized build, since sanitizers reserve
    // far more virtual memory than 1 GiB.
    const rlimit space{ADDRESS_SPACE_LIMIT, ADDRESS_SPACE_LIMIT};
    ASSERT_EQ(0, ::setrlimit(RLIMIT_AS, &space));
#endif
    std::ifstream in(path, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    // A cut equal to the file size keeps the whole image.
    const std::string data = whole.str().substr(0, std::stoul(cut));
    sdkbase::MemoryManager memory;
    try {
        // Decoding happens in the constructor. A decode exception is an accepted end for cut data;
        // any other exception fails the child.
        ImageSimcodeAlgorithm algorithm(memory, data.data(), data.size(), ImageDimensions{10000, 0, 10000, 0});
    } catch (const ImageDecodeException&) {
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // User plus system time of the whole child, reading the file included.
    const double seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("CPU %.3f\n", seconds);
    // stdout to a pipe is fully buffered, so the flush makes the line reach the parent before the
    // process exits.
    std::fflush(stdout);
}

} // namespace
} // namespace simcode
} // namespace tamrix
