/*
 * Tests how ResolvConf combines resolv.conf, host.conf, nsswitch.conf, the host name and the
 * resolver's environment variables. Each test gets its own directory of resolver files and a fixed
 * host name. read() parses them into a fresh ResolvConf, while reload() and instance() exercise
 * the shared copy. TearDown clears the variables and reinstalls the default paths, so that later
 * tests see the system's files.
 */
#include "libdns/posix/ResolvConf.h"

#include "libbase/StringTools.h"
#include "libbase/tests/TempDir.h"
#include "libdebug/tests/MessageOf.h"
#include "libdns/Reload.h"
#include "libdns/posix/ResolverPaths.h"
#include "libio/IoException.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>

namespace tamrix {
namespace dns {
namespace {

using debug::test::messageOf;

const char* const VARIABLES[] = {"LOCALDOMAIN", "RES_OPTIONS", "RESOLV_HOST_CONF", "RESOLV_SERV_ORDER"};

// Points the resolver files at a directory of the test's own, with a fixed
// host name and none of the resolver's environment variables set.
class ResolvConfTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : VARIABLES)
            ::unsetenv(name);
        ResolverPaths paths;
        paths.resolvConf = dir.path("resolv.conf");
        paths.hostConf = dir.path("host.conf");
        paths.nsswitchConf = dir.path("nsswitch.conf");
        paths.hosts = dir.path("hosts");
        paths.fixedHostName = true;
        paths.hostName = "mail.example.test";
        ResolverPaths::install(paths);
    }

    void TearDown() override
    {
        for (const char* name : VARIABLES)
            ::unsetenv(name);
        ResolverPaths::install(ResolverPaths());
    }

    // Changes only the host name of the installed paths and keeps the directory's files.
    void hostName(const std::string& name)
    {
        ResolverPaths paths = ResolverPaths::current();
        paths.hostName = name;
        ResolverPaths::install(paths);
    }

    // A fresh object parsed now, independent of the shared instance.
    ResolvConf read()
    {
        ResolvConf conf;
        conf.init();
        return conf;
    }

    static std::string servers(const ResolvConf& conf)
    {
        std::string text;
        for (const net::IpAddress& address : conf.nameservers)
            text += (text.empty() ? "" : ",") + address.toString();
        return text;
    }

    base::test::TempDir dir{"tamrix-dns"};
};

TEST_F(ResolvConfTest, EnvironmentOverridesTheFile)
{
    dir.write("resolv.conf", "nameserver 10.0.0.1\nsearch a.test\noptions ndots:2 timeout:3\n");
    ::setenv("LOCALDOMAIN", " x.test\ty.test ", 1);
    ::setenv("RES_OPTIONS", "options ndots:3 attempts:4", 1);
    const ResolvConf conf = read();
    EXPECT_EQ("x.test,y.test", base::join(conf.search.begin(), conf.search.end(), ","));
    EXPECT_EQ(3u, conf.options.ndots);
    EXPECT_EQ(4u, conf.options.attempts);
    // timeout stays 3 from the file, since RES_OPTIONS does not set it.
    EXPECT_EQ(3.0, conf.options.timeout);

    // Option words without the keyword are no options line.
    ::setenv("RES_OPTIONS", "ndots:5 attempts:6", 1);
    ::setenv("LOCALDOMAIN", " ", 1);
    const ResolvConf bare = read();
    // ndots comes from the file again; attempts is 2, a value neither source sets.
    EXPECT_EQ(2u, bare.options.ndots);
    EXPECT_EQ(2u, bare.options.attempts);
    // An empty search list takes the host's domain.
    EXPECT_EQ(1u, bare.search.size());
}

TEST_F(ResolvConfTest, HostNameGivesTheDefaultSearchDomain)
{
    dir.write("resolv.conf", "nameserver 10.0.0.1\n");
    // The domain is the host name after its first label, lowercased and without a trailing dot; a
    // single label or an empty label gives none.
    const struct {
        const char* host;
        const char* search;
    } cases[] = {{"mail.Example.TEST", "example.test"}, {"mail.example.test.", "example.test"},
                 {"mail", ""}, {"a..b", ""}, {"", ""}};
    for (const auto& c : cases) {
        hostName(c.host);
        const ResolvConf conf = read();
        EXPECT_EQ(c.search, base::join(conf.search.begin(), conf.search.end(), ",")) << c.host;
    }
    // A domain line beats the host name.
    dir.write("resolv.conf", "nameserver 10.0.0.1\ndomain a.test\n");
    hostName("mail.example.test");
    EXPECT_EQ("a.test", read().search.at(0));
}

