/*
 * Tests that the informational, daemon and logging option groups, all registered on one Getopt,
 * parse a command line and then write their results into config records through evaluate(). Groups
 * builds the three groups around a shared getopt, and parse() has to run before any evaluate().
 * The logging checks show how repeated -F, -E, -L and -O options add sinks after any already in
 * the record. The daemon check shows that the last of two opposite switches wins and that fields
 * no option names keep their values. The help check pins the help text, its section order and the
 * trailing compiler line.
 */
#include "libconfig/options/DaemonOptions.h"
#include "libconfig/options/InfoOptions.h"
#include "libconfig/options/LogOptions.h"
#include "libbase/BuildInfo.h"
#include "libio/StringStream.h"
#include "libutil/Getopt.h"
#include "libutil/IllegalCommandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::config::options;

namespace {

// Both version printers are replaced with fixed text, so anything they add to the output does not
// depend on the build.
class TestInfo : public InfoOptions {
public:
    using InfoOptions::InfoOptions;
    void showVersion(io::OutputStream& stream) override { stream << "version 1\n"; }
    void showVersionControl(io::OutputStream& stream) override { stream << "vcs abc\n"; }
};

// getopt is declared before info, daemon and logs, and members are built in declaration order, so
// it already exists when the constructor hands it to each group.
struct Groups {
    Groups() : info(getopt), daemon(getopt), logs(getopt, syslogDefaults()) {}

    // These are the values a -L sink starts from: the first test expects the ident "sorvane", and
    // DefaultsAndRefusals expects FACILITY_MAIL when -L gives no facility.
    static log::SyslogConfig syslogDefaults()
    {
        log::SyslogConfig config;
        config.ident = "sorvane";
        config.facility = log::FACILITY_MAIL;
        return config;
    }

    // args is taken by value, so the insertions leave the caller's list alone. "prog" becomes
    // argv[0] and nullptr ends argv, and argc leaves out that terminator: {"-L", "error"} becomes
    // four entries with argc 3.
    void parse(std::vector<const char*> args)
    {
        args.insert(args.begin(), "prog");
        args.push_back(nullptr);
        int argc = static_cast<int>(args.size()) - 1;
        getopt.parse(&argc, args.data());
    }

    util::Getopt getopt;
    TestInfo info;
    DaemonOptions daemon;
    LogOptions logs;
};

} // namespace

TEST(OptionGroups, LogAndDaemonOptionsEvaluate)
{
    Groups groups;
    // In each pair of opposite switches the later one should win: --no-daemonize after
    // --daemonize, and --nanny after --no-nanny. "-debug:/tmp/a:b" keeps the colon inside its
    // path.
    groups.parse({"-F", "info-error:/tmp/x.log", "-L", "warning:local3", "--daemonize", "--no-daemonize",
                  "-F", "-debug:/tmp/a:b", "-E", "error", "-E", "notice-", "-O", "alert", "--no-nanny", "--nanny",
                  "-P", "/run/x.pid", "--uid", "mail"});
    log::LogConfig config;
    // This entry is already in the record before evaluation, so the three file sinks from -F, -F
    // and -O are appended at indexes 1 to 3, four in all.
    config.config.files.push_back(log::FileConfig());
    groups.logs.evaluate(config);
    const log::Config& sinks = config.config;
    ASSERT_EQ(4u, sinks.files.size());
    EXPECT_EQ("/tmp/x.log", sinks.files[1].path);
    EXPECT_EQ(log::Range(log::levels::INFO, log::levels::ERROR), sinks.files[1].range);
    EXPECT_EQ("/tmp/a:b", sinks.files[2].path);
    EXPECT_EQ(log::Range(log::levels::DEBUG, log::levels::DEBUG), sinks.files[2].range);
    // -O alert adds a console file sink, and it comes after the two -F sinks.
    EXPECT_EQ("/dev/console", sinks.files[3].path);
    ASSERT_EQ(1u, sinks.errors.size());
    EXPECT_EQ(log::Range(log::levels::NOTICE, log::levels::EMERGENCY), sinks.errors[0].range);
    ASSERT_EQ(1u, sinks.syslogs.size());
    EXPECT_EQ(log::FACILITY_LOCAL3, sinks.syslogs[0].facility);
    EXPECT_EQ("sorvane", sinks.syslogs[0].ident);
    // Since -L gave only a lower level, the range runs from WARNING up to EMERGENCY, as "notice-"
    // did for -E.
    EXPECT_EQ(log::Range(log::levels::WARNING, log::levels::EMERGENCY), sinks.syslogs[0].range);

    util::DaemonConfig daemon;
    // These fields are set before evaluate(). Only daemonize is named on the command line, so the
    // group and chroot directory must come through unchanged.
    daemon.daemonize = true;
    daemon.userId.group = "file";
    daemon.chrootDirectory = io::Path("/var/lib/x");
    groups.daemon.evaluate(daemon);
    EXPECT_FALSE(daemon.daemonize);
    EXPECT_TRUE(daemon.nanny);
    EXPECT_EQ("/run/x.pid", daemon.pidFile.toString());
    EXPECT_EQ("mail", daemon.userId.user);
    EXPECT_EQ("file", daemon.userId.group);
    EXPECT_EQ("/var/lib/x", daemon.chrootDirectory.toString());
    EXPECT_EQ("", groups.daemon.installDir());
}

