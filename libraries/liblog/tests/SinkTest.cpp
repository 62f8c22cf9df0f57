/*
 * Tests the sinks and the ways they are combined. Covered are SinkSet over a Config, the File sink
 * (a path pattern expanded from the local clock, created directories, file modes independent of
 * the umask, refusal to follow symbolic links), the Error sink writing to descriptor 2, a Log
 * built from a LogConfig, check() reporting failures, and syslog facility names. Helpers capture
 * standard error into a file, pin the umask for a scope, read permission bits and build config
 * records with a chosen range, path or timestamp format. Files are read back whole and compared
 * line by line against "stamp [LEVEL] text".
 */
#include "liblog/Config.h"
#include "liblog/File.h"
#include "liblog/Log.h"
#include "liblog/LogConfig.h"
#include "liblog/SinkSet.h"
#include "liblog/SyslogFacility.h"
#include "liblog/posix/Error.h"

#include "libbase/DateTime.h"
#include "libbase/Timestamp.h"
#include "libbase/Timezone.h"
#include "libbase/StringTools.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "liblog/Catalogue.h"
#include "liblog/Sections.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::log;
using tamrix::log::testing::readFile;
using tamrix::log::testing::TempDirectory;

namespace {

// INFO and NOTICE sit just either side of the NOTICE..EMERGENCY range used in
// LogThroughConfiguredSinks.
TAMRIX_LOG_MESSAGE(INFO_SINK_TEST, sections::LOG_SECTION_GENERAL, levels::INFO, "info line");
TAMRIX_LOG_MESSAGE(NOTICE_SINK_TEST, sections::LOG_SECTION_GENERAL, levels::NOTICE, "notice line");

// Sends descriptor 2 into a file while it lives.
class CapturedStandardError {
public:
    // Opens the capture file, saves a duplicate of descriptor 2, then points 2 at the file. The
    // file's own descriptor can be closed afterwards because 2 now refers to the same file.
    explicit CapturedStandardError(const std::string& file) : m_file(file)
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        m_saved = ::dup(2);
        ::dup2(fd, 2);
        ::close(fd);
    }
    // Restores standard error when text() was never called.
    ~CapturedStandardError() { restore(); }

    // Restores descriptor 2 before reading, so that all captured output is in the file and later
    // output goes to the real standard error again.
    std::string text()
    {
        restore();
        return readFile(m_file);
    }

private:
    void restore()
    {
        // -1 marks the descriptor as already restored, so text() followed by the destructor
        // restores only once.
        if (m_saved < 0)
            return;
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }

    std::string m_file;
    int m_saved = -1;
};

// Restores the file-creation mask.
class Umask {
public:
    // umask returns the previous mask, which the destructor puts back.
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Returns the permission bits including the setuid, setgid and sticky bits. It returns 0 when stat
// fails, which matches none of the expected modes.
mode_t modeOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Predicts the name a date pattern in a sink path expands to at the time of the check.
std::string localNow(const std::string& pattern)
{
    return base::Timestamp::now().toDateTime(base::Timezone(base::Timezone::LOCAL)).format(pattern);
}

Range range(levels::Level from, levels::Level to)
{
    return Range(from, to);
}

// Default-constructs any config record used below (FileConfig, SyslogConfig, ErrorConfig) and sets
// only its range.
template <class Record>
Record withRange(Range r)
{
    Record record;
    record.range = r;
    return record;
}

FileConfig fileConfig(const std::string& path, const std::string& format)
{
    FileConfig config;
    config.path = path;
    config.timestampFormat = format;
    return config;
}

} // namespace