TEST_F(ResolvConfTest, LaterSourcesDecideTheOrder)
{
    // In the lookup order, f stands for the hosts file and b for DNS.
    dir.write("resolv.conf", "nameserver 10.0.0.1\nlookup file\n");
    EXPECT_EQ("f", read().lookup);
    dir.write("host.conf", "order bind,hosts\n");
    EXPECT_EQ("bf", read().lookup);
    // RESOLV_SERV_ORDER overrides host.conf and keeps duplicates, while an unknown word such as
    // BIND or an empty list leaves the host.conf order bf.
    const struct {
        const char* value;
        const char* lookup;
    } cases[] = {{"hosts, bind", "fb"}, {"bind,bind", "bb"}, {"BIND", "bf"}, {" ,", "bf"}};
    for (const auto& c : cases) {
        ::setenv("RESOLV_SERV_ORDER", c.value, 1);
        EXPECT_EQ(c.lookup, read().lookup) << c.value;
    }
    ::setenv("RESOLV_HOST_CONF", dir.path("missing.conf").c_str(), 1);
    ::setenv("RESOLV_SERV_ORDER", "", 1);
    // With no readable host.conf and an empty RESOLV_SERV_ORDER, the lookup line of resolv.conf
    // decides again.
    EXPECT_EQ("f", read().lookup);
    dir.write("nsswitch.conf", "hosts: dns files\n");
    ::setenv("RESOLV_SERV_ORDER", "hosts", 1);
    // nsswitch.conf comes later and outweighs RESOLV_SERV_ORDER=hosts: dns files gives bf.
    EXPECT_EQ("bf", read().lookup);
    // A broken optional file ends only its own step.
    dir.write("nsswitch.conf", "hosts: files\rdns\n");
    EXPECT_EQ("f", read().lookup);
}

TEST_F(ResolvConfTest, FillingFails)
{
    // There is no resolv.conf in the directory yet.
    EXPECT_THROW(read(), io::IoException);
    dir.write("resolv.conf", "# nothing\n\nsearch a.test\n");
    EXPECT_EQ("no nameservers defined", messageOf([&] { read(); }));
    dir.write("resolv.conf", "nameserver 10.0.0.1\rsearch a.test\n");
    // A bare carriage return in resolv.conf fails the whole read.
    EXPECT_EQ("EOF expected", messageOf([&] { read(); }));
}

TEST_F(ResolvConfTest, ReloadInstallsOnlyWhatCouldBeRead)
{
    dir.write("resolv.conf", "nameserver 10.0.0.1\n");
    reload();
    const base::SharedPtr<ResolvConf> first = ResolvConf::instance();
    EXPECT_EQ("10.0.0.1", servers(*first));

    dir.write("resolv.conf", "nameserver 10.0.0.2\n");
    reload();
    EXPECT_EQ("10.0.0.2", servers(*ResolvConf::instance()));
    // Snapshots taken before stay as they were.
    EXPECT_EQ("10.0.0.1", servers(*first));

    // A file with no server and a file with a bare carriage return both fail, so the shared copy
    // keeps 10.0.0.2.
    const char* const broken[] = {"# no servers\n", "nameserver 10.0.0.3\rnameserver 10.0.0.4\n"};
    for (const char* text : broken) {
        dir.write("resolv.conf", text);
        reload();
        EXPECT_EQ("10.0.0.2", servers(*ResolvConf::instance())) << text;
    }
    ::remove(dir.path("resolv.conf").c_str());
    reload();
    // A missing file likewise keeps it.
    EXPECT_EQ("10.0.0.2", servers(*ResolvConf::instance()));
}

TEST_F(ResolvConfTest, FirstLoadFailsUntilTheFileIsGood)
{
    // A fresh process, so that nothing is loaded yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Checks in the child that a failed first instance() installs nothing: once the file is fixed,
    // the next call loads it.
    EXPECT_EXIT(
        {
            dir.write("resolv.conf", "# nothing yet\n");
            const std::string text = messageOf([] { ResolvConf::instance(); });
            if (text != "no nameservers defined")
                std::_Exit(1);
            dir.write("resolv.conf", "nameserver 10.0.0.9\n");
            const bool loaded = servers(*ResolvConf::instance()) == "10.0.0.9";
            // The child ends without destructors: its directory goes here.
            ::remove(dir.path("resolv.conf").c_str());
            ::rmdir(dir.path().c_str());
            std::_Exit(loaded ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace dns
} // namespace tamrix
