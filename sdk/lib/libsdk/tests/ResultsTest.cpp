// The result getters over results put straight into a request: types per
// feature set, the fallback type with the bulk flags, the suspect counter,
// the composite id's slots, the mailing id and the virus name.
#include "SdkTestSupport.h"

#include "libcodec/Base64Decoder.h"
#include "libcodec/Codec.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::base::mailtypes;
using tamrix::sdk_test::MemoryEngine;
using tamrix::sdk_test::result;

namespace {

class SdkResultsTest : public ::testing::Test {
protected:
    // Each test needs a live request from the memory engine.
    void SetUp() override { ASSERT_NE(nullptr, m.request) << m.text; }

    // The plain text of a mailing id under the engine's key.
    std::string unscrambled(const std::string& mailingId)
    {
        // The mailing id is Base64. Its decoded bytes are XORed with the engine's four-byte key,
        // repeated from byte 0, which undoes the scrambling.
        codec::Base64Decoder decoder;
        std::string plain = codec::convert(decoder, mailingId, mailingId.size());
        const unsigned char* key = sv_config_getMailingIdKey(sv_engine_getConfig(m.engine));
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<char>(static_cast<unsigned char>(plain[i]) ^ key[i % 4]);
        return plain;
    }

    MemoryEngine m{"tamrix-sdk-results"};
};

} // namespace

TEST_F(SdkResultsTest, ScannedWithoutResults)
{
    // An empty result list still counts as a scan: clean, no minor type, and each id slot 0.
    m.putResults("U", {});
    EXPECT_EQ(SV_MAJOR_CLEAN, sv_request_getMajorType(m.request));
    EXPECT_EQ(SV_MINOR_NONE, sv_request_getMinorType(m.request));
    EXPECT_EQ(SV_MAJOR_CLEAN, sv_request_getFallbackType(m.request));
    EXPECT_STREQ("U/0-0/0-0", sv_request_getSorvaneID(m.request));
    EXPECT_STREQ("", sv_request_getMailingID(m.request));
    EXPECT_STREQ("", sv_request_getVirusName(m.request));
    EXPECT_EQ(1, sv_request_getSuspectCounter(m.request));
    // The results array is null-terminated, so an empty list starts with null.
    EXPECT_EQ(nullptr, sv_request_getResults(m.request)[0]);
}

TEST_F(SdkResultsTest, TypesPerFeatureSet)
{
    m.putResults("U", {result(1 | 2, MAJOR_SPAM, MINOR_NORMAL, 13, "0"),
                       result(4, MAJOR_DANGEROUS, MINOR_VIRUS_OUTBREAK, 3, "77")});
    // A result counts for a query only when the mask covers all of its feature bits. Mask 1 does
    // not cover the first result's 3 and gives clean; mask 3 does cover it.
    EXPECT_EQ(SV_MAJOR_CLEAN, sv_request_getMajorTypeWithFeatures(m.request, 1));
    EXPECT_EQ(SV_MAJOR_SPAM, sv_request_getMajorTypeWithFeatures(m.request, 3));
    EXPECT_EQ(SV_MAJOR_DANGEROUS, sv_request_getMajorTypeWithFeatures(m.request, 4));
    EXPECT_EQ(SV_MINOR_DANGEROUS_VIRUS_OUTBREAK, sv_request_getMinorTypeWithFeatures(m.request, 4));
    EXPECT_EQ(SV_MINOR_NONE, sv_request_getMinorTypeWithFeatures(m.request, 1));
    EXPECT_EQ(SV_MAJOR_SPAM, sv_request_getMajorType(m.request));

    SvResult_s* const* results = sv_request_getResults(m.request);
    ASSERT_NE(nullptr, results[1]);
    // The two results are followed by the terminating null.
    EXPECT_EQ(nullptr, results[2]);
    EXPECT_EQ(3u, sv_result_getScanFeatures(results[0]));
    EXPECT_EQ(SV_MINOR_DANGEROUS_VIRUS_OUTBREAK, sv_result_getMinorType(results[1]));
    EXPECT_EQ(3, sv_result_getReasonId(results[1]));
    EXPECT_STREQ("77", sv_result_getDetail(results[1]));
}

