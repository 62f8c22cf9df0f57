// The engine's use-proxy mode against the fake classification-database
// server: where the engine's sessions go, what the proxy child relays and
// what it refuses, how it treats a client that stalls or is no engine of
// ours, and what destroying the engine leaves behind in either process.
#include "SdkTestSupport.h"

#include "libbase/Task.h"
#include "libbase/posix/Process.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libbase/tests/support/PythonPeer.h"
#include "libengine/Engine.h"
#include "libsvproto/NocRequest.h"
#include "libsvproto/NocResponse.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/SvdbClientPool.h"
#include "libsvproto/SvdbException.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <signal.h>
#include <thread>
#include <unistd.h>

using namespace tamrix;
using tamrix::sdk_test::usableConfig;
using tamrix::svproto::test::FakeSvdbServer;
using tamrix::svproto::test::TestKeys;

namespace {

// The descriptors of a process and what each one is.
std::set<std::string> openDescriptors(const std::string& pid)
{
    std::set<std::string> result;
    const std::string directory = "/proc/" + pid + "/fd";
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return result;
    const int own = pid == "self" ? ::dirfd(dir) : -1;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' || std::to_string(own) == entry->d_name)
            continue;
        char target[256] = {};
        const ssize_t n = ::readlink((directory + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        result.insert(std::string(entry->d_name) + " " + std::string(target, n > 0 ? n : 0));
    }
    ::closedir(dir);
    return result;
}

class UseProxyTest : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!TestKeys::instance().ok())
            GTEST_SKIP() << TestKeys::instance().failure();
    }

    void TearDown() override { sv_engine_destroy(engine); }

    // An engine in the use-proxy mode over that server.
    void createEngine(const FakeSvdbServer& server, std::uint32_t dataTimeout = 5)
    {
        SvConfig_s* config = usableConfig(dir.path(), server.port());
        const svproto::SvdbClientConfig keys = TestKeys::instance().clientConfig();
        sv_config_setSvdbKeys(config, keys.clientKey.data(), keys.clientKey.size(), keys.serverKey.data(),
                              keys.serverKey.size());
        sv_config_setSvdbClientIdentity(config, "installation-9");
        sv_config_setSvdbDataTimeout(config, dataTimeout);
        sv_config_setUseProxy(config, 1);
        sv_config_setEnableGtube(config, 1);
        SvErrorCode code = -1;
        char text[256] = {};
        engine = sv_engine_create(config, &code, text, sizeof text);
        sv_config_destroy(config);
        ASSERT_NE(nullptr, engine) << text;
    }

    const svproto::SvdbClientPoolConfig& enginePool() const
    {
        return engine->engine->getConfig().svdbPoolConfig;
    }

    // A pool as the engine's own: its settings, its socket factory.
    std::unique_ptr<svproto::SvdbClientPool> engineLikePool() const
    {
        return std::unique_ptr<svproto::SvdbClientPool>(
            new svproto::SvdbClientPool(*engine->socketFactory, *engine->resolver, enginePool()));
    }

    std::uint16_t proxyPort() const { return enginePool().servers.begin()->second.front().port(); }

    std::string proxyClient(const std::string& scenario, const std::string& token)
    {
        const test::CommandResult result = test::runCommand(
            {test::PythonPeer::PYTHON, test::PythonPeer::besideSource(__FILE__, "proxy_client.py"),
             std::to_string(proxyPort()), token, scenario},
            std::string(), 40.0);
        EXPECT_EQ(0, result.status) << result.output;
        std::string output = result.output;
        while (!output.empty() && output.back() == '\n')
            output.pop_back();
        return output;
    }

    base::test::TempDir dir{"tamrix-sdk-proxy"};
    SvEngine_s* engine = nullptr;
    const FakeSvdbServer* server = nullptr;
};

// Requests of that type the server saw, on any connection.
std::size_t requests(const FakeSvdbServer& server, int type)
{
    std::size_t count = 0;
    for (const std::string& line : server.lines("REQUEST ")) {
        const std::size_t at = line.find(' ', 8);
        if (at != std::string::npos && line.compare(at + 1, std::to_string(type).size() + 1,
                                                     std::to_string(type) + " ") == 0)
            ++count;
    }
    return count;
}

