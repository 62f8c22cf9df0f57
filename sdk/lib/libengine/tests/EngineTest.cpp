// The engine's construction: the tests of its working directory, in order,
// run as an unprivileged user (a child process when the tests run as root),
// leaving no test file behind; a database that is down at the start; and
// the upkeep calls.
#include "EngineTestSupport.h"

#include "libengine/DynamicData.h"
#include "libengine/Engine.h"
#include "libengine/InvalidConfiguration.h"
#include "libengine/MemoryDatabaseClient.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libqrl/RuleSet.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::engine;

namespace {

// The constructor's failure for the directory, or "ok".
std::string constructionOutcome(const std::string& directory)
{
    MemoryDatabaseClient client;
    engine_test::RecordingSink sink;
    EngineConfig config;
    config.workDirectory = io::Path(directory);
    try {
        Engine engine(client, config, engine_test::engineLog(sink));
    } catch (const InvalidConfiguration& e) {
        return e.message();
    }
    return "ok";
}

struct DirectoryCase {
    std::string directory;
    mode_t umask;
};

// The outcome of each case, run as the user nobody when the tests run as
// root (root would pass every permission test).
std::vector<std::string> outcomesAsUser(const std::vector<DirectoryCase>& cases)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {"no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(1);
        std::string report;
        for (const DirectoryCase& c : cases) {
            ::umask(c.umask);
            report += constructionOutcome(c.directory) + "\n";
        }
        const ssize_t written = ::write(pipeFds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = -1;
    ::waitpid(pid, &status, 0);
    std::vector<std::string> outcomes;
    std::size_t start = 0;
    for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
        outcomes.push_back(report.substr(start, end - start));
    return outcomes;
}

// Sets or clears the append-only attribute of a directory: entries can be
// made in it but not removed. False where the file system or the user
// cannot.
bool setAppendOnly(const std::string& directory, bool on)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

TEST(EngineTest, WorkingDirectoryTestsInOrder)
{
    base::test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.write("file", "");
    const std::vector<std::pair<std::string, mode_t>> directories = {
        {"unlistable", 0333}, {"readonly", 0555}, {"open", 0777}, {"appendonly", 0777}, {"usable", 0777}};
    for (const auto& d : directories) {
        ::mkdir(dir.path(d.first).c_str(), 0700);
        ::chmod(dir.path(d.first).c_str(), d.second);
    }
    std::vector<DirectoryCase> cases = {
        {dir.path("missing"), 022},
        {dir.path("file"), 022},
        {dir.path("unlistable"), 022},
        {dir.path("readonly"), 022},
        // Files created without any permission cannot be opened again.
        {dir.path("open"), 0777},
    };
    std::vector<std::string> expected = {
        "Cannot access working directory",
        "The working directory does not exist",
        "Insufficient privileges to read the working directory",
        "Insufficient privileges to create files in the working directory",
        "Insufficient privileges to read files in the working directory",
    };
    // Only root can make a directory append-only, and not on every file
    // system: there the test file cannot be deleted.
    const bool appendOnly = setAppendOnly(dir.path("appendonly"), true);
    if (appendOnly) {
        cases.push_back({dir.path("appendonly"), 022});
        expected.push_back("Insufficient privileges to delete files from working directory");
    }
    cases.push_back({dir.path("usable"), 022});
    expected.push_back("ok");
    EXPECT_EQ(expected, outcomesAsUser(cases));
    if (appendOnly) {
        ASSERT_TRUE(setAppendOnly(dir.path("appendonly"), false));
        EXPECT_EQ(1u, engine_test::filesNamed(dir.path("appendonly"), "sorvaneSdkWriteTest-").size());
    }
    for (const auto& d : directories) {
        if (d.first != "appendonly") {
            EXPECT_TRUE(engine_test::filesNamed(dir.path(d.first), "sorvaneSdkWriteTest-").empty()) << d.first;
        }
    }
}

TEST(EngineTest, DatabaseDownAtTheStartLogsOnceAndWorks)
{
    svproto::test::FakeSvdbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    const std::uint16_t port = server.port();
    server.stop();

    base::test::TempDir dir;
    EngineConfig config;
    config.workDirectory = io::Path(dir.path());
    static_cast<svproto::SvdbClientConfig&>(config.svdbPoolConfig) =
        svproto::test::TestKeys::instance().clientConfig();
    config.svdbPoolConfig.servers[1].push_back(net::HostPort("127.0.0.1", port));
    engine_test::RecordingSink sink;
    Engine engine(&net::DefaultSocketFactory::instance(), &net::DefaultResolver::instance(), config,
                  engine_test::engineLog(sink));
    const std::vector<std::string> lines = sink.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("Dynamic data update failed: ")) << lines[0];
    EXPECT_TRUE(engine.dynamicData().data().rules->empty());
    EXPECT_EQ(dir.path(), engine.getConfig().workDirectory.toString());
    engine.flushResources();
}

TEST(EngineTest, UpkeepReachesTheHolderAndTheDatabaseClient)
{
    base::test::TempDir dir;
    MemoryDatabaseClient client;
    client.setUpdateAnswer(engine_test::fullAnswer(4, 2, 0));
    EngineConfig config;
    config.workDirectory = io::Path(dir.path());
    engine_test::RecordingSink sink;
    Engine engine(client, config, engine_test::engineLog(sink));
    EXPECT_EQ(1u, client.updateRequests().size());
    EXPECT_EQ(2u, engine.dynamicData().data().rules->size());
    EXPECT_FALSE(engine.update(false));
    EXPECT_EQ(1u, client.updateRequests().size());
    EXPECT_FALSE(engine.update(true));
    EXPECT_EQ(2u, client.updateRequests().size());
    engine.flushResources();
    EXPECT_EQ(1u, client.flushes());
}
