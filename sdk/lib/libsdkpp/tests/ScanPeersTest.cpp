// Scans through the wrapper against the fake classification-database server
// on 127.0.0.1: the result list in the C interface's order, and the noc
// reports, which reach the server and never throw.
#include "libsdk/Conversions.h"
#include "libsdk/sorvane_sdk.h"
#include "libbase/StringTools.h"
#include "libnet/EmailAddress.h"
#include "libsdkpp/Engine.h"
#include "libsdkpp/Request.h"
#include "libsdkpp/tests/SdkppTestSupport.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using tamrix::svproto::test::FakeSvdbServer;
using tamrix::svproto::test::TestKeys;

namespace {

// GTUBE in the text, and an HTML part with an iframe.
const std::string SDKPP_SCAN_MAIL =
    "From: alice@example.com\r\nTo: bob@example.org\r\nSubject: test\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
    "--b1\r\nContent-Type: text/plain\r\n\r\n"
    "XJS*C4JDBQADN1.NSBN3*2IDNEN*GTUBE-STANDARD-ANTI-UBE-TEST-EMAIL*C.34X\r\n"
    "--b1\r\nContent-Type: text/html\r\n\r\n"
    "<html><body><iframe src=\"http://example.org/x\" width=0 height=0></iframe>hi</body></html>\r\n"
    "--b1\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"run.exe\"\r\n\r\n"
    "MZ\r\n--b1--\r\n";

// Flattens one result into type/detail/mimeId/features, so the results of both interfaces compare
// as strings; the features are the C interface's bit value.
std::string resultText(base::MailType type, const std::string& detail, const std::string& mimeId,
                       std::uint32_t features)
{
    return type.toString(base::STYLE_LOWERCASE) + "/" + detail + "/" + mimeId + "/" + std::to_string(features);
}

class SdkppScanPeersTest : public ::testing::Test {
protected:
    // The test is skipped rather than failed when the test keys or the fake server could not be
    // set up.
    void SetUp() override
    {
        if (!TestKeys::instance().ok())
            GTEST_SKIP() << TestKeys::instance().failure();
        if (!server.started())
            GTEST_SKIP() << server.failure();
    }

    // Engine settings with the server's keys and GTUBE turned on, which lets the scan mail produce
    // results.
    sdkpp::Config config()
    {
        sdkpp::Config settings = sdkpp_test::engineConfig(dir, server.port());
        const svproto::SvdbClientConfig keys = TestKeys::instance().clientConfig();
        settings.setSvdbKeys(keys.clientKey, keys.serverKey);
        settings.setEnableGtube(true);
        return settings;
    }

    // The requests of that type the server logged.
    std::size_t logged(int type) const
    {
        std::size_t count = 0;
        for (const std::string& line : server.lines("REQUEST "))
            count += line.find(" " + std::to_string(type) + " raw=") != std::string::npos ? 1 : 0;
        return count;
    }

    base::test::TempDir dir{"tamrix-sdkpp-scan"};
    FakeSvdbServer server;
};

} // namespace

TEST_F(SdkppScanPeersTest, ResultsFollowTheCOrder)
{
    sdkpp::Engine engine(config());
    sdkpp::Request request(engine);
    // The wrapper's features are converted with scanFeatureFromInternal below, so they are
    // compared as the C interface's bit values.
    request.scan(SDKPP_SCAN_MAIL.data(), SDKPP_SCAN_MAIL.size());
    std::vector<std::string> wrapped;
    for (const sdkpp::Result& result : request.results())
        wrapped.push_back(resultText(result.type(), result.detail(), result.mimeId(),
                                     sdk::scanFeatureFromInternal(result.features())));

    // The same mail through the C interface, on an engine of the same
    // settings.
    SvConfig_s* settings = sv_config_create();
    sv_config_clearSvdbs(settings);
    sv_config_setProductString(settings, "Test Host");
    sv_config_setWorkDirectory(settings, dir.path().c_str());
    sv_config_addSvdb(settings, "127.0.0.1", server.port(), 10);
    const svproto::SvdbClientConfig keys = TestKeys::instance().clientConfig();
    sv_config_setSvdbKeys(settings, keys.clientKey.data(), keys.clientKey.size(), keys.serverKey.data(),
                          keys.serverKey.size());
    sv_config_setEnableGtube(settings, 1);
    SvEngine_s* cEngine = sv_engine_create(settings, nullptr, nullptr, 0);
    sv_config_destroy(settings);
    ASSERT_NE(nullptr, cEngine);
    SvRequest_s* c = sv_request_create(cEngine);
    ASSERT_EQ(SV_OK, sv_request_scanBuffer(c, SDKPP_SCAN_MAIL.data(), SDKPP_SCAN_MAIL.size()));
    std::vector<std::string> direct;
    // The result array ends with a null entry.
    for (SvResult_s* const* entry = sv_request_getResults(c); *entry != nullptr; ++entry) {
        const base::MailType type(static_cast<base::mailtypes::MajorType>(sv_result_getMajorType(*entry)),
                                  static_cast<base::mailtypes::MinorType>(sv_result_getMinorType(*entry)));
        direct.push_back(resultText(type, sv_result_getDetail(*entry), sv_result_getMimeId(*entry),
                                    sv_result_getScanFeatures(*entry)));
    }
    sv_request_destroy(c);
    sv_engine_destroy(cEngine);
    // At least two results are required, so two empty lists cannot pass the comparison.
    EXPECT_GE(direct.size(), 2u);
    // The wrapper must give the same entries in the same order as the C interface.
    EXPECT_EQ(direct, wrapped);

    // clear also drops the results of the scan.
    request.clear();
    EXPECT_TRUE(request.results().empty());
}

TEST_F(SdkppScanPeersTest, NocReportsReachTheServerAndNeverThrow)
{
    sdkpp::Engine engine(config());
    sdkpp::Request request(engine);
    request.setMailfrom(net::EmailAddress("alice@example.com"));
    request.addRcptto(net::EmailAddress("bob@example.org"));
    const std::string mail = "Subject: s\r\n\r\nbody\r\n";
    request.scan(mail.data(), mail.size());
    // Type 6 requests are counted before and after the two reports, so requests made by the scan
    // itself do not affect the check; the insert and the remove each add one.
    const std::size_t before = logged(6);
    request.nocInsert(sdkbase::types::FREEZING_REASON_SPAMTRAP, "trapped");
    request.nocRemove();
    EXPECT_EQ(before + 2, logged(6));
    bool textSeen = false;
    // The note text is looked for in hexadecimal form in the logged requests.
    for (const std::string& line : server.lines("REQUEST "))
        textSeen = textSeen || line.find(base::hexEncode("trapped")) != std::string::npos;
    EXPECT_TRUE(textSeen);

    // Refused by the engine, or the server gone: nothing is thrown.
    EXPECT_NO_THROW(request.nocInsert(static_cast<sdkbase::types::FreezingReason>(11), "none"));
    // Once the server is stopped, the later reports fail at the network.
    server.stop();
    EXPECT_NO_THROW(request.nocInsert(sdkbase::types::FREEZING_REASON_SIM_COUNT, "late"));
    EXPECT_NO_THROW(request.nocRemove());
}