// A scan of the GTUBE mail by that engine: "spam", or what went wrong.
std::string scanGtube(SvEngine_s* engine)
{
    SvRequest_s* request = sv_request_create(engine);
    if (request == nullptr)
        return "no request";
    std::string outcome = "spam";
    if (sv_request_scanBuffer(request, sdk_test::GTUBE_MAIL.data(), sdk_test::GTUBE_MAIL.size()) != SV_OK)
        outcome = sv_request_getErrorString(request);
    else if (sv_request_getMajorType(request) != SV_MAJOR_SPAM)
        outcome = "major type " + std::to_string(sv_request_getMajorType(request));
    sv_request_destroy(request);
    return outcome;
}

std::string noc(svproto::SvdbClientPool& pool)
{
    svproto::NocRequest request;
    request.requestId = "mail-1";
    svproto::NocResponse response;
    try {
        pool.nocReport(request, response);
    } catch (const debug::Exception& e) {
        return e.message();
    }
    return "ok";
}

} // namespace

TEST_F(UseProxyTest, EngineTalksToTheChildWhichTalksToTheServers)
{
    FakeSvdbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    createEngine(server);
    // The host still sees its servers; the engine sees only the proxy.
    SvSvdb_s* const* servers = sv_config_getSvdbs(sv_engine_getConfig(engine));
    ASSERT_NE(nullptr, servers[0]);
    EXPECT_EQ(server.port(), servers[0]->port);
    EXPECT_EQ(nullptr, servers[1]);
    ASSERT_EQ(1u, enginePool().servers.size());
    EXPECT_EQ(0u, enginePool().servers.begin()->first);
    ASSERT_EQ(1u, enginePool().servers.begin()->second.size());
    EXPECT_EQ("127.0.0.1", enginePool().servers.begin()->second.front().host());
    EXPECT_NE(server.port(), proxyPort());
    EXPECT_EQ(32u, enginePool().connectText.size());

    // The first update at creation went through the child's pool.
    ASSERT_TRUE(server.waitFor("REQUEST", 1));
    EXPECT_EQ(1u, requests(server, 18));
    std::unique_ptr<svproto::SvdbClientPool> pool = engineLikePool();
    EXPECT_EQ("ok", noc(*pool));
    svproto::ReportRequest report;
    svproto::ReportResponse response;
    pool->report(report, response);
    EXPECT_EQ(SV_OK, sv_engine_update(engine));
    EXPECT_EQ("spam", scanGtube(engine));
    ASSERT_TRUE(server.waitFor("REQUEST", 5));
    // The scan's classification report and its statistics report, after
    // the noc and the report above.
    EXPECT_EQ(2u, requests(server, 6));
    EXPECT_EQ(2u, requests(server, 2));
    // The child's sessions carry the installation's identity, not the token.
    for (const std::string& line : server.lines("CONNECT")) {
        EXPECT_NE(std::string::npos, line.find("identity=" + std::string("696e7374616c6c6174696f6e2d39")))
            << line;
        EXPECT_EQ(std::string::npos, line.find("text=")) << line;
    }
}

