/*
 * Tests the certificate configuration against real certificate authorities made by the openssl
 * command-line tool. The suite setup creates a scratch directory with two self-signed authorities,
 * one client certificate signed by each, and a hashed directory holding one authority. The whole
 * suite is skipped when the tool is missing, and every test fails with the tool's log when setup
 * did not finish. Each test loads files or directories under domain patterns, then checks which
 * store a name gets by comparing store pointers and by verifying the two client certificates.
 */
#include "config/policy/CertificateConfig.h"

#include "libdebug/tests/MessageOf.h"
#include "libio/IoException.h"
#include "libssl/Certificate.h"
#include "libssl/TlsParty.h"

#include "Values.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <list>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {
namespace {

using namespace test;
using debug::test::messageOf;

const double COMMAND_SECONDS = 60.0;

// Runs a command with its output sent to a log file; its exit status, or -1
// when it could not start or ran out of time (it is then killed).
int run(const std::vector<std::string>& argv, const std::string& log)
{
    // posix_spawn wants a null-terminated array of non-const char pointers; the strings in argv
    // outlive the spawn, so pointing into them is enough.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input reads /dev/null, standard output is appended to the log, and standard error
    // is duplicated onto it, so every command's messages collect in one file.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // posix_spawnp searches PATH for the program, so a bare "openssl" or "cp" works.
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    const struct timespec pause = {0, 10 * 1000 * 1000};
    // Polls every 10 ms, up to 60 × 100 = 6000 times, which gives the command about a minute.
    for (int waited = 0; waited < COMMAND_SECONDS * 100; ++waited) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // A command killed by a signal has no exit status and counts as failed (-1).
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // EINTR only means the wait was interrupted, so polling goes on.
        if (done < 0 && errno != EINTR)
            return -1;
        ::nanosleep(&pause, nullptr);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

bool haveOpenssl()
{
    // The version output is thrown away; only the exit status tells whether the tool runs.
    return run({"openssl", "version"}, "/dev/null") == 0;
}

// A scratch directory with two certification authorities made by the
// openssl tool, each with one client certificate: one CA as a PEM file, the
// other also in a hashed certificate directory. Made once for the suite.
class CertificateConfigTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without the tool or the directory, s_dir stays empty and SetUp skips every test.
        if (!haveOpenssl())
            return;
        char name[] = "/tmp/sorvane-certificates-XXXXXX";
        if (::mkdtemp(name) == nullptr)
            return;
        s_dir = name;
        // The && chain stops at the first failing step, so s_ready is true only when every file
        // exists.
        s_ready = makeAuthority("example-ca", "Example Com CA") &&
                  makeClient("example-client", "mx.partner.example", "example-ca") &&
                  makeAuthority("other-ca", "Other Org CA") &&
                  makeClient("other-client", "mx.other.example", "other-ca") &&
                  ::mkdir(path("hashed").c_str(), 0700) == 0 &&
                  run({"cp", path("other-ca.pem"), path("hashed/other-ca.pem")}, path("log")) == 0 &&
                  run({"openssl", "rehash", path("hashed")}, path("log")) == 0;
    }

    static void TearDownTestSuite()
    {
        if (s_dir.empty())
            return;
        ::nftw(s_dir.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
               FTW_DEPTH | FTW_PHYS);
        s_dir.clear();
    }

    void SetUp() override
    {
        if (s_dir.empty())
            GTEST_SKIP() << "the openssl tool is not installed";
        // A failed setup prints the accumulated tool output as the failure message.
        ASSERT_TRUE(s_ready) << log();
    }

    static std::string path(const std::string& name) { return s_dir + "/" + name; }

    static std::string log()
    {
        std::string text;
        FILE* file = std::fopen(path("log").c_str(), "r");
        if (!file)
            return text;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, n);
        std::fclose(file);
        return text;
    }

    static bool makeAuthority(const std::string& name, const std::string& commonName)
    {
        // A self-signed authority with an unencrypted key, marked as a CA that may sign
        // certificates.
        return run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                    "-keyout", path(name + ".key"), "-out", path(name + ".pem"), "-days", "3650", "-subj",
                    "/O=Sorvane Test/CN=" + commonName, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                    "keyUsage=critical,keyCertSign,cRLSign"},
                   path("log")) == 0;
    }

    static bool makeClient(const std::string& name, const std::string& commonName, const std::string& authority)
    {
        if (run({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                 "-keyout", path(name + ".key"), "-out", path(name + ".csr"), "-subj",
                 "/O=Sorvane Test/CN=" + commonName},
                path("log")) != 0)
            return false;
        // The extension file makes the signed certificate a non-CA client-authentication
        // certificate.
        FILE* extensions = std::fopen(path(name + ".ext").c_str(), "w");
        if (extensions == nullptr)
            return false;
        std::fputs("basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n", extensions);
        std::fclose(extensions);
        return run({"openssl", "x509", "-req", "-in", path(name + ".csr"), "-CA", path(authority + ".pem"),
                    "-CAkey", path(authority + ".key"), "-set_serial", "2", "-days", "365", "-extfile",
                    path(name + ".ext"), "-out", path(name + ".pem")},
                   path("log")) == 0;
    }

    // Whether the client's certificate verifies against the store the name
    // gets.
    bool verifies(const CertificateConfig& config, const std::string& name, const std::string& client) const
    {
        const std::list<ssl::Certificate> chain = {ssl::Certificate(io::Path(path(client + ".pem")))};
        // Looks up the store for name and verifies the one-certificate chain against it as a TLS
        // client's certificate.
        return config.getCertificates(name)->verify(chain, ssl::TLS_CLIENT, 9);
    }

    static std::string s_dir;
    static bool s_ready;
};

