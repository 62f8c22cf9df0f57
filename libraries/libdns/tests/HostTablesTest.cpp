/*
 * Tests the hosts table and the host-alias table: how their file formats are parsed, how lookups
 * behave, and the shared instances that reload() replaces. Parsed tables are turned into one-line
 * summaries and compared with expected strings. InstalledTablesTest points the resolver paths at a
 * temporary directory and restores the system paths after each test. The FirstLoadTest cases run
 * in a child process, so that no table has been loaded before.
 */
#include "libdns/HostAliases.h"
#include "libdns/Hosts.h"

#include "libbase/StringTools.h"
#include "libbase/tests/TempDir.h"
#include "libdebug/tests/MessageOf.h"
#include "libdns/Reload.h"
#include "libdns/posix/ResolverPaths.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace tamrix {
namespace dns {
namespace {

using debug::test::messageOf;

// Runs the reader over the whole text, every line reachable by a rewind.
template <class Table>
void readText(Table& table, const std::string& text)
{
    io::MemoryDevice device(text);
    io::InputStream stream(device, text.size() + 1, text.size() + 1);
    table.read(stream);
}

// Every entry as name[aliases]=addresses, joined with ";".
std::string summary(const Hosts& hosts)
{
    std::string text;
    for (const HostEntry& entry : hosts.entries()) {
        text += (text.empty() ? "" : ";") + entry.name;
        if (!entry.aliases.empty())
            text += "[" + base::join(entry.aliases.begin(), entry.aliases.end(), ",") + "]";
        text += "=";
        for (std::size_t i = 0; i < entry.addresses.size(); ++i)
            text += (i ? "," : "") + entry.addresses[i].toString();
    }
    return text;
}

// Every alias as alias=name, joined with ";".
std::string summary(const HostAliases& aliases)
{
    std::string text;
    for (const auto& alias : aliases.aliases())
        text += (text.empty() ? "" : ";") + alias.first + "=" + alias.second;
    return text;
}

struct TableCase {
    std::string text;
    std::string expected;
};

// Lets gtest name a failing case by its input text.
std::ostream& operator<<(std::ostream& out, const TableCase& c) { return out << '"' << c.text << '"'; }

class HostsFileTest : public testing::TestWithParam<TableCase> {};

TEST_P(HostsFileTest, Reads)
{
    Hosts hosts;
    readText(hosts, GetParam().text);
    EXPECT_EQ(GetParam().expected, summary(hosts));
}

// As these cases read: names match regardless of letter case and the first spelling is kept. An
// address already last in the entry is not added again, and each alias appears once. A line with a
// bad address, name or word is skipped whole. Comments, blank lines, a carriage return before the
// newline and leading blanks are allowed.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostsFileTest,
    testing::Values(
        TableCase{"127.0.0.1 localhost localhost.localdomain   # loopback\n",
                  "localhost[localhost.localdomain]=127.0.0.1"},
        TableCase{"127.0.0.1 localhost localhost.localdomain", "localhost[localhost.localdomain]=127.0.0.1"},
        TableCase{"10.0.0.1 alpha\n10.0.0.2 ALPHA a1\n", "alpha[a1]=10.0.0.1,10.0.0.2"},
        TableCase{"10.0.0.1 alpha\n10.0.0.1 alpha\n", "alpha=10.0.0.1"},
        // Only neighbouring duplicates are merged.
        TableCase{"10.0.0.1 alpha\n10.0.0.2 alpha\n10.0.0.1 alpha\n", "alpha=10.0.0.1,10.0.0.2,10.0.0.1"},
        TableCase{"10.0.0.1 alpha a1 A1 b\n10.0.0.1 ALPHA b\n", "alpha[a1,b]=10.0.0.1"},
        TableCase{"10.0.0.256 bad\n# comment\n\n \t\n10.0.0.3 gamma\n", "gamma=10.0.0.3"},
        TableCase{"::1\tip6-localhost ip6-loopback\n  fe80::1%eth0 link\n10.0.0.4 delta.\n10.0.0.5 eps x!y\n"
                  "10.0.0.6epsilon\n",
                  "ip6-localhost[ip6-loopback]=::1"},
        TableCase{"10.0.0.1 alpha\r\n\t10.0.0.2 beta b # two\r\n", "alpha=10.0.0.1;beta[b]=10.0.0.2"},
        TableCase{"", ""}));

// A bare carriage return inside a line, or a 300-character name, raises an exception instead of
// being skipped. Entries read before it stay, and the line after it (delta) is never read.
TEST(HostsTest, ALineThatCannotBeSkippedEndsTheReading)
{
    Hosts hosts;
    EXPECT_THROW(readText(hosts, "10.0.0.1 alpha\n10.0.0.2 beta\rgamma\n10.0.0.3 delta\n"), io::MatchFailed);
    EXPECT_EQ("alpha=10.0.0.1", summary(hosts));
    EXPECT_THROW(readText(hosts, "10.0.0.1 alpha\n10.0.0.2 " + std::string(300, 'x') + "\n10.0.0.3 delta\n"),
                 io::SizeExceeded);
    EXPECT_EQ("alpha=10.0.0.1", summary(hosts));
}

// beta has the alias alpha, yet looking up alpha finds the earlier entry. A miss sets the out
// pointer to null, and a null out pointer is accepted.
TEST(HostsTest, LookupFindsTheFirstEntryByNameOrAlias)
{
    Hosts hosts;
    readText(hosts, "10.0.0.1 alpha\n10.0.0.2 beta alpha\n");
    const HostEntry* entry = nullptr;
    ASSERT_TRUE(hosts.lookup("alpha", &entry));
    EXPECT_EQ("alpha", entry->name);
    ASSERT_TRUE(hosts.lookup("BETA", &entry));
    EXPECT_EQ("beta", entry->name);
    EXPECT_FALSE(hosts.lookup("alpha.", &entry));
    EXPECT_EQ(nullptr, entry);
    EXPECT_FALSE(hosts.lookup("gamma", nullptr));
    EXPECT_TRUE(hosts.lookup("Alpha", nullptr));
}

class HostAliasesFileTest : public testing::TestWithParam<TableCase> {};

TEST_P(HostAliasesFileTest, Reads)
{
    HostAliases aliases;
    readText(aliases, GetParam().text);
    EXPECT_EQ(GetParam().expected, summary(aliases));
}

// A line that is not exactly an alias and one name is dropped. A later line for the same alias, in
// any letter case, replaces the name, but the first spelling of the alias stays, as Mail shows.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostAliasesFileTest,
    testing::Values(TableCase{"mail mx1.example.org\n1bad host.example.org\nweb\nmail mx2.example.org\n",
                              "mail=mx2.example.org"},
                    TableCase{"mail mx1.example.org # main\n", "mail=mx1.example.org"},
                    TableCase{"mail mx1 mx2\n", ""},
                    TableCase{"  Mail\tmx1.example.org\r\nweb-1 www.example.org\nMAIL mx9.example.org", "Mail=mx9.example.org;web-1=www.example.org"},
                    TableCase{"mail -mx\nmail 1mx.example.org\nmail.x mx\n# mail mx\n", ""},
                    TableCase{"", ""}));

