// Scans through the adapter: what the classification database sees of the
// recipients' features and the client's address (the in-memory
// classification records its requests), and the noc reports, which reach
// the fake server on 127.0.0.1 and raise nothing when they fail.
#include "sdk/SvSdkProxy.h"

#include "libbase/tests/TempDir.h"
#include "libengine/MemoryDatabaseClient.h"
#include "libnet/EmailAddress.h"
#include "libnet/HostPort.h"
#include "libnet/IpAddress.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/Engine.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsvproto/RequestCodes.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane;
using sorvane::sdk::SvSdkProxy;
using tamrix::svproto::test::FakeSvdbServer;
using tamrix::svproto::test::TestKeys;

namespace {

typedef base::BitFlags<policy::Feature, 32> ScanProxyFeatures;

// A minimal message with headers, a blank line and a body, all with CRLF line ends.
const std::string PROXY_SCAN_MAIL = "From: sender@example.org\r\nSubject: x\r\n\r\nbody\r\n";

ScanProxyFeatures scanProxyFeatures(std::initializer_list<policy::Feature> features)
{
    ScanProxyFeatures flags;
    for (policy::Feature feature : features)
        flags.set(feature);
    return flags;
}

smtp::SmtpEnvelope scanProxyEnvelope(const std::string& peer)
{
    smtp::SmtpEnvelope envelope;
    // The peer text is parsed as a socket address, with IPv6 hosts in brackets.
    envelope.peer = net::SocketAddress(peer);
    envelope.mailfrom = net::EmailAddress("sender@example.org");
    return envelope;
}

sdkpp::Config scanProxyConfig(const base::test::TempDir& dir, std::uint16_t port)
{
    sdkpp::Config config("Test Host");
    config.setWorkDirectory(io::Path(dir.path()));
    // The server the engine's database traffic goes to. MemoryProxyEngine passes port 1 here,
    // because its in-memory client answers instead of the network.
    config.addSvdb(net::HostPort("127.0.0.1", port), 10);
    // The prefix contains "/", so a freeze id "frozen-1" yields the scan id "gw/1/frozen-1".
    config.setIdPrefix("gw/1");
    return config;
}

// An engine over the in-memory classification.
class MemoryProxyEngine {
public:
    // dir and client are declared before engine, so both exist when the engine's constructor takes
    // them. The client records report requests instead of sending them.
    MemoryProxyEngine() : engine(scanProxyConfig(dir, 1), client) {}

    base::test::TempDir dir{"tamrix-svsdkproxy-scan"};
    engine::MemoryDatabaseClient client;
    sdkpp::Engine engine;
};

} // namespace

// HI and NOC map to the HI scan feature alone: without a spam recipient
// the database is not asked, with one it is asked with the HI detail.
TEST(SvSdkProxyScan, HiAndNocGiveTheHiFeatureAlone)
{
    // reports is the number of report requests the in-memory client must record. hi says whether
    // the first of them carries the HI detail flag.
    const struct {
        const char* name;
        std::vector<ScanProxyFeatures> recipients;
        std::size_t reports;
        bool hi;
    } cases[] = {
        {"HI and NOC", {scanProxyFeatures({policy::FEATURE_HI, policy::FEATURE_NOC})}, 0, false},
        {"NOC alone", {scanProxyFeatures({policy::FEATURE_NOC})}, 0, false},
        {"spam", {scanProxyFeatures({policy::FEATURE_SPAM})}, 1, false},
        {"spam beside HI and NOC",
         {scanProxyFeatures({policy::FEATURE_SPAM}), scanProxyFeatures({policy::FEATURE_HI, policy::FEATURE_NOC})},
         1,
         true},
    };
    for (const auto& c : cases) {
        // A fresh engine and client for each case keeps report counts from adding up across cases.
        MemoryProxyEngine setup;
        SvSdkProxy proxy(setup.engine);
        int n = 0;
        for (const ScanProxyFeatures& features : c.recipients)
            proxy.addRecipient(net::EmailAddress("r" + std::to_string(++n) + "@example.net"), features);
        proxy.scan(scanProxyEnvelope("192.0.2.1:25"), PROXY_SCAN_MAIL.data(), PROXY_SCAN_MAIL.size());
        const std::vector<svproto::ReportRequest> reports = setup.client.reportRequests();
        ASSERT_EQ(c.reports, reports.size()) << c.name;
        // The HI flag is checked only when a report exists.
        if (!reports.empty()) {
            EXPECT_EQ(c.hi, reports.front().detailFlags.isSet(svproto::REPORT_DETAIL_HI)) << c.name;
        }
    }
}