TEST_F(SdkResultsTest, FallbackTypes)
{
    // A suspect result falls back to clean. A bulk result falls back to spam only when its own
    // flag is set: pornography with pornIsSpam, advertisement with advIsSpam. The other flag has
    // no effect on it.
    const struct {
        MajorType major;
        MinorType minor;
        bool pornIsSpam;
        bool advIsSpam;
        SvMajorType fallback;
    } cases[] = {
        {MAJOR_SUSPECT, MINOR_URL, false, false, SV_MAJOR_CLEAN},
        {MAJOR_BULK, MINOR_PORNOGRAPHY, false, true, SV_MAJOR_BULK},
        {MAJOR_BULK, MINOR_PORNOGRAPHY, true, false, SV_MAJOR_SPAM},
        {MAJOR_BULK, MINOR_ADVERTISEMENT, true, false, SV_MAJOR_BULK},
        {MAJOR_BULK, MINOR_ADVERTISEMENT, false, true, SV_MAJOR_SPAM},
        {MAJOR_SPAM, MINOR_NORMAL, false, false, SV_MAJOR_SPAM},
    };
    SvConfig_s* config = sv_engine_getConfig(m.engine);
    for (const auto& c : cases) {
        sv_config_setBulkPornIsSpam(config, c.pornIsSpam);
        sv_config_setBulkAdvIsSpam(config, c.advIsSpam);
        m.putResults("U", {result(31, c.major, c.minor, 10, "5")});
        EXPECT_EQ(c.fallback, sv_request_getFallbackType(m.request)) << c.major << "." << c.minor;
    }
    // The major type still reports suspect where the fallback type reports clean.
    m.putResults("U", {result(1, MAJOR_SUSPECT, MINOR_URL, 2, "5")});
    EXPECT_EQ(SV_MAJOR_SUSPECT, sv_request_getMajorType(m.request));
}

TEST_F(SdkResultsTest, SuspectCounterIsTheLargestGrade)
{
    m.putResults("U", {result(1, MAJOR_SPAM, MINOR_NORMAL, 13, "0", 15),
                       result(2, MAJOR_CLEAN, MINOR_NORMAL, 1, "1", 65536),
                       result(4, MAJOR_SUSPECT, MINOR_URL, 2, "2", 16)});
    EXPECT_EQ(9, sv_request_getSuspectCounter(m.request));
    // Replacing the results recomputes the counter; the earlier value is not kept.
    m.putResults("U", {result(1, MAJOR_SPAM, MINOR_NORMAL, 13, "0", 0)});
    EXPECT_EQ(2, sv_request_getSuspectCounter(m.request));
}

TEST_F(SdkResultsTest, CompositeAndMailingIds)
{
    // The reason picks the slot of the detail in "U/a-b/c-reason": 3 fills the first slot, 2 the
    // second, and 9 and 17 the third. 22 fills none. The mailing id is "reason-detail". It is
    // empty for 22 and for a suspect result, even when the composite id is filled. The composite
    // id cuts the detail at its first line end, while the mailing id keeps the whole detail.
    const struct {
        std::int32_t reason;
        MajorType major;
        MinorType minor;
        std::string detail;
        std::string id;
        std::string mailing;
    } cases[] = {
        {2, MAJOR_SPAM, MINOR_NORMAL, "44", "U/0-44/0-2", "2-44"},
        {2, MAJOR_SUSPECT, MINOR_URL_COUNT, "44", "U/0-44/0-2", ""},
        {9, MAJOR_SPAM, MINOR_NORMAL, "55", "U/0-0/55-9", "9-55"},
        {17, MAJOR_SPAM, MINOR_NORMAL, "r-detail", "U/0-0/r-detail-17", "17-r-detail"},
        {3, MAJOR_SPAM, MINOR_NORMAL, "66", "U/66-0/0-3", "3-66"},
        {22, MAJOR_SPAM, MINOR_NORMAL, "77", "U/0-0/0-22", ""},
        {17, MAJOR_SPAM, MINOR_NORMAL, "", "U/0-0/-17", "17-"},
        // A line end in a detail would forge lines of the SMTP reply.
        {17, MAJOR_SPAM, MINOR_NORMAL, "rule\r\n250 forged", "U/0-0/rule-17", "17-rule\r\n250 forged"},
    };
    for (const auto& c : cases) {
        m.putResults("U", {result(31, c.major, c.minor, c.reason, c.detail)});
        EXPECT_EQ(c.id, std::string(sv_request_getSorvaneID(m.request))) << c.reason;
        // Unscrambled first, so that plain texts are compared.
        EXPECT_EQ(c.mailing, unscrambled(sv_request_getMailingID(m.request))) << c.reason;
    }
    m.putResults("U", {result(4, MAJOR_SPAM, MINOR_NORMAL, 17, "D")});
    // Mask 1 does not cover the result's feature 4, so each slot stays 0.
    EXPECT_STREQ("U/0-0/0-0", sv_request_getSorvaneIDWithFeatures(m.request, 1));
    EXPECT_STREQ("U/0-0/D-17", sv_request_getSorvaneIDWithFeatures(m.request, 4));
}

