// Engines against the fake classification-database server on 127.0.0.1:
// what the server sees of the client, the warning without keys, the SOCKS
// proxy (microsocks) with right and wrong credentials, and updates from
// many threads while the server refuses them.
#include "SdkTestSupport.h"

#include "libbase/tests/support/ChildProcess.h"
#include "libcodec/HexEncoder.h"
#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace tamrix;
using tamrix::sdk_test::HostLog;
using tamrix::sdk_test::usableConfig;
using tamrix::svproto::test::FakeSvdbServer;
using tamrix::svproto::test::TestKeys;

namespace {

// When this file is missing or not executable, SdkSocks never becomes ready and the proxy test is
// skipped.
const char* const SDK_MICROSOCKS = "/usr/bin/microsocks";

// Each byte becomes two hex digits, hence the size of text.size() * 2. The server's CONNECT line
// carries the product and identity in this form.
std::string hexText(const std::string& text)
{
    codec::HexEncoder encoder;
    return codec::convert(encoder, text, text.size() * 2);
}

void setTestKeys(SvConfig_s* config)
{
    // Inside a void helper, a failing ASSERT returns only from this helper, so the caller goes on.
    const svproto::SvdbClientConfig keys = TestKeys::instance().clientConfig();
    ASSERT_EQ(SV_OK, sv_config_setSvdbKeys(config, keys.clientKey.data(), keys.clientKey.size(),
                                           keys.serverKey.data(), keys.serverKey.size()));
}

// microsocks on 127.0.0.1 at a free port, for one test.
class SdkSocks {
public:
    // closedPort supplies a port that nothing listens on yet, and microsocks is started on it.
    explicit SdkSocks(const std::string& user, const std::string& password) : m_port(svproto::test::closedPort())
    {
        if (::access(SDK_MICROSOCKS, X_OK) != 0)
            return;
        m_child.reset(new tamrix::test::ChildProcess(
            {SDK_MICROSOCKS, "-i", "127.0.0.1", "-p", std::to_string(m_port), "-u", user, "-P", password}));
        // The proxy is ready once a plain TCP connect to its port succeeds. Attempts repeat every
        // 20 ms for at most 20 seconds, and m_ready stays false if none succeeds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            try {
                net::DefaultSocketFactory::instance().open(net::SocketAddress(net::IpAddress::LOCALHOST, m_port),
                                                           net::SocketAddress::ANY, base::Timeout(5.0));
                m_ready = true;
                return;
            } catch (const debug::Exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }

    bool ready() const { return m_ready; }
    std::uint16_t port() const { return m_port; }

private:
    std::uint16_t m_port;
    // The child process lives exactly as long as this object, so the proxy serves only the one
    // test.
    std::unique_ptr<tamrix::test::ChildProcess> m_child;
    bool m_ready = false;
};

class SdkEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test in this fixture is skipped when the test keys could not be prepared, including
        // tests that never use them.
        if (!TestKeys::instance().ok())
            GTEST_SKIP() << TestKeys::instance().failure();
    }

    base::test::TempDir dir{"tamrix-sdk-engine"};
};

} // namespace

TEST_F(SdkEngineTest, ServerSeesProductAndIdentity)
{
    FakeSvdbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    SvConfig_s* config = usableConfig(dir.path(), server.port());
    setTestKeys(config);
    sv_config_setSvdbClientIdentity(config, "installation-7");
    // The code starts at -1, so SV_OK afterwards shows that creation wrote it.
    SvErrorCode code = -1;
    SvEngine_s* engine = sv_engine_create(config, &code, nullptr, 0);
    sv_config_destroy(config);
    ASSERT_NE(nullptr, engine);
    EXPECT_EQ(SV_OK, code);
    // The CONNECT line is awaited right after creation, with no scan or update from the test.
    ASSERT_TRUE(server.waitFor("CONNECT", 1));
    const std::string line = server.lines("CONNECT").front();
    EXPECT_NE(std::string::npos, line.find("product=" + hexText("Test Host@SDK:4.0.0"))) << line;
    EXPECT_NE(std::string::npos, line.find("identity=" + hexText("installation-7"))) << line;
    sv_engine_destroy(engine);
}

TEST_F(SdkEngineTest, WithoutKeysCreationWarnsOnce)
{
    // Nothing listens on a closed port, and creation still succeeds.
    SvConfig_s* config = usableConfig(dir.path(), svproto::test::closedPort());
    HostLog log;
    log.install(config);
    SvEngine_s* engine = sv_engine_create(config, nullptr, nullptr, 0);
    sv_config_destroy(config);
    ASSERT_NE(nullptr, engine);
    int warnings = 0;
    for (const sdk_test::LoggedLine& line : log.lines()) {
        // The warning must appear exactly once, at WARNING level, with the context install gave
        // the log callback.
        if (line.text == "There are no Svdb keys configured") {
            ++warnings;
            EXPECT_EQ(SV_LOG_WARNING, line.level);
            EXPECT_EQ(&log, line.context);
        }
    }
    EXPECT_EQ(1, warnings);
    sv_engine_destroy(engine);
}

