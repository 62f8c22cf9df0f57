// Downloaded data reaching the engine the two ways it can: as update
// answers of the fake classification-database server (read by it from a
// file at each request), and as a cache file written by an independent
// Python implementation of its format. Each side reads what the other
// wrote; two processes sharing a working directory fetch once.
#include "EngineScanSupport.h"

#include "libengine/DynamicData.h"
#include "libengine/Engine.h"
#include "libengine/MemoryDatabaseClient.h"
#include "libengine/PoolDatabaseClient.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsvproto/SvdbException.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::engine;
using engine_test::fullAnswer;
using engine_test::poolSettings;
using engine_test::serialized;

namespace {

// The default cache key in hex, given to the Python tool so that both implementations read and
// write the cache file with the same key.
const std::string KEY_HEX = engine_test::hexOf(EngineConfig().cacheKey);

// Counts the server's logged request lines that carry the same number the answer files are
// registered under with --answer, so only update fetches are counted and other requests are left
// out.
std::size_t updateRequests(const svproto::test::FakeSvdbServer& server)
{
    std::size_t count = 0;
    for (const std::string& line : server.lines("REQUEST "))
        if (line.find(" 18 raw=") != std::string::npos)
            ++count;
    return count;
}

std::string nowText()
{
    // The current time in whole seconds as text, used as the stamp of the Python-written cache
    // file; with that stamp the engine is expected to take the file instead of fetching.
    return std::to_string(static_cast<std::uint32_t>(base::Timestamp::now().seconds()));
}

} // namespace

TEST(DownloadPeersTest, PythonWrittenCacheIsUsedWithoutFetching)
{
    base::test::TempDir dir;
    // After the key, path and stamp come the rules, variables and link-pattern revisions, in the
    // order the read command prints them, then the variables themselves; only the variables are at
    // a nonzero revision, 3.
    const test::CommandResult written = engine_test::cacheFileTool(
        {"write", KEY_HEX, dir.path("dyndata.dat"), nowText(), "0", "3", "0", "DYNAMIC_UPDATE_INTERVAL=600"});
    // The tool exits with this status when its crypto module is absent, and the test is then
    // skipped rather than failed.
    if (written.status == test::PythonPeer::MISSING_MODULE_STATUS)
        GTEST_SKIP() << "pycryptodome is missing";
    ASSERT_EQ(0, written.status) << written.output;

    MemoryDatabaseClient client;
    engine_test::RecordingSink sink;
    EngineConfig config;
    config.workDirectory = io::Path(dir.path());
    Engine engine(client, config, engine_test::engineLog(sink));
    // No fetch at construction: the file written by the other implementation was accepted as it
    // stood.
    EXPECT_TRUE(client.updateRequests().empty());
    EXPECT_EQ(3u, engine.dynamicData().data().variables->revision());
    // The interval comes from DYNAMIC_UPDATE_INTERVAL=600 among the variables in the file.
    EXPECT_EQ(600.0, engine.dynamicData().interval().seconds());
    // An empty log shows that the file was taken in without any error line.
    EXPECT_TRUE(sink.lines().empty());
}

TEST(DownloadPeersTest, PythonReadsTheEnginesCache)
{
    base::test::TempDir dir;
    MemoryDatabaseClient client;
    client.setUpdateAnswer(fullAnswer(4, 2, 0, -1));
    Updater updater(io::Path(dir.path("dyndata.dat")), client, EngineConfig().cacheKey);
    // A zero timeout and a fixed stamp of 1234.5 seconds; the Python side prints the stamp as
    // 1234, in whole seconds.
    updater.update(base::Timeout(0), base::Timestamp(1234.5));
    const test::CommandResult read = engine_test::cacheFileTool({"read", KEY_HEX, dir.path("dyndata.dat")});
    if (read.status == test::PythonPeer::MISSING_MODULE_STATUS)
        GTEST_SKIP() << "pycryptodome is missing";
    // The interval -1 given to fullAnswer comes back as 4294967295, which is -1 read as an
    // unsigned 32-bit value.
    EXPECT_EQ("1234 4 2 0 [DYNAMIC_UPDATE_INTERVAL=4294967295 SOMETHING_NEW=1] rules=2 patterns=0 rest=0\n",
              read.output);
}

TEST(DownloadPeersTest, UpdateAnswersOfTheServer)
{
    base::test::TempDir dir;
    // The server reads this file at each request, so rewriting it below changes the next answer
    // without restarting the server.
    const std::string answerFile = dir.write("answer-18", serialized(fullAnswer(4, 2, 7)));
    svproto::test::FakeSvdbServer server({"--encryption", "1", "--answer", "18=" + answerFile});
    if (!server.started())
        GTEST_SKIP() << server.failure();
    PoolDatabaseClient client(net::DefaultSocketFactory::instance(), net::DefaultResolver::instance(),
                              poolSettings(server.port()));
    Updater updater(io::Path(dir.path("dyndata.dat")), client, EngineConfig().cacheKey);
    // The update goes through the socket-based pool client, and the answer's two rules, variables
    // revision 2 and pattern revision 7 all reach the stores.
    EXPECT_TRUE(updater.update(base::Timeout(300)));
    EXPECT_EQ(2u, updater.rules().size());
    EXPECT_EQ(2u, updater.variables().revision());
    EXPECT_EQ(7u, updater.patterns().revision());
    EXPECT_EQ(1u, updateRequests(server));

    // A refused update passes on, and the stores keep what they had.
    svproto::UpdateResponse refused = fullAnswer(9, 9, 9);
    // The revisions are all higher than before, but the status marks the answer as refused.
    refused.status = svproto::STATUS_SYNTAX_ERROR;
    dir.write("answer-18", serialized(refused));
    EXPECT_THROW(updater.update(base::Timeout(0)), svproto::SvdbException);
    // The rules stay at revision 4, although the refused answer carried 9.
    EXPECT_EQ(4u, updater.rules().revision());
    // The refused answer was still fetched, so the request count rises to 2.
    EXPECT_EQ(2u, updateRequests(server));
}

TEST(DownloadPeersTest, TwoProcessesSharingTheDirectoryFetchOnce)
{
    base::test::TempDir dir;
    const std::string answerFile = dir.write("answer-18", serialized(fullAnswer(4, 2, 0)));
    // Each answer is held back 0.3 seconds, so the two children's updates overlap in time.
    svproto::test::FakeSvdbServer server({"--answer", "18=" + answerFile, "--delay", "0.3"});
    if (!server.started())
        GTEST_SKIP() << server.failure();
    // Built before forking, so both children start from the same settings.
    const svproto::SvdbClientPoolConfig settings = poolSettings(server.port());
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        // Each child builds its own client and updater over the shared cache file.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The status stays 1 if anything throws, becomes 2 for a wrong rules revision, and 0
            // means success.
            int status = 1;
            try {
                PoolDatabaseClient client(net::DefaultSocketFactory::instance(), net::DefaultResolver::instance(),
                                          settings);
                Updater updater(io::Path(dir.path("dyndata.dat")), client, EngineConfig().cacheKey);
                updater.update(base::Timeout(300));
                status = updater.rules().revision() == 4 ? 0 : 2;
            } catch (...) {
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = -1;
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Both children ended with revision 4, yet the server saw a single fetch, so one child's data
    // came from the cache file.
    EXPECT_EQ(1u, updateRequests(server));
}