TEST(OptionGroups, DefaultsAndRefusals)
{
    Groups plain;
    // -L without a facility takes FACILITY_MAIL from syslogDefaults, and with no -F or -E both of
    // those lists stay empty.
    plain.parse({"-L", "error"});
    log::LogConfig config;
    plain.logs.evaluate(config);
    ASSERT_EQ(1u, config.config.syslogs.size());
    EXPECT_EQ(log::FACILITY_MAIL, config.config.syslogs[0].facility);
    EXPECT_TRUE(config.config.files.empty());
    EXPECT_TRUE(config.config.errors.empty());

    // Parsing itself must refuse each of these: an unknown facility, -F without a path, an unknown
    // level, an -E value with a space, and -O without its argument.
    const std::vector<std::vector<const char*>> refused = {
        {"-L", "warning:cron"}, {"-F", "info"}, {"-F", "loud:/x"}, {"-E", "info x"}, {"-O"}};
    for (const auto& args : refused) {
        Groups groups;
        EXPECT_THROW(groups.parse(args), util::IllegalCommandline) << args[0] << " " << args.back();
    }
    Groups groups;
    // If parse() did not throw, this EXPECT is skipped; the loop above has already checked that it
    // throws.
    try {
        groups.parse({"-L", "warning:cron"});
    } catch (const util::IllegalCommandline& e) {
        EXPECT_NE(std::string::npos, e.message().find("unknown syslog facility: ")) << e.message();
    }
}

TEST(OptionGroups, HelpAndCompiler)
{
    Groups groups;
    // Together with --compiler, -h makes evaluate() return true and print the help followed by the
    // compiler line.
    groups.parse({"--compiler", "-h"});
    io::StringStream out;
    EXPECT_TRUE(groups.info.evaluate(out.stream()));
    const std::string text = out.str();
    for (const char* part : {"Informational options (program exits after output)", "Unix daemon options",
                             "Logging options", "show this help", "no-daemonize", "FROM|FROM-TO:FACILITY",
                             "Log priorities (case-insensitive):", "  NOTICE    - normal, but significant condition",
                             "Syslog log facilities:", "  For more information: see syslog(3)"})
        EXPECT_NE(std::string::npos, text.find(part)) << part;
    EXPECT_LT(text.find("Logging options"), text.find("Log priorities"));
    EXPECT_LT(text.find("Log priorities"), text.find("Syslog log facilities"));
    // The compiler line follows the help.
    const std::string compiler = std::string(base::COMPILER_NAME) + " " + base::COMPILER_VERSION + "\n";
    // Asserting the size first keeps the subtraction below from wrapping around when the text is
    // shorter than the compiler line.
    ASSERT_LT(compiler.size(), text.size());
    EXPECT_EQ(compiler, text.substr(text.size() - compiler.size()));

    Groups quiet;
    // With no options at all, evaluate() must return false and write nothing.
    quiet.parse({});
    io::StringStream none;
    EXPECT_FALSE(quiet.info.evaluate(none.stream()));
    EXPECT_TRUE(none.str().empty());
}
