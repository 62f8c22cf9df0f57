// What the daemon holds of the machine: its connection limit, derived
// from its open-file limit when none is configured, holds against a client
// that opens more connections than the daemon may open files, every client
// over it hears 421 at once, and mail still passes meanwhile; the memory
// of a burst of connections goes back once they have closed; and a spool
// file left by a killed daemon is removed by the next start, while one
// that a session writes across a reload, or while a second instance on the
// same working directory refuses to start, stays.
#include "E2eSupport.h"

#include "smtpin/SmtpInConfig.h"
#include "smtpin/SmtpInModule.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace e2e {
namespace {

// Above the shipped configuration's mail buffer: the mail moves to a
// spool file while it arrives.
constexpr std::size_t SPOOLED_MAIL_BYTES = 3 * 1024 * 1024;
// How far the daemon may stay above its size before a burst: its spare
// fiber stacks and what the allocator keeps at hand take a few MB, while
// the burst's connections take over 100 MB, and what was left of them
// when the heap was released too early took 20 to 90 MB.
constexpr std::uint64_t MEMORY_SLACK_KB = 16 * 1024;

// Raises this process's own soft limit towards the count; whether it has
// that many now.
bool openFilesAtLeast(rlim_t count)
{
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur < count) {
        limit.rlim_cur = std::min(count, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= count;
}

std::uint64_t residentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::stoull(line.substr(6));
    return 0;
}

std::size_t openDescriptors(pid_t pid)
{
    return directoryEntries("/proc/" + std::to_string(pid) + "/fd").size();
}

bool waitUntil(const std::function<bool()>& condition, double seconds)
{
    return test::PythonPeer::waitUntil(condition, seconds);
}

// Lines of 76 characters, CR LF after each, about the size given.
std::string mailBody(std::size_t bytes)
{
    const std::string line = std::string(76, 'x') + "\r\n";
    std::string body;
    body.reserve(bytes + line.size());
    while (body.size() < bytes)
        body += line;
    return body;
}

// The spool files in the directory: the daemon's prefix and 8 letters or
// digits.
std::vector<std::string> spoolFiles(const std::string& directory)
{
    const std::string prefix = smtpin::SmtpInConfig::SPOOL_FILE_PREFIX;
    std::vector<std::string> found;
    for (const std::string& name : directoryEntries(directory))
        if (name.size() == prefix.size() + 8 && name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(name);
    return found;
}

// From EHLO to the reply to DATA, one command at a time.
bool openTransaction(RawClient& client)
{
    for (const auto& step : std::vector<std::pair<std::string, int>>{{"EHLO client.test\r\n", 250},
                                                                     {"MAIL FROM:<alice@sender.test>\r\n", 250},
                                                                     {"RCPT TO:<bob@example.test>\r\n", 250},
                                                                     {"DATA\r\n", 354}}) {
        client.send(step.first);
        if (client.code() != step.second)
            return false;
    }
    return true;
}

// A session left in its data: greeted, the envelope taken, the body sent
// without its end.
bool startData(RawClient& client, const std::string& body)
{
    if (client.code() != 220 || !openTransaction(client))
        return false;
    client.send("Subject: spooled\r\n\r\n" + body);
    return true;
}

TEST(ResourceTest, ClientsOverTheDerivedLimitHear421AndMailStillPasses)
{
    constexpr unsigned long DAEMON_FILES = 512;
    // More than the daemon may open files at all.
    constexpr std::size_t CLIENTS = 600;
    if (!openFilesAtLeast(CLIENTS + 200))
        GTEST_SKIP() << "too few descriptors for the clients";
    Sink sink;
    if (!sink.started())
        GTEST_SKIP() << sink.failure();
    const Ports ports = freePortsRelayingTo(sink.port());
    Daemon daemon(shippedConfigWith(ports), ports.smtp);
    daemon.limitOpenFiles(DAEMON_FILES);
    ASSERT_TRUE(daemon.start()) << daemon.failure();
    const std::uint32_t limit = smtpin::SmtpInModule::derivedConnectionLimit(DAEMON_FILES);
    EXPECT_NE(std::string::npos, daemon.output().find("SMTP server accepts at most " + std::to_string(limit) +
                                                      " connections, derived from the open-file limit 512"))
        << daemon.output();

    std::vector<std::unique_ptr<RawClient>> clients;
    for (std::size_t i = 0; i < CLIENTS; ++i)
        clients.emplace_back(new RawClient(ports.smtp));
    // One wait for all: a client left in the backlog costs the test its
    // time once, not once per client.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<RawClient*> greeted;
    std::size_t refused = 0, unanswered = 0;
    std::string refusal;
    for (const std::unique_ptr<RawClient>& client : clients) {
        const double left = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
        const std::string reply = client->reply(std::max(left, 0.05));
        if (reply.compare(0, 4, "220 ") == 0) {
            greeted.push_back(client.get());
        } else if (reply.compare(0, 4, "421 ") == 0) {
            ++refused;
            refusal = reply;
        } else {
            ++unanswered;
        }
    }
    EXPECT_EQ(0u, unanswered);
    // The start's probe connection may not have been collected yet.
    EXPECT_LE(greeted.size(), limit);
    EXPECT_GE(greeted.size() + 1, limit);
    EXPECT_EQ(CLIENTS, greeted.size() + refused);
    EXPECT_EQ("421 localhost Too many connections, come back later", refusal);
    ASSERT_FALSE(greeted.empty());

    // At the limit the daemon still has the descriptors a mail needs: its
    // spool file and its relay connection.
    RawClient& sender = *greeted.back();
    ASSERT_TRUE(openTransaction(sender)) << daemon.output();
    sender.send("Subject: at the limit\r\n\r\n" + mailBody(SPOOLED_MAIL_BYTES) + ".\r\n");
    EXPECT_EQ(250, sender.code(60.0)) << daemon.output();
    ASSERT_TRUE(sink.waitForMails(1, 60.0)) << daemon.output();
    EXPECT_GT(sink.mails().front().size(), SPOOLED_MAIL_BYTES);
}

TEST(ResourceTest, MemoryOfABurstOfConnectionsComesBackWhenTheyClose)
{
    constexpr unsigned long DAEMON_FILES = 8192;
    const std::uint32_t burst = smtpin::SmtpInModule::derivedConnectionLimit(DAEMON_FILES);
    if (!openFilesAtLeast(burst + 200))
        GTEST_SKIP() << "too few descriptors for the clients";
    const Ports ports = freePortsRelayingTo(freeLoopbackPort());
    Daemon daemon(shippedConfigWith(ports), ports.smtp);
    daemon.limitOpenFiles(DAEMON_FILES);
    ASSERT_TRUE(daemon.start()) << daemon.failure();
    const pid_t pid = daemon.pid();
    {
        // Its server has run: what it keeps open is open.
        RawClient first(ports.smtp);
        ASSERT_EQ(220, first.code());
    }
    const std::size_t descriptors = openDescriptors(pid);
    const std::uint64_t before = residentKb(pid);
    ASSERT_NE(0u, before);

    std::uint64_t held = 0;
    {
        std::vector<std::unique_ptr<RawClient>> clients;
        for (std::uint32_t i = 0; i < burst; ++i)
            clients.emplace_back(new RawClient(ports.smtp));
        std::size_t talked = 0;
        for (const std::unique_ptr<RawClient>& client : clients) {
            if (client->code() != 220)
                continue;
            client->send("EHLO client.test\r\n");
            talked += client->code() == 250 ? 1 : 0;
        }
        EXPECT_EQ(burst, talked);
        held = residentKb(pid);
    }
    // Otherwise there is nothing to give back.
    ASSERT_GT(held, before + MEMORY_SLACK_KB) << "resident " << held << " kB with " << burst
                                              << " connections, " << before << " kB before";
    // Every session collected, then the memory given back.
    ASSERT_TRUE(waitUntil([&] { return openDescriptors(pid) <= descriptors; }, 60.0))
        << openDescriptors(pid) << " descriptors open, " << descriptors << " before";
    EXPECT_TRUE(waitUntil([&] { return residentKb(pid) <= before + MEMORY_SLACK_KB; }, 10.0))
        << "resident " << residentKb(pid) << " kB after the burst, " << before << " kB before, " << held
        << " kB with " << burst << " connections";
}

TEST(ResourceTest, SpoolFileOfAKilledDaemonIsRemovedByTheNextStart)
{
    Sink sink;
    if (!sink.started())
        GTEST_SKIP() << sink.failure();
    const Ports ports = freePortsRelayingTo(sink.port());
    Daemon daemon(shippedConfigWith(ports), ports.smtp);
    ASSERT_TRUE(daemon.start()) << daemon.failure();
    const std::string spool = daemon.dir().path("var");
    // Not the daemon's: an older spool file without prefix and an operator's.
    daemon.dir().write("var/OjHQLPer", "x");
    daemon.dir().write("var/" + smtpin::SmtpInConfig::SPOOL_FILE_PREFIX + "notes.txt", "x");

    {
        RawClient client(ports.smtp);
        ASSERT_TRUE(startData(client, mailBody(SPOOLED_MAIL_BYTES)));
        ASSERT_TRUE(waitUntil([&] { return !spoolFiles(spool).empty(); }, 30.0)) << daemon.output();
        daemon.killHard();
    }
    EXPECT_EQ(1u, spoolFiles(spool).size());
    ASSERT_TRUE(daemon.start()) << daemon.failure();
    // The port takes connections before the start-up has come to the
    // clean-up: its log line says it is done.
    EXPECT_TRUE(waitUntil(
        [&] { return daemon.output().find("Removed 1 spool files left by an earlier run") != std::string::npos; },
        30.0))
        << daemon.output();
    EXPECT_TRUE(spoolFiles(spool).empty());
    const std::vector<std::string> left = directoryEntries(spool);
    EXPECT_EQ(1, std::count(left.begin(), left.end(), "OjHQLPer"));
    EXPECT_EQ(1, std::count(left.begin(), left.end(), smtpin::SmtpInConfig::SPOOL_FILE_PREFIX + "notes.txt"));
}

// A second sorvane started by mistake on the same working directory, with
// its own ports and pid file or with the first one's, refuses to start
// before it touches anything: the first one's mail in progress keeps its
// spool file and is delivered, its pid file still names it. A check of the
// configuration meanwhile takes no lock and removes nothing.
TEST(ResourceTest, SecondInstanceOnTheSameWorkingDirectoryRefusesAndRemovesNothing)
{
    Sink sink;
    if (!sink.started())
        GTEST_SKIP() << sink.failure();
    const Ports ports = freePortsRelayingTo(sink.port());
    Daemon daemon(shippedConfigWith(ports), ports.smtp);
    ASSERT_TRUE(daemon.start()) << daemon.failure();
    const std::string spool = daemon.dir().path("var");
    const std::string lockFile = spool + "/sorvane.lock";
    const pid_t running = daemon.pid();
    EXPECT_EQ(std::to_string(running) + "\n", readWholeFile(lockFile));

    RawClient client(ports.smtp);
    ASSERT_TRUE(startData(client, mailBody(SPOOLED_MAIL_BYTES)));
    ASSERT_TRUE(waitUntil([&] { return !spoolFiles(spool).empty(); }, 30.0)) << daemon.output();
    const std::vector<std::string> writing = spoolFiles(spool);

    base::test::TempDir other("sorvane-e2e-second");
    other.write("sorvane.conf", shippedConfigWith(freePortsRelayingTo(sink.port())));
    const struct {
        std::string config;
        std::string pidFile;
        std::vector<std::string> extra;
    } starts[] = {
        {other.path("sorvane.conf"), other.path("sorvane.pid"), {"--no-daemonize"}},
        {daemon.dir().path("sorvane.conf"), spool + "/sorvane.pid", {"--no-daemonize"}},
        {daemon.dir().path("sorvane.conf"), spool + "/sorvane.pid", {"--daemonize", "--nanny"}},
    };
    for (const auto& start : starts) {
        std::vector<std::string> argv{TAMRIX_E2E_SORVANE, "--config", start.config, "-w", spool,
                                      "--pidfile", start.pidFile, "--log-file", "INFO:" + other.path("sorvane.log")};
        argv.insert(argv.end(), start.extra.begin(), start.extra.end());
        const test::CommandResult refused = test::runCommand(argv, std::string(), 60.0);
        EXPECT_EQ(1, refused.status) << start.config << " " << start.extra.back();
        EXPECT_EQ("another instance (process " + std::to_string(running) + ") holds the lock file '" + lockFile +
                      "'\n",
                  refused.output);
        EXPECT_EQ(writing, spoolFiles(spool));
        EXPECT_EQ(running, daemon.pid());
    }
    EXPECT_EQ(std::to_string(running) + "\n", readWholeFile(lockFile));

    const test::CommandResult checked =
        test::runCommand({TAMRIX_E2E_SORVANE, "--config", daemon.dir().path("sorvane.conf"), "-w", spool,
                          "--pidfile", spool + "/sorvane.pid", "--test-tls"},
                         std::string(), 60.0);
    EXPECT_EQ(0, checked.status) << checked.output;
    EXPECT_EQ(writing, spoolFiles(spool));
    EXPECT_EQ(running, daemon.pid());

    client.send(".\r\n");
    EXPECT_EQ(250, client.code(60.0)) << daemon.output();
    ASSERT_TRUE(sink.waitForMails(1, 60.0)) << daemon.output();
    EXPECT_GT(sink.mails().front().size(), SPOOLED_MAIL_BYTES);
}

TEST(ResourceTest, SpoolFileOfASessionAcrossAReloadStays)
{
    Sink sink;
    if (!sink.started())
        GTEST_SKIP() << sink.failure();
    const Ports ports = freePortsRelayingTo(sink.port());
    Daemon daemon(shippedConfigWith(ports), ports.smtp);
    ASSERT_TRUE(daemon.start()) << daemon.failure();
    const std::string spool = daemon.dir().path("var");

    RawClient client(ports.smtp);
    ASSERT_TRUE(startData(client, mailBody(SPOOLED_MAIL_BYTES)));
    ASSERT_TRUE(waitUntil([&] { return !spoolFiles(spool).empty(); }, 30.0)) << daemon.output();
    const std::vector<std::string> writing = spoolFiles(spool);
    daemon.signal(SIGHUP);
    // The new generation's server runs.
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string log = daemon.output();
            return log.find("Starting SMTP server", log.find("Sorvane received reconfigure request")) !=
                   std::string::npos;
        },
        30.0))
        << daemon.output();
    EXPECT_EQ(writing, spoolFiles(spool));

    client.send(".\r\n");
    EXPECT_EQ(250, client.code(60.0)) << daemon.output();
    ASSERT_TRUE(sink.waitForMails(1, 60.0)) << daemon.output();
    EXPECT_GT(sink.mails().front().size(), SPOOLED_MAIL_BYTES);
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
