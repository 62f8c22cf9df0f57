// A 2 MB mail of hostile parts, through the whole content analysis in a
// child process: the HTML tree builder's hostile documents, images that
// declare huge sizes or many frames, and texts full of links, packed into
// 50 leaves, one of them nested 100 deep. The child's CPU time and peak
// memory are bounded, and the report request is built. And small mails of
// many copies of one tiny image that claims the largest size.
#include "MailReport.h"

#include "libbase/StringTools.h"
#include "libhtml/tests/HostileDocuments.h"
#include "libsimcode/tests/ImageWriters.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using namespace tamrix;

namespace {

using simcode::test::Bytes;

// Each HTML document is cut to this many bytes, so that the mail stays
// near 2 MB.
const std::size_t HTML_PART_BYTES = 60 * 1024;
const int LEAVES = 50;
const int NESTING = 100;
const double CPU_LIMIT_SECONDS = 30.0;
const long PEAK_LIMIT_KB = 1024L * 1024L;
// A mail of a few kilobytes of images scans well within a second; no image
// of it takes the memory its header claims (300 MB for the JPEG below).
const double IMAGES_CPU_LIMIT_SECONDS = 0.5;
const long IMAGES_PEAK_LIMIT_KB = 200L * 1024L;

void pngChunk(Bytes& out, const char* kind, const Bytes& data)
{
    const std::uint32_t length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(length >> shift));
    Bytes typed(kind, kind + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    const std::uint32_t crc = static_cast<std::uint32_t>(::crc32(0, typed.data(), static_cast<uInt>(typed.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(crc >> shift));
}

// A grey PNG declaring 65535 x 65535 with a little deflated data.
Bytes pngHugeHeader()
{
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const Bytes header{0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 8, 0, 0, 0, 0};
    pngChunk(out, "IHDR", header);
    const Bytes zeros(65536, 0);
    Bytes deflated(compressBound(static_cast<uLong>(zeros.size())));
    uLongf length = static_cast<uLongf>(deflated.size());
    ::compress(deflated.data(), &length, zeros.data(), static_cast<uLong>(zeros.size()));
    deflated.resize(length);
    pngChunk(out, "IDAT", deflated);
    pngChunk(out, "IEND", Bytes());
    return out;
}

// Frames that declare 10000 x 10000 each and carry nothing.
Bytes gifEmptyFrames(int frames)
{
    Bytes out{'G', 'I', 'F', '8', '9', 'a', 0x10, 0x27, 0x10, 0x27, 0x80, 0, 0, 0, 0, 0, 9, 9, 9};
    for (int i = 0; i < frames; ++i)
        out.insert(out.end(), {0x2C, 0, 0, 0, 0, 0x10, 0x27, 0x10, 0x27, 0, 2, 0});
    out.push_back(0x3B);
    return out;
}

// Lines of 76 characters.
std::string base64Lines(const Bytes& data)
{
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t column = 0;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t(data[i]) << 16) |
                                    (i + 1 < data.size() ? std::uint32_t(data[i + 1]) << 8 : 0) |
                                    (i + 2 < data.size() ? std::uint32_t(data[i + 2]) : 0);
        out += ALPHABET[(group >> 18) & 63];
        out += ALPHABET[(group >> 12) & 63];
        out += i + 1 < data.size() ? ALPHABET[(group >> 6) & 63] : '=';
        out += i + 2 < data.size() ? ALPHABET[group & 63] : '=';
        if ((column += 4) == 76) {
            out += "\r\n";
            column = 0;
        }
    }
    return out;
}

std::string base64Part(const std::string& type, const Bytes& data)
{
    return "Content-Type: " + type + "\r\nContent-Transfer-Encoding: base64\r\n" +
           "Content-Disposition: attachment; filename=\"hostile\"\r\n\r\n" +
           base64Lines(data) + "\r\n";
}

std::string textPart(const std::string& type, const std::string& body)
{
    return "Content-Type: " + type + "\r\n\r\n" + body + "\r\n";
}

std::string hostileMail()
{
    std::vector<std::string> leaves;
    for (const html::test::HostileDocument& document : html::test::hostileDocuments())
        leaves.push_back(textPart("text/html", document.input.substr(0, HTML_PART_BYTES)));
    leaves.push_back(base64Part("image/png", pngHugeHeader()));
    leaves.push_back(base64Part("image/gif", gifEmptyFrames(30000)));
    leaves.push_back(base64Part("image/gif", simcode::test::gifImage(std::vector<simcode::test::GifFrame>(
                                                  5000, simcode::test::GifFrame{1, 1, Bytes{5}, Bytes()}))));
    while (static_cast<int>(leaves.size()) < LEAVES)
        leaves.push_back(textPart("text/plain", html::test::repeatTo("http://a.example/x mail@b.example ", 8 * 1024)));
    // The last leaf at the bottom of a chain of multiparts, the others
    // beside the chain, where the converters reach them.
    std::string mail = leaves.back();
    for (int level = NESTING - 1; level >= 0; --level) {
        const std::string boundary = "level" + std::to_string(level);
        std::string body = "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
        if (level == 0)
            for (int i = 0; i + 1 < LEAVES; ++i)
                body += "--" + boundary + "\r\n" + leaves[i];
        body += "--" + boundary + "\r\n" + mail + "--" + boundary + "--\r\n";
        mail = body;
    }
    return "Subject: hostile http://s.example/\r\nFrom: <a@example.com>\r\nMIME-Version: 1.0\r\n" + mail;
}

// 42 bytes claiming 10000 x 10000: a two-colour screen, one frame whose
// data ends at once (a clear code, then the end code).
Bytes gifClaimingTheLargestSize()
{
    Bytes out{'G', 'I', 'F', '8', '9', 'a', 0x10, 0x27, 0x10, 0x27, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
    out.insert(out.end(), {0x2C, 0, 0, 0, 0, 0x10, 0x27, 0x10, 0x27, 0});
    out.insert(out.end(), {2, 9, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3B});
    return out;
}

// 118 bytes: a gray progressive JPEG of 10000 x 10000 with one empty scan.
// Its coefficients alone take 200 MB, its output image 100 MB.
Bytes progressiveJpegClaimingTheLargestSize()
{
    Bytes out{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    out.insert(out.end(), 64, 1);
    out.insert(out.end(), {0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x27, 0x10, 0x27, 0x10, 0x01, 0x01, 0x11, 0x00});
    // A DC table of one one-bit code.
    out.insert(out.end(), {0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01});
    out.insert(out.end(), 16, 0);
    out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xD9});
    return out;
}

std::string mailOfCopies(const std::string& type, const Bytes& image, int copies)
{
    std::string mail = "Subject: pictures\r\nFrom: <a@example.com>\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
    for (int i = 0; i < copies; ++i)
        mail += "--b\r\n" + base64Part(type, image);
    return mail + "--b--\r\n";
}

struct ChildUsage {
    bool built = false;
    double cpu = 0;
    long peakKb = 0;
};

ChildUsage analyseInChild(const std::string& mail)
{
    int pipeFds[2];
    EXPECT_EQ(0, ::pipe(pipeFds));
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        ChildUsage usage;
        try {
            svproto::ReportRequest report;
            usage.built = engine_test::MailReport::instance().run(mail, report) && !report.uris.empty();
        } catch (...) {
        }
        rusage self;
        ::getrusage(RUSAGE_SELF, &self);
        usage.cpu = static_cast<double>(self.ru_utime.tv_sec + self.ru_stime.tv_sec) +
                    static_cast<double>(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
        usage.peakKb = self.ru_maxrss;
        const bool written = ::write(pipeFds[1], &usage, sizeof usage) == static_cast<ssize_t>(sizeof usage);
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeFds[1]);
    ChildUsage usage;
    const bool read = ::read(pipeFds[0], &usage, sizeof usage) == static_cast<ssize_t>(sizeof usage);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return usage;
}

} // namespace