std::string CertificateConfigTest::s_dir;
bool CertificateConfigTest::s_ready = false;

TEST_F(CertificateConfigTest, NothingLoadedGivesTheEmptyDefaultStore)
{
    const CertificateConfig config;
    // The empty name gives the default store, and each name without a store of its own gets that
    // same object.
    const CertificateConfig::Store store = config.getCertificates("");
    for (const char* name : {"example.com", "a.b.example.org", "com"})
        EXPECT_EQ(store.get(), config.getCertificates(name).get()) << name;
    // The default store starts empty, so it verifies nothing.
    EXPECT_FALSE(verifies(config, "example.com", "example-client"));
}

TEST_F(CertificateConfigTest, StoresByDomainPattern)
{
    CertificateConfig config;
    // Loaded under the default flags, example.com gets one store for itself and one for its
    // sub-domains, each with the file.
    config.loadFile(path("example-ca.pem"), domain("example.com"));
    config.loadDirectory(path("hashed"), domain("example.org"), EXACT);
    // The more specific mx.example.com pattern beats example.com's sub-domain store, so its stores
    // hold only other-ca.
    config.loadFile(path("other-ca.pem"), domain("mx.example.com"));

    const CertificateConfig::Store fallback = config.getCertificates("");
    struct Case {
        const char* name;
        bool exampleClient;
        bool otherClient;
        bool isDefault;
    };
    const Case cases[] = {
        {"example.com", true, false, false},
        {"Example.COM", true, false, false},
        {"www.example.com", true, false, false},
        // The sub-domain store of mx.example.com holds only its own file.
        {"mx.example.com", false, true, false},
        {"a.mx.example.com", false, true, false},
        {"example.org", false, true, false},
        {"www.example.org", false, false, true},
        {"example.net", false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.exampleClient, verifies(config, c.name, "example-client")) << c.name;
        EXPECT_EQ(c.otherClient, verifies(config, c.name, "other-client")) << c.name;
        EXPECT_EQ(c.isDefault, config.getCertificates(c.name).get() == fallback.get()) << c.name;
    }
    // A domain loaded under both flags has two stores, each with the file.
    EXPECT_NE(config.getCertificates("example.com").get(), config.getCertificates("www.example.com").get());
    // Every sub-domain of one pattern gets the same store object.
    EXPECT_EQ(config.getCertificates("www.example.com").get(), config.getCertificates("a.b.example.com").get());
}

TEST_F(CertificateConfigTest, SubdomainsOnlyAndSharedStores)
{
    CertificateConfig config;
    config.loadFile(path("example-ca.pem"), domain("example.com"), SUBDOMAINS);
    // Two files under the same pattern add up in one store, so both clients verify below.
    config.loadFile(path("other-ca.pem"), domain("example.com"), SUBDOMAINS);
    // A SUBDOMAINS-only pattern gives the domain itself no store, so it gets the default.
    EXPECT_EQ(config.getCertificates("").get(), config.getCertificates("example.com").get());
    EXPECT_TRUE(verifies(config, "mx.example.com", "example-client"));
    EXPECT_TRUE(verifies(config, "mx.example.com", "other-client"));

    // Copies share the loaded stores.
    const CertificateConfig copy = config;
    EXPECT_EQ(config.getCertificates("mx.example.com").get(), copy.getCertificates("mx.example.com").get());
    EXPECT_EQ(config.getCertificates("").get(), copy.getCertificates("").get());
}

TEST_F(CertificateConfigTest, DefaultStoreServesDomainsWithoutTheirOwn)
{
    CertificateConfig config;
    config.loadFile(path("example-ca.pem"));
    // Loaded without a domain, both files go into the default store.
    config.loadDirectory(path("hashed"));
    config.loadFile(path("example-ca.pem"), domain("example.org"));
    EXPECT_TRUE(verifies(config, "anything.example", "example-client"));
    EXPECT_TRUE(verifies(config, "anything.example", "other-client"));
    EXPECT_TRUE(verifies(config, "", "other-client"));
    // example.org has its own store holding only example-ca, so the default store's other-ca does
    // not help it.
    EXPECT_FALSE(verifies(config, "example.org", "other-client"));
}

TEST_F(CertificateConfigTest, Failures)
{
    CertificateConfig config;
    const std::string missing = path("missing.pem");
    EXPECT_THROW(config.loadFile(missing, domain("example.com")), io::IoException);
    EXPECT_EQ("invalid path to certificate file `" + missing + "'",
              messageOf([&] { config.loadFile(missing, domain("example.com")); }));
    EXPECT_EQ("invalid path to certificate directory `" + path("none") + "'",
              messageOf([&] { config.loadDirectory(path("none")); }));
    // An empty label fails the lookup itself, not just the loading.
    EXPECT_EQ("empty subdomain", messageOf([&] { config.getCertificates("a..example.com"); }));
}

} // namespace
} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
