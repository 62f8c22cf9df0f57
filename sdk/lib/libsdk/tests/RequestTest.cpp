// The envelope and options of a request that the C host does not see:
// recipient features, descriptors left open, the scan's failure leaving
// the request as it was.
#include "SdkTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tamrix;
using tamrix::sdk_test::MemoryEngine;

TEST(SdkRequestTest, RecipientFeaturesAreUnited)
{
    MemoryEngine m("tamrix-sdk-request");
    ASSERT_NE(nullptr, m.request) << m.text;
    EXPECT_EQ(0u, sv_request_getScanFeatures(m.request));
    // Features of added recipients are combined with OR: 1 | 4 = 5.
    ASSERT_EQ(SV_OK, sv_request_addRcptToWithFeatures(m.request, "a@example.org", 1));
    ASSERT_EQ(SV_OK, sv_request_addRcptToWithFeatures(m.request, "B@Example.org", 4));
    EXPECT_EQ(5u, sv_request_getScanFeatures(m.request));
    const char* const rcpts[] = {"c@example.org", nullptr};
    // The recipient list is null-terminated, and it replaces the earlier recipients.
    ASSERT_EQ(SV_OK, sv_request_setRcptTos(m.request, rcpts));
    // Not reset by replacing the recipients (addRcptTo adds all five).
    EXPECT_EQ(31u, sv_request_getScanFeatures(m.request));
    EXPECT_STREQ("c@example.org", sv_request_getRcptTos(m.request)[0]);
    // Only the one new recipient is stored after the replacement.
    EXPECT_EQ(1u, m.request->scanRequest.rcptTos.size());
    // 0x25 is 32 + 5. Only the five feature bits are kept, which gives 5.
    ASSERT_EQ(SV_OK, sv_request_setScanFeatures(m.request, 0x25));
    EXPECT_EQ(5u, sv_request_getScanFeatures(m.request));
}

TEST(SdkRequestTest, RecipientTextsAreTheHostsOwn)
{
    MemoryEngine m("tamrix-sdk-request");
    ASSERT_NE(nullptr, m.request) << m.text;
    ASSERT_EQ(SV_OK, sv_request_addRcptTo(m.request, "Some.One@EXAMPLE.org"));
    // Recipients are kept exactly as written.
    EXPECT_STREQ("Some.One@EXAMPLE.org", sv_request_getRcptTos(m.request)[0]);
    ASSERT_EQ(SV_OK, sv_request_setMailFrom(m.request, "Some.One@EXAMPLE.org"));
    // For the sender, the domain is lower-cased and the local part is kept as written.
    EXPECT_STREQ("Some.One@example.org", sv_request_getMailFrom(m.request));
}

TEST(SdkRequestTest, DescriptorStaysOpen)
{
    MemoryEngine m("tamrix-sdk-request");
    ASSERT_NE(nullptr, m.request) << m.text;
    const std::string path = m.dir.write("mail.eml", "Subject: s\r\n\r\nbody\r\n");
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // An offset of 10 plus a length of 100 runs past the 20-byte file, so the scan is refused
    // before reading.
    EXPECT_EQ(SV_ERROR_INVALID_ARGUMENT, sv_request_scanFd(m.request, fd, 10, 100));
    EXPECT_STREQ("Offset plus length exceed file size", sv_request_getErrorString(m.request));
    // The result is ignored; this scan exists only to show that the descriptor survives it.
    sv_request_scanFd(m.request, fd, 0, 0);
    // F_GETFD returns -1 on a closed descriptor, so any other value means it is still open.
    EXPECT_NE(-1, ::fcntl(fd, F_GETFD));
    ::close(fd);
}

