/*
 * Tests the <general> daemon section reader: bodies wrapped in <general> tags are parsed into a
 * util::DaemonConfig, and the helper returns "" or the failure text without any file position.
 */
#include "libconfig/DaemonSection.h"
#include "libconfig/tests/ShimTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
namespace cfg = tamrix::config::input_shims;

namespace {

// The body lines inside <general> ... </general>; "" on success, else the
// failure's message.
std::string parse(util::DaemonConfig& config, const std::string& body)
{
    // Each call parses a fresh <general> section into the caller's record, so values left by
    // earlier calls stay unless a line overwrites them.
    return shim_table::failure("<general>\n" + body + "</general>\n", cfg::daemon_section(config, "General"));
}

} // namespace

TEST(DaemonSection, FillsTheRecord)
{
    util::DaemonConfig config;
    // The second userid replaces the first entirely: its empty user part clears "mail" rather than
    // keeping it.
    ASSERT_EQ("", parse(config, "ChangeRoot \"/var/lib/sorvane\"\n"
                                "workingdirectory \"/spool\"\n"
                                "PIDFILE \"run/sorvane.pid\"\n"
                                "userid mail:mail\n"
                                "userid :daemon\n"
                                "daemonize yes\n"));
    EXPECT_EQ("/var/lib/sorvane", config.chrootDirectory.toString());
    EXPECT_EQ("/spool", config.workingDirectory.toString());
    EXPECT_EQ("run/sorvane.pid", config.pidFile.toString());
    EXPECT_EQ("", config.userId.user);
    EXPECT_EQ("daemon", config.userId.group);
    EXPECT_TRUE(config.daemonize);
    // nanny keeps its default, as this section has no nanny keyword.
    EXPECT_FALSE(config.nanny);
}

TEST(DaemonSection, UserIdsAndSwitches)
{
    struct Case {
        const char* line;
        const char* user;
        const char* group;
    };
    // The group is preset to "old" to show that every userid form rewrites both parts: a missing
    // user or group becomes empty.
    const Case cases[] = {{"userid mail\n", "mail", ""}, {"userid mail:mail\n", "mail", "mail"}, {"userid :mail\n", "", "mail"}};
    for (const Case& c : cases) {
        util::DaemonConfig config;
        config.userId.group = "old";
        ASSERT_EQ("", parse(config, c.line));
        EXPECT_EQ(c.user, config.userId.user);
        EXPECT_EQ(c.group, config.userId.group);
    }
    // Boolean words match in any case; the same record then reads daemonize no, so a later line
    // turns the switch back off.
    for (const char* word : {"1", "on", "YES"}) {
        util::DaemonConfig config;
        ASSERT_EQ("", parse(config, std::string("daemonize ") + word + "\n"));
        EXPECT_TRUE(config.daemonize) << word;
        ASSERT_EQ("", parse(config, "daemonize no\n"));
        EXPECT_FALSE(config.daemonize);
    }
}

TEST(DaemonSection, Errors)
{
    struct Case {
        const char* body;
        const char* message;
    };
    // A user ID stops before '_', so mail_x leaves text on the line and _x reads no ID at all; a
    // colon must be followed by a group.
    const Case cases[] = {
        {"pidfile\"/run/x.pid\"\n", "Pidfile: whitespace expected"},
        {"pidfile /run/x.pid\n", "Pidfile: Quote expected"},
        {"pidfile \"/run/x.pid\" now\n", "Pidfile: newline expected"},
        {"userid mail_x\n", "UserId: newline expected"},
        {"userid  \n", "UserId: user ID expected"},
        {"userid _x\n", "UserId: user ID expected"},
        {"userid mail:\n", "UserId: group ID expected"},
        {"daemonize maybe\n", "Daemonize: boolean expected"},
        {"nanny yes\n", "unknown command  `nanny'"},
        {"<nested>\n", "unknown section  `nested' inside <general> opened at line 1"},
    };
    for (const Case& c : cases) {
        util::DaemonConfig config;
        EXPECT_EQ(c.message, parse(config, c.body)) << c.body;
    }
}