// A SinkSet's range is the union of its sinks' ranges, clipped to the Config's own range, and
// EMPTY when there are no sinks. For example, sinks covering DEBUG..NOTICE and WARNING..ERROR give
// DEBUG..ERROR. Clipping that to CRITICAL..EMERGENCY leaves neither ERROR nor CRITICAL.
TEST(SinkTest, SinkSetRangeCoversItsSinksWithinTheConfigRange)
{
    EXPECT_EQ(SinkSet(Config()).range(), Range::EMPTY);

    Config config(withRange<FileConfig>(range(levels::ERROR, levels::EMERGENCY)));
    config.syslogs.push_back(withRange<SyslogConfig>(range(levels::INFO, levels::EMERGENCY)));
    EXPECT_EQ(SinkSet(config).range(), range(levels::INFO, levels::EMERGENCY));
    config.range = range(levels::NOTICE, levels::EMERGENCY);
    EXPECT_EQ(SinkSet(config).range(), range(levels::NOTICE, levels::EMERGENCY));

    Config narrow(withRange<ErrorConfig>(range(levels::DEBUG, levels::NOTICE)));
    narrow.files.push_back(withRange<FileConfig>(range(levels::WARNING, levels::ERROR)));
    EXPECT_EQ(SinkSet(narrow).range(), range(levels::DEBUG, levels::ERROR));
    narrow.range = range(levels::CRITICAL, levels::EMERGENCY);
    EXPECT_FALSE(SinkSet(narrow).range().contains(levels::ERROR));
    EXPECT_FALSE(SinkSet(narrow).range().contains(levels::CRITICAL));

    // A LogConfig built from one sink record puts it in the matching list and takes the default
    // timestamp format.
    const LogConfig single(withRange<SyslogConfig>(range(levels::ALERT, levels::ALERT)));
    EXPECT_EQ(single.config.syslogs.size(), 1u);
    EXPECT_EQ(single.config.timestampFormat, DEFAULT_TIMESTAMP_FORMAT);
    EXPECT_EQ(DEFAULT_TIMESTAMP_FORMAT, "%Y-%m-%d %H:%M:%S");
}

