/*
 * Tests the request wrapper with the engine pointed at a closed port, so only behaviour that needs
 * no server is checked. It covers the refusal of negative file windows, the IPv4-only source
 * address, the envelope, ids and features and what clear resets, and the counter value texts and
 * their valid range.
 */
#include "libsdkpp/Request.h"

#include "libdebug/Exception.h"
#include "libio/Path.h"
#include "libnet/EmailAddress.h"
#include "libnet/SocketAddress.h"
#include "libsdkpp/CounterValue.h"
#include "libsdkpp/Engine.h"
#include "libsdkpp/FileNotFoundError.h"
#include "libsdkpp/InvalidArgumentError.h"
#include "libsdkpp/tests/SdkppTestSupport.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;

namespace {

class SdkppRequestTest : public ::testing::Test {
protected:
    // The members are built in declaration order: the temporary directory first, then an engine
    // configured with it, then a request on that engine.
    base::test::TempDir dir{"tamrix-sdkpp-request"};
    sdkpp::Engine engine{sdkpp_test::engineConfig(dir, svproto::test::closedPort())};
    sdkpp::Request request{engine};
};

} // namespace

TEST_F(SdkppRequestTest, NegativeFileWindowIsRefusedBeforeTheEngine)
{
    const io::Path missing(dir.path() + "/missing.eml");
    // A negative offset or length is refused as numeric underflow. With 0 and 0, the missing file
    // reaches the engine and fails with an SdkError instead.
    for (const auto& window : std::vector<std::pair<long, long>>{{0, -1}, {-1, 0}, {-1, -1}}) {
        try {
            request.scan(missing, window.first, window.second);
            ADD_FAILURE() << "no exception";
        } catch (const debug::OutOfRangeException& e) {
            EXPECT_EQ("numeric underflow", e.message());
        }
    }
    EXPECT_THROW(request.scan(missing, 0, 0), sdkpp::SdkError);
}

TEST_F(SdkppRequestTest, SourceAddressOnlyForIpv4)
{
    request.setSourceAddress(net::SocketAddress("[2001:db8::1]:25"));
    EXPECT_EQ(net::SocketAddress(net::IpAddress(0u), 0), request.sourceAddress());
    request.setSourceAddress(net::SocketAddress("192.0.2.1:25"));
    EXPECT_EQ(net::SocketAddress("192.0.2.1:25"), request.sourceAddress());
    // A later IPv6 address leaves the IPv4 one as it was.
    request.setSourceAddress(net::SocketAddress("[2001:db8::1]:25"));
    EXPECT_EQ(net::SocketAddress("192.0.2.1:25"), request.sourceAddress());
}

TEST_F(SdkppRequestTest, EnvelopeAndIdsRoundTripAndClear)
{
    // A feature set with the spam and HI bits, used both for one recipient and for the whole
    // request.
    sdkpp::Request::Features spamAndHi;
    spamAndHi.set(sdkbase::types::SCAN_FEATURE_SPAM);
    spamAndHi.set(sdkbase::types::SCAN_FEATURE_HI);
    // No sender yet: the null address.
    EXPECT_TRUE(request.mailfrom().empty());
    request.setMailfrom(net::EmailAddress("from@example.org"));
    request.addRcptto(net::EmailAddress("a@example.net"));
    request.addRcptto(net::EmailAddress("b@example.net"), spamAndHi);
    request.setScanId("gw/abc-1");
    request.setFeatures(spamAndHi);
    request.setVirusScanner(sdkpp::VIRUS_SCANNER_ANTIVIR);
    EXPECT_EQ(net::EmailAddress("from@example.org"), request.mailfrom());
    EXPECT_EQ((std::vector<net::EmailAddress>{net::EmailAddress("a@example.net"), net::EmailAddress("b@example.net")}),
              request.rcpttos());
    EXPECT_EQ("gw/abc-1", request.scanId());
    EXPECT_EQ(spamAndHi, request.features());
    EXPECT_EQ(sdkpp::VIRUS_SCANNER_ANTIVIR, request.virusScanner());
    EXPECT_EQ(0, request.fallback().minor);

    // clear empties the recipients, the results and the scan id.
    request.clear();
    EXPECT_TRUE(request.rcpttos().empty());
    EXPECT_TRUE(request.results().empty());
    EXPECT_EQ("", request.scanId());
    try {
        // A default EmailAddress is refused as a recipient with this message.
        request.addRcptto(net::EmailAddress());
        ADD_FAILURE() << "no exception";
    } catch (const sdkpp::InvalidArgumentError& e) {
        EXPECT_EQ("Invalid rcpt to", e.message());
    }
}

TEST(SdkppCounterValue, TextsAndRange)
{
    // The values 0 to 9 map to these texts in order. Both 10 and -1 lie outside this range, so
    // toCounterValue refuses them, and toString also throws for a value of 10 forced in by a cast.
    const char* const texts[] = {"unavailable", "undefined", "single",  "tiny",    "small",
                                 "growing",     "big",       "huge",    "extreme", "beyond-scale"};
    for (int step = 0; step < 10; ++step)
        EXPECT_EQ(texts[step], sdkpp::toString(sdkpp::toCounterValue(step)));
    for (int bad : {10, -1}) {
        try {
            sdkpp::toCounterValue(bad);
            ADD_FAILURE() << bad;
        } catch (const debug::Exception& e) {
            EXPECT_EQ("Invalid counter value", e.message());
        }
    }
    EXPECT_THROW(sdkpp::toString(static_cast<sdkpp::CounterValue>(10)), debug::Exception);
}
