// The module over its fiber server: hand-over of the listening sockets to
// a successor, the two shutdown modes, the error count, TLS contexts across
// generations and many idle connections on the one server thread.
#include "LineClient.h"
#include "ModuleHarness.h"

#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libnet/Netmask.h"
#include "libutil/DaemonConfig.h"
#include "smtpin/ProtocolFactory.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::smtpin::test;
namespace smtpin = tamrix::sorvane::smtpin;

namespace {

using Replies = std::vector<std::string>;

// Counts the entries of /proc/self/task other than "." and "..", one per thread of the process. It
// returns 0 when the directory cannot be opened; a comparison of two such counts then holds
// trivially.
std::size_t threadCount()
{
    std::size_t count = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return 0;
    while (const dirent* entry = ::readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(tasks);
    return count;
}

// A self-signed certificate and key in the directory; false when openssl
// failed.
bool makeServerCertificate(const base::test::TempDir& dir)
{
    // Makes an unencrypted P-256 key (-nodes) and a self-signed certificate for 30 days. openssl's
    // output is discarded, so only its exit status counts.
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 "
                                "-subj /CN=mx.test.example -keyout " +
                                dir.path("key.pem") + " -out " + dir.path("cert.pem") + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

class ModulePeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.localDomains->domains = {"local.example"};
    }

    // This must be called before a harness is built, since ModuleHarness copies the options when
    // it is constructed.
    void useTls(const base::test::TempDir& dir)
    {
        options.settings.protocol.extensions.set(smtp::EXTENSION_STARTTLS);
        options.settings.tls.Certificate = io::Path(dir.path("cert.pem").c_str());
        options.settings.tls.PrivateKey = io::Path(dir.path("key.pem").c_str());
    }

    ModuleHarness::Options options;
};

} // namespace