// Unlike Hosts::lookup, a miss leaves the out pointer as it was.
TEST(HostAliasesTest, LookupIgnoresLetterCase)
{
    HostAliases aliases;
    readText(aliases, "mail mx2.example.org\n");
    const std::string* name = nullptr;
    ASSERT_TRUE(aliases.lookup("MAIL", &name));
    EXPECT_EQ("mx2.example.org", *name);
    const std::string untouched = "untouched";
    name = &untouched;
    EXPECT_FALSE(aliases.lookup("web", &name));
    EXPECT_EQ(&untouched, name);
}

// Aliases start with a letter and hold only letters, digits and hyphens. Names may be dotted and
// may end in a dot, but may not start with a dot or a digit, and may not hold a slash or a space.
TEST(HostAliasesTest, AliasAndNameForms)
{
    for (const char* alias : {"a", "mail", "Mx-1"})
        EXPECT_TRUE(HostAliases::isAlias(alias)) << alias;
    for (const char* other : {"", "1mx", "-mx", "mx.example", "mx_1", "mx 1"})
        EXPECT_FALSE(HostAliases::isAlias(other)) << other;
    for (const char* name : {"mx", "mx1.example.org", "mx1.example.org.", "a-b.c"})
        EXPECT_TRUE(HostAliases::isName(name)) << name;
    for (const char* other : {"", ".example", "1.example", "mx/1", "mx 1"})
        EXPECT_FALSE(HostAliases::isName(other)) << other;
}

// The installed tables, read from files of the test's own directory.
class InstalledTablesTest : public testing::Test {
protected:
    // hosts is only a path here; a test that needs the file writes it.
    void SetUp() override
    {
        ::unsetenv(HostAliases::VARIABLE);
        ResolverPaths paths;
        paths.resolvConf = dir.write("resolv.conf", "nameserver 127.0.0.1\n");
        paths.hostConf = dir.path("host.conf");
        paths.nsswitchConf = dir.path("nsswitch.conf");
        paths.hosts = dir.path("hosts");
        paths.fixedHostName = true;
        paths.hostName = "client.test";
        ResolverPaths::install(paths);
    }

    // Clears the variable and reinstalls the default paths, so that later tests in the process see
    // the system's files again.
    void TearDown() override
    {
        ::unsetenv(HostAliases::VARIABLE);
        ResolverPaths::install(ResolverPaths());
    }

    base::test::TempDir dir{"tamrix-dns-hosts"};
};