// %Y in the path is expanded against local time and the missing parent directories are created.
// Each log() appends one "stamp [LEVEL] text" line.
TEST(SinkTest, FileSinkCreatesDirectoriesAndAppendsLines)
{
    TempDirectory tmp;
    const std::string dir = tmp.path() + "/a/b/c";
    File sink(fileConfig(dir + "/mail-%Y.log", "<stamp>"));
    sink.log(levels::NOTICE, "first");
    sink.log(levels::EMERGENCY, "second");

    const std::string file = dir + "/mail-" + localNow("%Y") + ".log";
    EXPECT_EQ(readFile(file), "<stamp> [NOTICE] first\n<stamp> [EMERGENCY] second\n");

    // The path form: the default timestamp format.
    File plain(io::Path(tmp.path() + "/plain.log"));
    plain.log(levels::INFO, "text");
    // A sink built from a bare path uses DEFAULT_TIMESTAMP_FORMAT.
    EXPECT_TRUE(std::regex_match(
        readFile(tmp.path() + "/plain.log"),
        std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[INFO\\] text\n")));
}

// Whatever the umask, created files end up 0640 and created directories 0750, and modes already
// set on existing entries are left alone.
TEST(SinkTest, FileSinkModesDoNotDependOnTheUmask)
{
    // 0: what a daemon started without a umask has; 077: bits the sink must
    // not lose on what it creates either.
    for (const mode_t umaskValue : {mode_t(0), mode_t(022), mode_t(077)}) {
        TempDirectory tmp;
        const Umask mask(umaskValue);
        File sink(fileConfig(tmp.path() + "/a/b/mail.log", "t"));
        sink.log(levels::INFO, "line");
        EXPECT_EQ(modeOf(tmp.path() + "/a/b/mail.log"), 0640u) << umaskValue;
        EXPECT_EQ(modeOf(tmp.path() + "/a"), 0750u) << umaskValue;
        EXPECT_EQ(modeOf(tmp.path() + "/a/b"), 0750u) << umaskValue;

        // What exists already keeps the mode its owner gave it.
        ::chmod((tmp.path() + "/a/b/mail.log").c_str(), 0600);
        ::chmod((tmp.path() + "/a").c_str(), 0700);
        // The next write reopens the file and must not reset the modes changed by chmod.
        sink.log(levels::INFO, "again");
        EXPECT_EQ(modeOf(tmp.path() + "/a/b/mail.log"), 0600u) << umaskValue;
        EXPECT_EQ(modeOf(tmp.path() + "/a"), 0700u) << umaskValue;
        EXPECT_EQ(readFile(tmp.path() + "/a/b/mail.log"), "t [INFO] line\nt [INFO] again\n");
    }
}

// After the first write, the log file is replaced by a symbolic link. Logging must neither create
// a dangling link's target nor write into an existing target, and check() reports the failed open.
TEST(SinkTest, FileSinkNeverWritesThroughASymbolicLink)
{
    TempDirectory tmp;
    std::ofstream(tmp.path() + "/victim") << "precious\n";
    File sink(fileConfig(tmp.path() + "/logs/mail.log", "t"));
    sink.log(levels::INFO, "before");
    // Planted where the next line's file belongs, as rotation leaves room
    // for: dangling (the sink would create the target) and to a file.
    std::filesystem::remove(tmp.path() + "/logs/mail.log");
    std::filesystem::create_symlink(tmp.path() + "/created", tmp.path() + "/logs/mail.log");
    sink.log(levels::INFO, "planted");
    // "<missing>" shows that the dangling link's target was not created.
    EXPECT_EQ(readFile(tmp.path() + "/created"), "<missing>");
    std::filesystem::remove(tmp.path() + "/logs/mail.log");
    std::filesystem::create_symlink(tmp.path() + "/victim", tmp.path() + "/logs/mail.log");
    sink.log(levels::INFO, "planted");
    EXPECT_EQ(readFile(tmp.path() + "/victim"), "precious\n");
    try {
        sink.check();
        FAIL() << "check through a link";
    } catch (const io::IoException& e) {
        EXPECT_EQ(e.message(), "open: Too many levels of symbolic links");
    }
}

// The path pattern has one-second resolution, so writes in two different seconds go to two files.
// The map sorts the names, which puts the earlier file first.
TEST(SinkTest, FileNameFollowsTheClock)
{
    TempDirectory tmp;
    File sink(fileConfig(tmp.path() + "/%H%M%S.log", "-"));
    sink.log(levels::INFO, "one");
    // Into the next second: the pattern names a new file.
    const double now = base::Timestamp::now().seconds();
    // Sleeps until 50 ms past the next whole second. For example, now = 100.3 gives wait = 101 -
    // 100.3 + 0.05 = 0.75 s.
    const double wait = std::ceil(now) - now + 0.05;
    // Splits wait into whole seconds and nanoseconds; 0.75 becomes {0, 750000000}.
    const struct timespec pause = {static_cast<time_t>(wait),
                                   static_cast<long>((wait - std::floor(wait)) * 1e9)};
    ::nanosleep(&pause, nullptr);
    sink.log(levels::INFO, "two");

    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.begin()->second, "- [INFO] one\n");
    EXPECT_EQ(files.rbegin()->second, "- [INFO] two\n");
}

// The configured sink drops INFO because of its WARNING floor. The default ErrorConfig lets DEBUG
// through and stamps it with the default format.
TEST(SinkTest, ErrorSinkWritesOneLineToStandardError)
{
    TempDirectory tmp;
    ErrorConfig config = withRange<ErrorConfig>(range(levels::WARNING, levels::EMERGENCY));
    config.timestampFormat = "<t>";
    Error sink(config);
    ErrorConfig defaults;
    Error plain(defaults);

    // Capture starts after both sinks are built, so the file holds only what log() writes.
    CapturedStandardError captured(tmp.path() + "/stderr");
    sink.log(levels::WARNING, "hello");
    sink.log(levels::INFO, "filtered");
    plain.log(levels::DEBUG, "default format");
    const std::string text = captured.text();
    EXPECT_TRUE(std::regex_match(
        text, std::regex("<t> \\[WARNING\\] hello\n"
                         "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[DEBUG\\] default format\n")))
        << text;
}

// The NOTICE..EMERGENCY config range governs both the file and the error sink. Both lines carry
// the config-wide "cfg" stamp, although the file record's own format was empty.
TEST(SinkTest, LogThroughConfiguredSinks)
{
    TempDirectory tmp;
    LogConfig config(fileConfig(tmp.path() + "/log/%Y.log", ""));
    config.config.errors.push_back(ErrorConfig());
    config.config.timestampFormat = "cfg";
    config.config.range = range(levels::NOTICE, levels::EMERGENCY);
    const Log log(config);

    CapturedStandardError captured(tmp.path() + "/stderr");
    log << INFO_SINK_TEST;
    // INFO is below the range, so the file is not even created.
    EXPECT_EQ(readFile(tmp.path() + "/log/" + localNow("%Y") + ".log"), "<missing>");
    log << NOTICE_SINK_TEST;
    EXPECT_EQ(captured.text(), "cfg [NOTICE] notice line\n");
    EXPECT_EQ(readFile(tmp.path() + "/log/" + localNow("%Y") + ".log"),
              "cfg [NOTICE] notice line\n");
}

// check() throws the first sink failure and also logs that failure through the set, so a sink that
// still works records it as an ERROR line.
TEST(SinkTest, CheckReportsTheFirstFailingSink)
{
    TempDirectory tmp;
    // A regular file standing where a directory is needed makes creating plain/sub fail with "Not
    // a directory".
    std::ofstream(tmp.path() + "/plain") << "a file, not a directory";
    Config config(fileConfig(tmp.path() + "/plain/sub/x.log", "t"));
    config.files.push_back(fileConfig(tmp.path() + "/new/good.log", "t"));

    // check() on a healthy sink creates the file but writes nothing into it.
    SinkSet good(Config(config.files[1]));
    good.check();
    EXPECT_EQ(readFile(tmp.path() + "/new/good.log"), "");

    SinkSet set(config);
    try {
        set.check();
        FAIL() << "no exception";
    } catch (const io::IoException& e) {
        EXPECT_NE(e.message().find("Not a directory"), std::string::npos) << e.message();
        // Logged through the set: the failing sink loses it, the good one has it.
        EXPECT_EQ(readFile(tmp.path() + "/new/good.log"),
                  "t [ERROR] Log access failed: " + e.message() + "\n");
    }
}

// Facility names match regardless of case. An unknown name throws, and the message carries that
// name in upper case.
TEST(SinkTest, SyslogFacilityNames)
{
    const std::map<std::string, SyslogFacility> names = {
        {"daemon", FACILITY_DAEMON}, {"FTP", FACILITY_FTP},       {"AuthPriv", FACILITY_AUTHPRIV},
        {"uucp", FACILITY_UUCP},     {"kern", FACILITY_KERN},     {"user", FACILITY_USER},
        {"lpr", FACILITY_LPR},       {"mail", FACILITY_MAIL},     {"news", FACILITY_NEWS},
        {"syslog", FACILITY_SYSLOG}, {"local0", FACILITY_LOCAL0}, {"local3", FACILITY_LOCAL3},
        {"Local3", FACILITY_LOCAL3}, {"LOCAL7", FACILITY_LOCAL7},
    };
    for (const auto& n : names)
        EXPECT_EQ(toSyslogFacility(n.first), n.second) << n.first;
    EXPECT_EQ(FACILITY_LOCAL3, 14);

    // "auth" is rejected although "AuthPriv" is accepted; the empty name is rejected too.
    for (const char* bad : {"CRON", "auth", "local8", ""}) {
        try {
            toSyslogFacility(bad);
            FAIL() << bad;
        } catch (const debug::InvalidArgumentException& e) {
            EXPECT_EQ(e.message(), "unknown syslog facility: " + base::uppercase(bad));
        }
    }
}