TEST(SvSdkProxyScan, Ipv6PeerStillScans)
{
    // One bracketed IPv6 peer and one IPv4 peer. Both must scan and yield one report.
    for (const std::string peer : {"[2001:db8::1]:25", "192.0.2.1:25"}) {
        MemoryProxyEngine setup;
        SvSdkProxy proxy(setup.engine);
        proxy.addRecipient(net::EmailAddress("a@b.example"), scanProxyFeatures({policy::FEATURE_SPAM}));
        proxy.scan(scanProxyEnvelope(peer), PROXY_SCAN_MAIL.data(), PROXY_SCAN_MAIL.size());
        EXPECT_FALSE(proxy.scanId().empty()) << peer;
        const std::vector<svproto::ReportRequest> reports = setup.client.reportRequests();
        ASSERT_EQ(1u, reports.size()) << peer;
        // The IPv6 peer's report carries a default-constructed IpAddress, because the address was
        // left out. The IPv4 peer's report keeps 192.0.2.1.
        const net::IpAddress expected = peer[0] == '[' ? net::IpAddress() : net::IpAddress("192.0.2.1");
        EXPECT_EQ(expected, reports.front().clientIp) << peer;
    }
}

TEST(SvSdkProxyScan, NocReportsReachTheServerAndNeverThrow)
{
    // Skipped rather than failed when the test keys or the fake server are unavailable.
    if (!TestKeys::instance().ok())
        GTEST_SKIP() << TestKeys::instance().failure();
    FakeSvdbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    base::test::TempDir dir("tamrix-svsdkproxy-noc");
    sdkpp::Config config = scanProxyConfig(dir, server.port());
    const svproto::SvdbClientConfig keys = TestKeys::instance().clientConfig();
    config.setSvdbKeys(keys.clientKey, keys.serverKey);
    sdkpp::Engine engine(config);
    SvSdkProxy proxy(engine);
    proxy.addRecipient(net::EmailAddress("bob@example.org"),
                       scanProxyFeatures({policy::FEATURE_SPAM, policy::FEATURE_NOC}));
    // Set before the scan, so the scan id becomes "gw/1/frozen-1", and freezeId() must give back
    // exactly "frozen-1".
    proxy.setFreezeId("frozen-1");
    proxy.scan(scanProxyEnvelope("192.0.2.1:25"), PROXY_SCAN_MAIL.data(), PROXY_SCAN_MAIL.size());
    EXPECT_EQ("frozen-1", proxy.freezeId());

    proxy.nocInsert(sdkbase::types::FREEZING_REASON_SIM_COUNT, "held by test");
    proxy.nocRemove();
    const std::vector<std::string> nocs = server.requests(6);
    // A given id gets no statistics report: the two are ours.
    ASSERT_EQ(2u, nocs.size());
    // Both reports carry the full scan id, prefix included, and the insert carries its text.
    for (const std::string& noc : nocs)
        EXPECT_NE(std::string::npos, noc.find("gw/1/frozen-1"));
    EXPECT_NE(std::string::npos, nocs[0].find("held by test"));

    // With the server stopped the reports cannot get through, yet neither call may throw.
    server.stop();
    EXPECT_NO_THROW(proxy.nocInsert(sdkbase::types::FREEZING_REASON_SIM_COUNT, "late"));
    EXPECT_NO_THROW(proxy.nocRemove());
}