// Hosts::instance() hands out shared snapshots. reload() swaps in a new table, and a failed read,
// here a removed file, keeps the current one.
TEST_F(InstalledTablesTest, HostsReloadKeepsTheTableWhenTheFileIsGone)
{
    dir.write("hosts", "10.0.0.1 alpha\n");
    reload();
    const base::SharedPtr<Hosts> first = Hosts::instance();
    EXPECT_EQ("alpha=10.0.0.1", summary(*first));

    dir.write("hosts", "10.0.0.2 beta\n");
    reload();
    EXPECT_EQ("beta=10.0.0.2", summary(*Hosts::instance()));
    // A holder of the old table goes on with it.
    EXPECT_EQ("alpha=10.0.0.1", summary(*first));

    ::remove(dir.path("hosts").c_str());
    reload();
    EXPECT_EQ("beta=10.0.0.2", summary(*Hosts::instance()));
}

// The table follows the file the variable names; without the variable, reload() installs an empty
// table.
TEST_F(InstalledTablesTest, HostAliasesFollowTheVariable)
{
    ::setenv(HostAliases::VARIABLE, dir.write("aliases", "mail mx1.example.org\n").c_str(), 1);
    reload();
    EXPECT_EQ("mail=mx1.example.org", summary(*HostAliases::instance()));

    // A file that cannot be read leaves the table in place.
    ::setenv(HostAliases::VARIABLE, dir.path("missing").c_str(), 1);
    reload();
    EXPECT_EQ("mail=mx1.example.org", summary(*HostAliases::instance()));

    ::unsetenv(HostAliases::VARIABLE);
    reload();
    EXPECT_EQ("", summary(*HostAliases::instance()));
}

// What a process sees on its first loads: run in a fresh child process,
// which reports each unexpected outcome on its error output.
std::string firstLoads(const base::test::TempDir& dir)
{
    std::string problems;
    // Collects mismatches as text, so that the child can report all of them on its error output.
    const auto expect = [&](const std::string& what, const std::string& actual, const std::string& expected) {
        if (actual != expected)
            problems += what + ": \"" + actual + "\", expected \"" + expected + "\"\n";
    };
    ::unsetenv(HostAliases::VARIABLE);
    ResolverPaths paths;
    paths.resolvConf = dir.write("resolv.conf", "nameserver 127.0.0.1\n");
    paths.hostConf = dir.path("host.conf");
    paths.nsswitchConf = dir.path("nsswitch.conf");
    paths.hosts = dir.path("hosts");
    paths.fixedHostName = true;
    paths.hostName = "client.test";
    ResolverPaths::install(paths);

    // No hosts file: an empty table, installed.
    expect("hosts without a file", summary(*Hosts::instance()), "");
    dir.write("hosts", "10.0.0.1 alpha\n");
    // instance() keeps the table of its first load even though the file now exists; only
    // Hosts::reload() rereads it.
    expect("hosts once loaded", summary(*Hosts::instance()), "");
    Hosts::reload();
    expect("hosts reloaded", summary(*Hosts::instance()), "alpha=10.0.0.1");

    // A missing alias file fails every first load until it exists.
    ::setenv(HostAliases::VARIABLE, dir.path("aliases").c_str(), 1);
    // Round 0 fails through reload() and round 1 through instance(), so the failed reload must
    // leave nothing that instance() could return.
    for (int round = 0; round < 2; ++round) {
        std::string failure;
        try {
            if (round == 0)
                reload();
            else
                HostAliases::instance();
        } catch (const io::IoException& e) {
            failure = e.message();
        }
        if (failure.find("No such file or directory") == std::string::npos)
            problems += "missing alias file: \"" + failure + "\"\n";
    }
    // Once the file exists, the next instance() loads it.
    dir.write("aliases", "mail mx1.example.org\n");
    expect("aliases once the file exists", summary(*HostAliases::instance()), "mail=mx1.example.org");
    return problems;
}

TEST(FirstLoadTest, HostsInstallWhatWasReadAndAliasesWaitForTheirFile)
{
    // A fresh process, so that nothing is loaded yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The temporary directory lives in an inner block, so it is removed before std::_Exit, which
    // runs no destructors. The pattern ^$ requires that nothing reached the error output.
    EXPECT_EXIT(
        {
            std::string problems;
            {
                base::test::TempDir dir("tamrix-dns-first");
                problems = firstLoads(dir);
            }
            std::cerr << problems;
            std::_Exit(problems.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^$");
}

TEST(FirstLoadTest, WithoutTheVariableNoAliasFileIsRead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Without the variable, the first load gives an empty alias table instead of throwing; the
    // empty pattern accepts any output.
    EXPECT_EXIT(
        {
            ::unsetenv(HostAliases::VARIABLE);
            std::_Exit(HostAliases::instance()->aliases().empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace dns
} // namespace tamrix