// A client thread connects to the shared address again and again and counts each greeting or
// refusal. Twenty greetings are awaited before the successor is built and twenty more after it.
// Any refusal seen during the hand-over fails the test.
TEST_F(ModulePeerTest, ASuccessorTakesOverTheSocketsWithoutARefusal)
{
    ModuleHarness first(options);
    std::atomic<bool> running(true);
    std::atomic<int> served(0), refused(0);
    std::thread clients([&] {
        while (running) {
            LineClient client(first.address());
            // Each client is closed by its destructor at the end of the loop body.
            client.greeted() ? ++served : ++refused;
        }
    });
    while (served < 20)
        std::this_thread::yield();
    base::UniquePtr<ModuleHarness> second;
    try {
        // Building the successor may throw. The exception is caught so that running is cleared and
        // the thread is joined below; destroying a joinable std::thread would call std::terminate.
        second.reset(new ModuleHarness(options, &first));
        const int before = served;
        while (served < before + 20)
            std::this_thread::yield();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    running = false;
    clients.join();
    EXPECT_EQ(0, refused);
    // This is asserted only after the join, so the client thread is joined on every path.
    ASSERT_FALSE(second.empty());
    // The successor's constructor already shut down first's listeners. stop here waits for first's
    // thread and marks it stopped, so its destructor does nothing. The second harness must still
    // greet.
    first.stop(server::SHUTDOWN_LISTENERS);
    EXPECT_EQ("220", smtpDialogue(*second, {"QUIT"}).at(0).substr(0, 3));
}

// After SHUTDOWN_LISTENERS, a session already open can still complete a whole mail. SHUTDOWN_ALL
// then ends that session with a 421 reply.
TEST_F(ModulePeerTest, ListenerShutdownLetsASessionFinishAndFullShutdownEndsIt)
{
    ModuleHarness harness(options);
    LineClient client(harness.address());
    ASSERT_TRUE(client.greeted());
    client.send("EHLO c.example");
    EXPECT_EQ("250", client.reply().substr(0, 3));
    harness.module().shutdown(server::SHUTDOWN_LISTENERS);
    for (const char* line : {"MAIL FROM:<a@b.example>", "RCPT TO:<x@local.example>", "DATA"}) {
        client.send(line);
        // DATA is answered with 354, the other commands with 250.
        EXPECT_EQ(std::string(line) == "DATA" ? "354" : "250", client.reply().substr(0, 3)) << line;
    }
    // send appends CR LF, so this writes one body line followed by the terminating dot line.
    client.send("hello\r\n.");
    EXPECT_EQ("250", client.reply().substr(0, 3));
    EXPECT_EQ(1u, harness.arbiter().mails().size());
    harness.module().shutdown(server::SHUTDOWN_ALL);
    EXPECT_EQ("421", client.reply().substr(0, 3));
}

// In the first part, every connection fails to be built, and errors() is read repeatedly and
// summed. A sum of exactly 3 followed by a read of 0 shows that each error is handed to exactly
// one read. In the second part, neither an abandoned DATA nor a broken TLS handshake counts as an
// error.
TEST_F(ModulePeerTest, ErrorsAreHandedOnceAndDroppedClientsAreNoErrors)
{
    base::test::TempDir dir("smtpin-module");
    ASSERT_TRUE(makeServerCertificate(dir));
    {
        // AUTH without the relay: every connection fails to be built.
        ModuleHarness::Options broken = options;
        broken.settings.protocol.extensions.set(smtp::EXTENSION_AUTH);
        ModuleHarness harness(broken);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(LineClient(harness.address()).greeted());
        // The count may lag behind the closed connection for a moment.
        int errors = 0;
        // Polls at most 2000 times, 10 ms apart, about 20 seconds in all.
        for (int polls = 0; errors < 3 && polls < 2000; ++polls) {
            errors += harness.module().errors();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(3, errors);
        EXPECT_EQ(0, harness.module().errors());
    }
    useTls(dir);
    ModuleHarness harness(options);
    {
        // This client leaves in the middle of DATA. The block's end closes it without reading any
        // reply.
        LineClient client(harness.address());
        for (const char* line : {"EHLO c.example", "MAIL FROM:<a@b.example>", "RCPT TO:<x@local.example>",
                                        "DATA", "half a mail"})
            client.send(line);
    }
    {
        LineClient client(harness.address());
        client.send("EHLO c.example");
        EXPECT_EQ("250", client.reply().substr(0, 3));
        client.send("STARTTLS");
        EXPECT_EQ("220", client.reply().substr(0, 3));
        client.send("this is no TLS handshake");
        // Plain text is sent where a TLS handshake is due. Whatever comes back must not be a 250.
        EXPECT_NE("250", client.reply().substr(0, 3));
    }
    // The server still greets afterwards, and the dropped clients are not counted as errors.
    EXPECT_EQ("220", smtpDialogue(harness, {"QUIT"}).at(0).substr(0, 3));
    EXPECT_EQ(0, harness.module().errors());
}

TEST_F(ModulePeerTest, TlsContextsAcrossGenerations)
{
    // Only this test skips when /usr/bin/openssl is absent. The certificate helper used by the
    // other TLS tests runs openssl as well.
    if (!havePeer("/usr/bin/openssl"))
        GTEST_SKIP() << "openssl is not installed";
    base::test::TempDir dir("smtpin-module");
    ASSERT_TRUE(makeServerCertificate(dir));
    useTls(dir);
    options.settings.tls.TlsVerificationException.set(net::Netmask(net::IpAddress("127.0.0.2"), 32), true);
    ModuleHarness first(options);

    // A client certificate is asked of every client outside the exceptions.
    for (const char* source : {"127.0.0.1", "127.0.0.2"}) {
        // s_client binds the given source address with any port, prints the handshake messages
        // (-msg) and sends QUIT after STARTTLS. The ServerHello check proves a handshake took
        // place; a CertificateRequest is expected only for the non-exempt source.
        const std::string output =
            tamrix::test::runCommand({"/usr/bin/openssl", "s_client", "-starttls", "smtp", "-msg", "-bind",
                                      std::string(source) + ":0", "-connect",
                                      "127.0.0.1:" + std::to_string(first.address().port())},
                                     "QUIT\n", HARNESS_WAIT)
                .output;
        ASSERT_NE(std::string::npos, output.find("ServerHello")) << output;
        EXPECT_EQ(std::string(source) == "127.0.0.1", output.find("CertificateRequest") != std::string::npos)
            << source;
    }

    // A daemon that changed root or user cannot read the files again: the
    // successor keeps the first contexts, even with the files gone.
    ModuleHarness::Options moved = options;
    // The certificate now names a file that does not exist. With reloadTls false, the successor
    // must reuse first's contexts; the check compares the pointers.
    moved.settings.tls.Certificate = io::Path(dir.path("gone.pem").c_str());
    moved.reloadTls = false;
    {
        ModuleHarness second(moved, &first);
        EXPECT_EQ(first.module().factory().tls().get(), second.module().factory().tls().get());
        // The replies are the greeting, then EHLO, then STARTTLS, so index 2 is STARTTLS's 220.
        EXPECT_EQ("220", smtpDialogue(second, {"EHLO c.example", "STARTTLS"}).at(2).substr(0, 3));
        moved.reloadTls = true;
        try {
            // With reloadTls true, the missing file is read and construction throws. The message
            // must begin with the prefix (find returns 0).
            ModuleHarness third(moved, &second);
            ADD_FAILURE() << "the missing certificate was not noticed";
        } catch (const std::exception& e) {
            EXPECT_EQ(0, std::string(e.what()).find("SMTP cannot load TLS certificate and key: ")) << e.what();
        }
    }
}

// STARTTLS switched on by a reload that may not read the files again: the
// predecessor has no contexts to lend, so the successor loads its own.
TEST_F(ModulePeerTest, TlsSwitchedOnByAReloadIsLoaded)
{
    base::test::TempDir dir("smtpin-module");
    ASSERT_TRUE(makeServerCertificate(dir));
    ModuleHarness first(options);
    // Without STARTTLS, the first generation has no TLS contexts. The successor must load its own
    // even though reloadTls is false.
    EXPECT_TRUE(first.module().factory().tls().empty());
    useTls(dir);
    ModuleHarness::Options withTls = options;
    withTls.reloadTls = false;
    ModuleHarness second(withTls, &first);
    EXPECT_FALSE(second.module().factory().tls().empty());
    EXPECT_EQ("220", smtpDialogue(second, {"EHLO c.example", "STARTTLS"}).at(2).substr(0, 3));
}

// One dialogue first makes sure the server runs before threads are counted. If the count stays the
// same after 1000 connections, no thread was started per connection. The clients share the process
// with the server, so it holds about 2000 sockets at once.
TEST_F(ModulePeerTest, AThousandIdleConnectionsOnTheOneServerThread)
{
    ModuleHarness harness(options);
    EXPECT_EQ("220", smtpDialogue(harness, {"QUIT"}).at(0).substr(0, 3));
    const std::size_t threads = threadCount();
    std::vector<base::UniquePtr<LineClient>> clients;
    for (int i = 0; i < 1000; ++i) {
        clients.emplace_back(new LineClient(harness.address()));
        // Each client must be greeted. The index is streamed to show where greetings stopped.
        ASSERT_TRUE(clients.back()->greeted()) << i;
    }
    EXPECT_EQ(1000u, harness.module().connections());
    EXPECT_EQ(threads, threadCount());
    // The newest connection is still served.
    clients.back()->send("NOOP");
    EXPECT_EQ("250", clients.back()->reply().substr(0, 3));
}

// maxConnections is 2, so the third client gets a 421 greeting and then finds the connection
// closed. Only two connections stay counted, and the refusal is not an error.
TEST_F(ModulePeerTest, AClientOverTheLimitHears421AndIsClosed)
{
    options.settings.server.maxConnections = 2;
    ModuleHarness harness(options);
    LineClient first(harness.address()), second(harness.address());
    ASSERT_TRUE(first.greeted());
    ASSERT_TRUE(second.greeted());
    LineClient third(harness.address());
    EXPECT_EQ("421 mx.test.example Too many connections, come back later", third.greeting());
    EXPECT_EQ("<closed>", third.reply());
    EXPECT_EQ(2u, harness.module().connections());
    EXPECT_EQ(0, harness.module().errors());
}

// The limit derived from the open-file limit holds when none is configured,
// and the first generation says what it is; a successor says nothing.
TEST_F(ModulePeerTest, WithoutAConfiguredLimitTheOpenFileLimitSetsOne)
{
    rlimit original;
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &original));
    rlimit low = original;
    // Lowers only the soft descriptor limit, to 512. The test skips when the soft limit is already
    // below that.
    low.rlim_cur = 512;
    if (original.rlim_cur < low.rlim_cur)
        GTEST_SKIP() << "fewer than 512 descriptors";
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &low));
    // The expected limit comes from the module's own function. The table below pins it at 192 for
    // 512.
    const std::uint32_t limit = smtpin::SmtpInModule::derivedConnectionLimit(512);
    std::string over;
    bool logged = false, loggedAgain = true, allGreeted = false;
    {
        ModuleHarness harness(options);
        logged = harness.logged().has(
            "SMTP server accepts at most " + std::to_string(limit) + " connections, derived from the open-file limit 512");
        std::vector<base::UniquePtr<LineClient>> clients;
        // Connecting stops at the limit or at the first client that is not greeted. The
        // clients.empty() check keeps back() from being called on an empty vector.
        for (std::uint32_t i = 0; i < limit && (clients.empty() || clients.back()->greeted()); ++i)
            clients.emplace_back(new LineClient(harness.address()));
        allGreeted = clients.size() == limit && clients.back()->greeted();
        // One client beyond the limit must hear the 421 greeting.
        over = LineClient(harness.address()).greeting();
        // Every client is closed before the successor is built, and the successor must not log the
        // limit again.
        clients.clear();
        ModuleHarness successor(options, &harness);
        loggedAgain = successor.logged().has("SMTP server accepts at most");
    }
    // The original limit is restored before the results are checked.
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &original));
    EXPECT_TRUE(logged);
    EXPECT_TRUE(allGreeted);
    EXPECT_EQ("421 mx.test.example Too many connections, come back later", over);
    EXPECT_FALSE(loggedAgain);

    const struct {
        std::uint64_t openFiles;
        std::uint32_t limit;
    } rows[] = {{0, 1}, {3, 1}, {64, 24}, {512, 192}, {1024, 384}, {20000, 9872},
                {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint32_t>::max()}};
    for (const auto& row : rows)
        EXPECT_EQ(row.limit, smtpin::SmtpInModule::derivedConnectionLimit(row.openFiles)) << row.openFiles;
}

// TLS files may be read again when no chroot, user or group is set. Any one of them alone forbids
// it. alwaysReload allows it even with all three set. Only these five cases are checked.
TEST(SmtpInProtocolFactory, TlsFilesAreReadAgainOnlyWithTheirRights)
{
    struct Case {
        bool alwaysReload;
        const char* chroot;
        const char* user;
        const char* group;
        bool reload;
    };
    for (const Case& c : std::vector<Case>{{false, "", "", "", true},
                                           {false, "/var/empty", "", "", false},
                                           {false, "", "mail", "", false},
                                           {false, "", "", "mail", false},
                                           {true, "/var/empty", "mail", "mail", true}}) {
        util::DaemonConfig daemon;
        daemon.chrootDirectory = io::Path(c.chroot);
        daemon.userId = util::DaemonConfig::UserId(c.user, c.group);
        EXPECT_EQ(c.reload, smtpin::ProtocolFactory::mayReloadTls(c.alwaysReload, daemon))
            << c.alwaysReload << " " << c.chroot << " " << c.user << " " << c.group;
    }
}