TEST_F(SdkEngineTest, KeysThatDoNotDecodeAreRefused)
{
    SvConfig_s* config = sv_config_create();
    // These keys do not decode, so the setter refuses them and leaves a non-empty error text.
    EXPECT_EQ(SV_ERROR_INVALID_ARGUMENT, sv_config_setSvdbKeys(config, "abc", 3, "def", 3));
    EXPECT_STRNE("", sv_config_getErrorString(config));
    sv_config_destroy(config);
}

TEST_F(SdkEngineTest, ThroughSocksProxy)
{
    FakeSvdbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    SdkSocks socks("host", "right");
    if (!socks.ready())
        GTEST_SKIP() << "microsocks is not available";
    // The wrong password runs first. Its engine must not reach the server, so the single CONNECT
    // counted at the end belongs to the right one.
    for (const char* password : {"wrong", "right"}) {
        SvConfig_s* config = usableConfig(dir.path(), server.port());
        setTestKeys(config);
        sv_config_setSocksProxy(config, "127.0.0.1", socks.port());
        sv_config_setSocksProxyCredentials(config, "host", password);
        HostLog log;
        log.install(config);
        SvEngine_s* engine = sv_engine_create(config, nullptr, nullptr, 0);
        sv_config_destroy(config);
        ASSERT_NE(nullptr, engine);
        bool updateFailed = false;
        for (const sdk_test::LoggedLine& line : log.lines())
            updateFailed = updateFailed || line.text.find("Dynamic data update failed") == 0;
        EXPECT_EQ(std::string(password) == "wrong", updateFailed) << password;
        SvRequest_s* request = sv_request_create(engine);
        const std::string mail = "Subject: socks\r\n\r\nbody\r\n";
        const SvErrorCode scanned = sv_request_scanBuffer(request, mail.data(), mail.size());
        if (std::string(password) == "right")
            EXPECT_EQ(SV_OK, scanned) << sv_request_getErrorString(request);
        else
            EXPECT_EQ(SV_ERROR_GENERIC, scanned);
        sv_request_destroy(request);
        sv_engine_destroy(engine);
    }
    // Only the engine with the right password got through, and its scan
    // reported the mail.
    EXPECT_EQ(1u, server.lines("CONNECT").size());
    EXPECT_FALSE(server.lines("REQUEST 1 2 ").empty());
}

// Sixteen host threads share one engine, each with its own request, while
// the server refuses every update: run it under ThreadSanitizer
// (-DTAMRIX_TSAN=ON) to see the races.
TEST_F(SdkEngineTest, SixteenThreadsScanWhileUpdatesFail)
{
    // The server answers every update with status 1 and this message.
    FakeSvdbServer server({"--update-status", "1", "--update-message", "no update today"});
    if (!server.started())
        GTEST_SKIP() << server.failure();
    SvConfig_s* config = usableConfig(dir.path(), server.port());
    setTestKeys(config);
    HostLog log;
    log.install(config);
    SvEngine_s* engine = sv_engine_create(config, nullptr, nullptr, 0);
    sv_config_destroy(config);
    ASSERT_NE(nullptr, engine);
    const std::string mail = "Subject: threads\r\n\r\nbody\r\n";
    std::vector<std::thread> threads;
    // Each thread writes only the slots at its own index, so the vectors need no locking. The -1
    // marks an update that never ran.
    std::vector<SvErrorCode> updates(16, -1);
    std::vector<std::string> failures(16);
    std::vector<int> completed(16, 0);
    for (std::size_t i = 0; i < updates.size(); ++i) {
        // Every thread captures i by value and everything else by reference.
        threads.emplace_back([&, i] {
            SvRequest_s* request = sv_request_create(engine);
            // If request creation fails, the loop never runs and completed stays 0, which the
            // final check reports.
            for (int round = 0; round < 4 && request != nullptr; ++round) {
                updates[i] = sv_engine_update(engine);
                const SvErrorCode code = sv_request_scanBuffer(request, mail.data(), mail.size());
                // A scan counts as completed only if it returns SV_OK and gives a non-empty unique
                // ID.
                if (code == SV_OK && *sv_request_getUniqueID(request) != '\0')
                    ++completed[i];
                else if (code != SV_OK && code != sv_request_getError(request))
                    failures[i] = "request error state lost";
                else if (code != SV_OK)
                    failures[i] = sv_request_getErrorString(request);
                // The request must record the full size of the mail each time.
                if (request->scanRequest.mailSize != mail.size())
                    failures[i] = "mail size " + std::to_string(request->scanRequest.mailSize);
                // Clearing the request lets the same one be reused for the next round.
                sv_request_clear(request);
            }
            sv_request_destroy(request);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < updates.size(); ++i) {
        // Either result from an update is accepted.
        EXPECT_TRUE(updates[i] == SV_OK || updates[i] == SV_ERROR_GENERIC) << updates[i];
        EXPECT_EQ("", failures[i]) << i;
        // The server refuses updates, not reports: every scan completes.
        EXPECT_EQ(4, completed[i]) << i;
    }
    const SvErrorCode code = sv_engine_getError(engine);
    // The engine may end with no error, or with SV_ERROR_GENERIC, but only if its error text is
    // not empty.
    EXPECT_TRUE(code == SV_OK || (code == SV_ERROR_GENERIC && *sv_engine_getErrorString(engine) != '\0'));
    sv_engine_destroy(engine);
}