TEST_F(UseProxyTest, ProxyAnswersOnlyWhatItShould)
{
    FakeSvdbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    createEngine(server, 2);
    const std::string token = enginePool().connectText;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ping", "ANSWER 3 0"},
        {"silence", "ANSWER 3 0"},
        {"link", "CLOSED"},
        {"connect", "CLOSED"},
        {"stranger", "CLOSED"},
        // Stopped after its type word: closed at the socket's time-out,
        // not waited for in one-second passes for ever.
        {"stall", "CLOSED"},
        {"midclose", "OPEN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, proxyClient(c.first, token)) << c.first;
    // The stranger's session never reached the servers, and the proxy
    // still serves after all of that.
    EXPECT_EQ(2u, requests(server, 3));
    EXPECT_EQ("ANSWER 3 0", proxyClient("ping", token));
}

TEST_F(UseProxyTest, ErrorStatusReachesTheEngineAsWithoutTheProxy)
{
    FakeSvdbServer server({"--report-status", "3"});
    if (!server.started())
        GTEST_SKIP() << server.failure();
    createEngine(server);
    svproto::SvdbClientPoolConfig direct = enginePool();
    direct.servers.clear();
    direct.servers[0].push_back(net::HostPort("127.0.0.1", server.port()));
    direct.connectText.clear();
    std::vector<std::string> failures;
    std::unique_ptr<svproto::SvdbClientPool> proxied = engineLikePool();
    svproto::SvdbClientPool straight(*engine->socketFactory, *engine->resolver, direct);
    for (svproto::SvdbClientPool* pool : {proxied.get(), &straight}) {
        svproto::ReportRequest request;
        svproto::ReportResponse response;
        const auto start = std::chrono::steady_clock::now();
        try {
            pool->report(request, response);
            failures.push_back("no failure");
        } catch (const svproto::SvdbException& e) {
            failures.push_back(e.message());
        }
        // Not after the engine's data time-out: the answer came at once.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    }
    ASSERT_EQ(2u, failures.size());
    EXPECT_NE("no failure", failures[0]);
    EXPECT_EQ(failures[1], failures[0]);
}

TEST_F(UseProxyTest, DescriptorsAndTheChildsEnd)
{
    FakeSvdbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    int pipe[2];
    ASSERT_EQ(0, ::pipe(pipe));
    const std::set<std::string> before = openDescriptors("self");
    createEngine(server);
    const std::string child = std::to_string(engine->proxyChild->pid());
    // The child serves: the first update came through it.
    ASSERT_TRUE(server.waitFor("REQUEST", 1));
    for (const std::string& entry : openDescriptors(child)) {
        const std::string fd = entry.substr(0, entry.find(' '));
        const std::string target = entry.substr(entry.find(' ') + 1);
        EXPECT_TRUE(fd == "0" || fd == "1" || fd == "2" || target.compare(0, 7, "socket:") == 0) << entry;
    }
    sv_engine_destroy(engine);
    engine = nullptr;
    EXPECT_EQ(before, openDescriptors("self"));
    // Killed and reaped: no such process is left, not even a zombie.
    EXPECT_EQ(-1, ::kill(std::stoi(child), 0));
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST_F(UseProxyTest, ForkedWorkerSharesTheProxyAndLeavesItRunning)
{
    FakeSvdbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    createEngine(server);
    struct Worker : base::Task {
        explicit Worker(UseProxyTest& test) : test(test) {}
        void run() override
        {
            const std::string scanned = scanGtube(test.engine);
            std::unique_ptr<svproto::SvdbClientPool> pool = test.engineLikePool();
            const std::string outcome = noc(*pool);
            pool.reset();
            sv_engine_destroy(test.engine);
            if (scanned != "spam")
                throw debug::Exception("scan: " + scanned, __FILE__, __LINE__);
            if (outcome != "ok")
                throw debug::Exception(outcome, __FILE__, __LINE__);
        }
        UseProxyTest& test;
    } worker(*this);
    base::SharedPtr<base::Process> process = base::Process::create(worker);
    EXPECT_NO_THROW(process.reset());
    EXPECT_TRUE(engine->proxyChild->isAlive());
    // The worker's scan went through this process's proxy; so does one
    // here, after the worker destroyed its copy of the engine.
    EXPECT_EQ(1u, requests(server, 2));
    EXPECT_EQ("spam", scanGtube(engine));
    std::unique_ptr<svproto::SvdbClientPool> pool = engineLikePool();
    EXPECT_EQ("ok", noc(*pool));
    EXPECT_EQ(2u, requests(server, 2));
    // Each scan's statistics report and each noc.
    EXPECT_EQ(4u, requests(server, 6));
}

TEST_F(UseProxyTest, ChildEndsWithACreatorThatNeverDestroyedTheEngine)
{
    FakeSvdbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    int channel[2];
    ASSERT_EQ(0, ::pipe(channel));
    struct Creator : base::Task {
        Creator(UseProxyTest& test, int out) : test(test), out(out) {}
        void run() override
        {
            test.createEngine(*test.server);
            const std::uint32_t pid = test.engine->proxyChild->pid();
            if (::write(out, &pid, sizeof pid) != sizeof pid)
                throw debug::Exception("write", __FILE__, __LINE__);
            // Ends here, the engine still standing.
        }
        UseProxyTest& test;
        int out;
    } creator(*this, channel[1]);
    this->server = &server;
    base::SharedPtr<base::Process> process = base::Process::create(creator);
    process.reset();
    std::uint32_t child = 0;
    ASSERT_EQ(static_cast<ssize_t>(sizeof child), ::read(channel[0], &child, sizeof child));
    ::close(channel[0]);
    ::close(channel[1]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool gone = false;
    while (!gone && std::chrono::steady_clock::now() < end) {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string pid, name, state;
        gone = !(stat >> pid >> name >> state) || state == "Z";
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << child;
}