TEST(MailReportHostileTest, HostileMailIsBounded)
{
    const std::string mail = hostileMail();
    EXPECT_GT(mail.size(), 1800u * 1024u);
    EXPECT_LT(mail.size(), 2300u * 1024u);
    const ChildUsage usage = analyseInChild(mail);
    EXPECT_TRUE(usage.built);
    EXPECT_LT(usage.cpu, CPU_LIMIT_SECONDS);
    EXPECT_LT(usage.peakKb, PEAK_LIMIT_KB);
    std::printf("hostile mail of %zu bytes: %.1f s CPU, %ld KB peak\n", mail.size(), usage.cpu, usage.peakKb);
}

TEST(MailReportHostileTest, ImagesCostWhatTheyHoldNotWhatTheyClaim)
{
    // Each copy decodes to no row at all, or is refused its memory; the
    // mail's pixel budget stops the copies after the first.
    const std::pair<std::string, Bytes> images[] = {
        {"image/gif", gifClaimingTheLargestSize()},
        {"image/jpeg", progressiveJpegClaimingTheLargestSize()},
    };
    ASSERT_EQ(42u, images[0].second.size());
    ASSERT_EQ(118u, images[1].second.size());
    for (const auto& image : images) {
        SCOPED_TRACE(image.first);
        const std::string mail = mailOfCopies(image.first, image.second, 50);
        EXPECT_LT(mail.size(), 16u * 1024u);
        const ChildUsage usage = analyseInChild(mail);
        EXPECT_TRUE(usage.built);
        EXPECT_LT(usage.cpu, IMAGES_CPU_LIMIT_SECONDS);
        EXPECT_LT(usage.peakKb, IMAGES_PEAK_LIMIT_KB);
        std::printf("%s mail of %zu bytes: %.3f s CPU, %ld KB peak\n", image.first.c_str(), mail.size(), usage.cpu,
                    usage.peakKb);
    }
}