TEST(SdkRequestTest, FailedScanKeepsTheResults)
{
    MemoryEngine m("tamrix-sdk-request");
    ASSERT_NE(nullptr, m.request) << m.text;
    m.putResults("U", {sdk_test::result(31, base::mailtypes::MAJOR_SPAM, base::mailtypes::MINOR_NORMAL, 13, "0")});
    SvResult_s* const first = sv_request_getResults(m.request)[0];
    m.client.setFailure("database down");
    // The failing client turns the scan into a generic error that carries the client's text.
    ASSERT_EQ(SV_ERROR_GENERIC, sv_request_scanBuffer(m.request, "x", 1));
    EXPECT_STREQ("database down", sv_request_getErrorString(m.request));
    // The same result object is still in place, not a copy.
    EXPECT_EQ(first, sv_request_getResults(m.request)[0]);
    EXPECT_STREQ("U", sv_request_getUniqueID(m.request));

    // A scan that gets through replaces them.
    m.client.setFailure("");
    ASSERT_EQ(SV_OK, sv_request_scanBuffer(m.request, "x", 1));
    // The successful scan brings a new unique id.
    EXPECT_STRNE("U", sv_request_getUniqueID(m.request));
}

// What reaches the engine's scan, read from the engine scan request: the
// size of the mail after an envelope line, and the features a request
// without recipients wants.
TEST(SdkRequestTest, EnvelopeLineAndDefaultFeatures)
{
    // Worked example from the first case: after the "From " line, "Subject: s\r\n\r\nbody\r\n" is
    // 20 bytes. A lower-case "from" and "From:" do not count as envelope lines, so the whole 22
    // bytes count. A "From " line with no line end, and an empty buffer, both leave 0.
    const struct {
        std::string data;
        std::uint64_t mailSize;
    } cases[] = {
        {"From sender@example.org Mon Jan 1\r\nSubject: s\r\n\r\nbody\r\n", 20},
        {"From x\nSubject: s\n\nbody\n", 17},
        {"From x\rSubject: s\r\rbody\r", 17},
        {"from x\r\nSubject: s\r\n\r\n", 22},
        {"From:x@example.org\r\n\r\n", 22},
        {"From no line end", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        MemoryEngine m("tamrix-sdk-request");
        ASSERT_NE(nullptr, m.request) << m.text;
        sv_request_scanBuffer(m.request, c.data.data(), c.data.size());
        EXPECT_EQ(c.mailSize, m.request->scanRequest.mailSize) << c.data;
        // A request without recipients asks for all five features, 31.
        EXPECT_EQ(31u, sv_request_getScanFeatures(m.request)) << c.data;
        EXPECT_EQ(nullptr, m.request->scanRequest.memoryManager);
    }
}

TEST(SdkRequestTest, ChosenFeaturesStayForTheScan)
{
    MemoryEngine m("tamrix-sdk-request");
    ASSERT_NE(nullptr, m.request) << m.text;
    // A feature set chosen explicitly, even 0, is not replaced by the default 31 at scan time.
    sv_request_setScanFeatures(m.request, 0);
    sv_request_scanBuffer(m.request, "Subject: s\r\n\r\n", 14);
    EXPECT_EQ(0u, sv_request_getScanFeatures(m.request));
}

TEST(SdkRequestTest, FileWindows)
{
    MemoryEngine m("tamrix-sdk-request");
    ASSERT_NE(nullptr, m.request) << m.text;
    const std::string mail = "Subject: s\r\n\r\nbody\r\n";
    const std::string path = m.dir.write("mail.eml", mail);
    const struct {
        std::uint64_t offset;
        std::uint64_t length;
        std::uint64_t mailSize;
    } cases[] = {{0, 0, mail.size()}, {10, 0, 0}, {2, 5, 5}, {0, mail.size(), mail.size()}};
    for (const auto& c : cases) {
        // Resetting to 12345 before each scan shows the scan's own value rather than the previous
        // case's.
        m.request->scanRequest.mailSize = 12345;
        sv_request_scanFile(m.request, path.c_str(), c.offset, c.length);
        EXPECT_EQ(c.mailSize, m.request->scanRequest.mailSize) << c.offset << "/" << c.length;
    }
}