TEST_F(SdkResultsTest, MailingIdKeyIsASetting)
{
    m.putResults("U", {result(31, MAJOR_SPAM, MINOR_NORMAL, 9, "55")});
    const std::string before = sv_request_getMailingID(m.request);
    const unsigned char key[4] = {0, 0, 0, 0};
    sv_config_setMailingIdKey(sv_engine_getConfig(m.engine), key);
    // The key is read when the id is asked for, so changing the setting after the scan changes the
    // id.
    EXPECT_NE(before, sv_request_getMailingID(m.request));
    // Without scrambling the id is plain Base64 of "9-55".
    EXPECT_STREQ("OS01NQ==", sv_request_getMailingID(m.request));
}

TEST_F(SdkResultsTest, VirusNameEndsAtTheLineEnd)
{
    // A virus name is given only for a virus minor type. It is cut at the first carriage return or
    // line feed.
    const struct {
        MinorType minor;
        std::string detail;
        std::string name;
    } cases[] = {
        {MINOR_VIRUS, "Eicar-Test-Signature\r\nmore", "Eicar-Test-Signature"},
        {MINOR_VIRUS, "Eicar\nmore", "Eicar"},
        {MINOR_VIRUS, "Whole Name", "Whole Name"},
        {MINOR_ATTACHMENT, "Not a virus", ""},
    };
    for (const auto& c : cases) {
        m.putResults("U", {result(2, MAJOR_DANGEROUS, c.minor, 7, c.detail)});
        EXPECT_EQ(c.name, std::string(sv_request_getVirusName(m.request))) << c.detail;
    }
}

TEST_F(SdkResultsTest, ScanIdAndUniqueId)
{
    // The scan id is empty before any scan.
    EXPECT_STREQ("", sv_request_getScanId(m.request));
    m.putResults("generated", {});
    EXPECT_STREQ("generated", sv_request_getScanId(m.request));
    // Setting the scan id replaces it, while the unique id keeps the scan's value.
    sv_request_setScanId(m.request, "given");
    EXPECT_STREQ("given", sv_request_getScanId(m.request));
    EXPECT_STREQ("generated", sv_request_getUniqueID(m.request));
    // Clearing empties the unique id and the results.
    sv_request_clear(m.request);
    EXPECT_STREQ("", sv_request_getUniqueID(m.request));
    EXPECT_EQ(nullptr, sv_request_getResults(m.request)[0]);
}

// A type outside the enumerations breaks an invariant of the engine; the
// host still gets an answer, not an exception.
TEST_F(SdkResultsTest, ImpossibleTypesDoNotThrow)
{
    // 9 and 99 lie outside the enumerations. The request getters and the result getters both
    // answer unknown for the major type and none for the minor type.
    m.putResults("U", {result(31, static_cast<MajorType>(9), static_cast<MinorType>(99), 13, "0")});
    EXPECT_EQ(SV_MAJOR_UNKNOWN, sv_request_getMajorType(m.request));
    EXPECT_EQ(SV_MINOR_NONE, sv_request_getMinorType(m.request));
    EXPECT_EQ(SV_MAJOR_UNKNOWN, sv_request_getFallbackType(m.request));
    EXPECT_EQ(SV_MAJOR_UNKNOWN, sv_result_getMajorType(sv_request_getResults(m.request)[0]));
    EXPECT_EQ(SV_MINOR_NONE, sv_result_getMinorType(sv_request_getResults(m.request)[0]));
}
