/*
 * Exercises the fridge's store in a temporary directory. A mail is written, then committed with
 * freeze, and comes back through walk and read after a restart. Refused or failed calls undo only
 * the files they made, the walker skips anything that is not a complete stored mail, and split
 * mode adds header and body files. The last test runs a disabled child test under strace and
 * compares the system calls on the store's files for one freeze, update and remove against a fixed
 * sequence.
 */
#include "libfridge/Backend.h"

#include "FridgeTestSupport.h"

#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libio/posix/DiskFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tamrix;
using namespace tamrix::fridge;
using namespace tamrix::fridge_test;

namespace {

// Environment variable that carries the store directory from the tracing test into the traced
// child process.
const char STRACE_CHILD_DIR[] = "TAMRIX_FRIDGE_STRACE_DIR";

// Reads in 256-byte chunks until read returns 0.
std::string readAll(const base::SharedPtr<io::DiskFile>& file)
{
    std::string text;
    char buffer[256];
    for (std::size_t n; (n = file->read(buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    return text;
}

class BackendTest : public ::testing::Test {
protected:
    // Members are built in declaration order: temp, sink, log, backend. log needs sink, and
    // backend needs temp's directory and log, so reordering the fields breaks the fixture. The
    // false flag selects the unsplit store.
    BackendTest() : temp("fridge-backend"), log(makeFridgeLog(sink)), backend(io::Path(temp.path()), log, false) {}

    // write leaves only temporary files; freeze is the commit that renames them into place, as the
    // traced sequence below shows.
    void store(Backend& target, const std::string& id, const base::Timestamp& wakeTime = base::Timestamp(1700000100.0))
    {
        target.write(id, makeEnvelope(id), makeMail(id), wakeTime);
        target.freeze(id);
    }
    std::set<std::string> files() const { return storeFiles(temp.path()); }

    // Collects ids in walk order until next returns false. The envelope and wake time are read but
    // not checked.
    std::vector<std::string> walkIds(const Backend& target)
    {
        std::vector<std::string> ids;
        base::SharedPtr<Backend::Walker> walker = target.walk();
        std::string id;
        smtp::SmtpEnvelope envelope;
        base::Timestamp wakeTime;
        while (walker->next(id, envelope, wakeTime))
            ids.push_back(id);
        return ids;
    }

    base::test::TempDir temp;
    RecordingSink sink;
    log::Log log;
    Backend backend;
};

} // namespace

TEST_F(BackendTest, StoredMailComesBackAfterARestart)
{
    // A wake time of 1700000100.8 comes back as 1700000100.0 further down, so the control file
    // keeps whole seconds only.
    store(backend, "m1", base::Timestamp(1700000100.8));
    EXPECT_EQ((std::set<std::string>{"m1-C", "m1-M"}), files());
    struct stat s;
    ASSERT_EQ(0, ::stat(temp.path("m1-C").c_str(), &s));
    // The committed control file has none of the permission bits in the mask set.
    EXPECT_EQ(0u, s.st_mode & 0137);

    // A second Backend on the same files stands in for a restart. The path with "./" and "sub/.."
    // comes back as the plain directory.
    Backend restarted(io::Path(temp.path() + "/./sub/.."), log, false);
    EXPECT_EQ(io::Path(temp.path()), restarted.directory());
    base::SharedPtr<Backend::Walker> walker = restarted.walk();
    std::string id;
    smtp::SmtpEnvelope envelope;
    base::Timestamp wakeTime;
    ASSERT_TRUE(walker->next(id, envelope, wakeTime));
    EXPECT_EQ("m1", id);
    EXPECT_EQ(makeEnvelope("m1"), envelope);
    EXPECT_EQ(1700000100.0, wakeTime.seconds());
    EXPECT_FALSE(walker->next(id, envelope, wakeTime));

    smtp::SmtpEnvelope readBack;
    // read hands back the message file and fills in the envelope from the control file.
    EXPECT_EQ(makeMessageText("m1"), readAll(restarted.read("m1", readBack, wakeTime)));
    EXPECT_EQ(makeEnvelope("m1"), readBack);
}

TEST_F(BackendTest, RefusesWhatItCannotDo)
{
    temp.write("plain", "x");
    try {
        // The temporary Backend must throw from its constructor, because the path is a plain file.
        Backend(io::Path(temp.path("plain")), log, false);
        ADD_FAILURE() << "no exception";
    } catch (const debug::InvalidArgumentException& e) {
        EXPECT_EQ("Not a directory: '" + temp.path("plain") + "'", e.message());
    }

    store(backend, "dup");
    try {
        // A second write under a committed id is refused, and the check below shows it leaves the
        // committed files unchanged.
        backend.write("dup", makeEnvelope("dup"), makeMail("dup"), base::Timestamp());
        ADD_FAILURE() << "no exception";
    } catch (const debug::InvalidArgumentException& e) {
        EXPECT_EQ("dup: duplicate message id", e.message());
    }
    EXPECT_EQ((std::set<std::string>{"dup-C", "dup-M", "plain"}), files());

    try {
        // update works only on a committed mail.
        backend.update("absent", makeEnvelope("absent"), base::Timestamp());
        ADD_FAILURE() << "no exception";
    } catch (const debug::InvalidArgumentException& e) {
        EXPECT_EQ("absent: was not frozen", e.message());
    }

    // A left temporary control file blocks the exclusive creation and
    // stays where it is.
    temp.write("left-C.tmp", "half");
    try {
        // The control file is created first and exclusively, so the leftover makes the open fail
        // before the message file is touched.
        backend.write("left", makeEnvelope("left"), makeMail("left"), base::Timestamp());
        ADD_FAILURE() << "no exception";
    } catch (const io::IoException& e) {
        EXPECT_EQ("open", e.syscall());
    }
    EXPECT_EQ("half", temp.read("left-C.tmp"));
    EXPECT_FALSE(files().count("left-M.tmp"));

    smtp::SmtpEnvelope noRecipients = makeEnvelope("n");
    noRecipients.recipients.clear();
    // An envelope with no recipients fails an assertion rather than a regular argument check.
    EXPECT_THROW(backend.write("n", noRecipients, makeMail("n"), base::Timestamp()), debug::AssertionFailed);
    // An id with a slash fails with an IoException.
    EXPECT_THROW(backend.write("a/b", makeEnvelope("a"), makeMail("a"), base::Timestamp()), io::IoException);
    // Removing an id that was never stored does not throw.
    EXPECT_NO_THROW(backend.remove("nothing"));
}

// A commit that finds another mail already stored under the id fails, and
// the clean-up of the refused freeze leaves that mail's files alone.
TEST_F(BackendTest, DuplicateCommitKeepsTheOtherMail)
{
    backend.write("x", makeEnvelope("x"), makeMail("x"), base::Timestamp());
    temp.write("x-C", "rcpt-to other@example.org\n");
    temp.write("x-M", "other");
    // The commit refuses because committed files already exist under the id. discard then removes
    // only this write's temporaries.
    EXPECT_THROW(backend.freeze("x"), debug::InvalidArgumentException);
    backend.discard("x");
    EXPECT_EQ((std::set<std::string>{"x-C", "x-M"}), files());
    EXPECT_EQ("other", temp.read("x-M"));
}

// Failed writes and commits take back only what they made.
TEST_F(BackendTest, FailuresRemoveOnlyTheirOwnFiles)
{
    temp.write("w-M.tmp", "someone's");
    // The control temporary is created first and the foreign message temporary blocks the second
    // exclusive open. The write removes its own control temporary and leaves the foreign file.
    EXPECT_THROW(backend.write("w", makeEnvelope("w"), makeMail("w"), base::Timestamp()), io::IoException);
    EXPECT_EQ((std::set<std::string>{"w-M.tmp"}), files());
    ::unlink(temp.path("w-M.tmp").c_str());

    // The control file's rename fails: the message renamed before it goes.
    backend.write("c", makeEnvelope("c"), makeMail("c"), base::Timestamp());
    ::unlink(temp.path("c-C.tmp").c_str());
    // The message was renamed into place before the control rename failed; the check below shows
    // that the renamed message is removed again.
    EXPECT_THROW(backend.freeze("c"), io::IoException);
    EXPECT_TRUE(files().empty());
    EXPECT_FALSE(backend.exists("c"));
}

// A crash in the middle of an update leaves a temporary control file; the
// next update of the mail must still work.
TEST_F(BackendTest, UpdateReplacesAStaleTemporaryControlFile)
{
    store(backend, "u");
    temp.write("u-C.tmp", "half written");
    smtp::SmtpEnvelope changed = makeEnvelope("u");
    changed.recipients.insert(net::EmailAddress("second@example.net"));
    // The traced sequence shows that update creates its temporary control file exclusively, yet a
    // stale one left from before does not block it.
    ASSERT_NO_THROW(backend.update("u", changed, base::Timestamp(1700000500.0)));
    EXPECT_EQ((std::set<std::string>{"u-C", "u-M"}), files());
    smtp::SmtpEnvelope envelope;
    base::Timestamp wakeTime;
    backend.read("u", envelope, wakeTime);
    EXPECT_EQ(changed, envelope);
    EXPECT_EQ(1700000500.0, wakeTime.seconds());
}

// Places every kind of file the walker must skip next to one good mail.
TEST_F(BackendTest, WalkerSkipsWhatIsNotAStoredMail)
{
    store(backend, "good");
    temp.write("tmp-M", "m");
    temp.write("tmp-C.tmp", "rcpt-to a@example.org\n");
    temp.write("nomessage-C", "rcpt-to a@example.org\n");
    temp.write("garbage-C", "9 lives\n");
    temp.write("garbage-M", "m");
    temp.write("norcpt-C", "client x\n");
    temp.write("norcpt-M", "m");
    temp.write("-C", "rcpt-to a@example.org\n");
    temp.write("other.txt", "x");
    const std::set<std::string> before = files();

    // Only "good" comes back, and the walk deletes nothing.
    EXPECT_EQ((std::vector<std::string>{"good"}), walkIds(backend));
    EXPECT_EQ(before, files());
    // Unreadable control files are logged with their id. The norcpt text starts with "Assertion",
    // from the missing-recipient check.
    EXPECT_TRUE(sink.contains("[garbage] error reading frozen message: \""));
    EXPECT_TRUE(sink.contains("[norcpt] error reading frozen message: \"Assertion "));
    // A control file without a message, or a file that is not a committed control file, is skipped
    // without a log line.
    EXPECT_FALSE(sink.contains("nomessage"));
    EXPECT_FALSE(sink.contains("[tmp]"));

    smtp::SmtpEnvelope envelope = makeEnvelope("kept");
    base::Timestamp wakeTime(5.0);
    // A failed read leaves its output arguments exactly as they were.
    EXPECT_THROW(backend.read("norcpt", envelope, wakeTime), debug::AssertionFailed);
    EXPECT_EQ(makeEnvelope("kept"), envelope);
    EXPECT_EQ(5.0, wakeTime.seconds());
}

TEST_F(BackendTest, SplitFilesKeepHeaderAndBody)
{
    Backend split(io::Path(temp.path()), log, true);
    store(split, "s");
    // The split store writes a header file and a body file next to the control and message files.
    EXPECT_EQ((std::set<std::string>{"s-C", "s-D", "s-H", "s-M"}), files());
    EXPECT_NE(std::string::npos, temp.read("s-H").find("Subject: s"));
    EXPECT_NE(std::string::npos, temp.read("s-D").find("body of s"));

    // Without the flag the header and body files are not the store's.
    backend.remove("s");
    // The unsplit store removes only the control and message files, leaving the header and body
    // behind.
    EXPECT_EQ((std::set<std::string>{"s-D", "s-H"}), files());
    split.remove("s");
    EXPECT_TRUE(files().empty());
}

// The helper run under strace: one mail frozen, updated and removed.
TEST(BackendStraceChild, DISABLED_FreezeUpdateRemove)
{
    // Runs only when the test below starts it with the disabled tests enabled. The directory comes
    // through the environment.
    const char* directory = std::getenv(STRACE_CHILD_DIR);
    ASSERT_NE(nullptr, directory);
    RecordingSink sink;
    Backend backend(io::Path(directory), makeFridgeLog(sink), false);
    backend.write("traced", makeEnvelope("traced"), makeMail("traced"), base::Timestamp());
    backend.freeze("traced");
    backend.update("traced", makeEnvelope("traced"), base::Timestamp(1.0));
    backend.remove("traced");
}

// Traces one freeze, update and remove in a child process and checks the order of creates, fsyncs,
// renames and unlinks on the store's files.
TEST(BackendStraceTest, CallsAreSafeAndDurable)
{
    base::test::TempDir temp("fridge-strace");
    const std::string store = temp.path("store");
    ASSERT_EQ(0, ::mkdir(store.c_str(), 0700));
    const std::string trace = temp.path("trace");
    ::setenv(STRACE_CHILD_DIR, store.c_str(), 1);
    // LeakSanitizer refuses to run under a tracer and fails the traced
    // child at its exit; the same calls are checked for leaks untraced.
    const test::CommandResult result =
        test::runCommand({"strace", "-f", "-o", trace, "-e", "trace=openat,fsync,rename,unlink", "-E",
                          "LSAN_OPTIONS=detect_leaks=0", testBinary(), "--gtest_also_run_disabled_tests",
                          "--gtest_filter=BackendStraceChild.DISABLED_FreezeUpdateRemove"},
                         std::string(), 60.0);
    ::unsetenv(STRACE_CHILD_DIR);
    // Where the platform refuses tracing, the test is skipped rather than failed.
    if (result.status != 0 && result.output.find("PTRACE") != std::string::npos)
        GTEST_SKIP() << "tracing is refused here: " << result.output;
    ASSERT_EQ(0, result.status) << result.output;

    // The calls on the store's files, with descriptors turned into names.
    std::ifstream in(trace);
    std::vector<std::string> calls;
    std::map<std::string, std::string> descriptors;
    // The mode group is optional, so an open without a mode leaves m[3] empty. That is why the
    // directory open in the expected list ends with a space.
    const std::regex openat(R"re(openat\(AT_FDCWD, "([^"]*)", ([A-Z_|]+)(?:, (0[0-7]+))?\)\s*= (\d+))re");
    const std::regex fsync(R"re(fsync\((\d+)\)\s*= 0)re");
    const std::regex rename(R"re(rename\("([^"]*)", "([^"]*)"\)\s*= 0)re");
    const std::regex unlink(R"re(unlink\("([^"]*)"\)\s*= 0)re");
    // Turns a path inside the store into "./name", and the store itself into ".". Paths outside
    // the store become empty, and their calls are ignored.
    const auto shortName = [&](const std::string& path) {
        return path.compare(0, store.size(), store) == 0 ? "." + path.substr(store.size()) : std::string();
    };
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, openat)) {
            const std::string name = shortName(m[1]);
            if (name.empty())
                continue;
            // Maps the returned descriptor to its file name. A reused number is overwritten by the
            // latest open, so an fsync is charged to the file opened last with that number.
            descriptors[m[4]] = name;
            calls.push_back("open " + name + " " + std::string(m[2]) + " " + std::string(m[3]));
        } else if (std::regex_search(line, m, fsync) && descriptors.count(m[1])) {
            calls.push_back("fsync " + descriptors[m[1]]);
        } else if (std::regex_search(line, m, rename) && !shortName(m[1]).empty()) {
            calls.push_back("rename " + shortName(m[1]) + " " + shortName(m[2]));
        } else if (std::regex_search(line, m, unlink) && !shortName(m[1]).empty()) {
            calls.push_back("unlink " + shortName(m[1]));
        }
    }
    // The expected order is: the control temporary is written and synced before the message
    // temporary; the commit renames the message before the control file; the directory is synced
    // after each commit and update; removal unlinks the control file before the message.
    const std::vector<std::string> expected = {
        "open ./traced-C.tmp O_WRONLY|O_CREAT|O_EXCL 0640",
        "fsync ./traced-C.tmp",
        "open ./traced-M.tmp O_WRONLY|O_CREAT|O_EXCL 0640",
        "fsync ./traced-M.tmp",
        "rename ./traced-M.tmp ./traced-M",
        "rename ./traced-C.tmp ./traced-C",
        "open . O_RDONLY|O_CLOEXEC|O_DIRECTORY ",
        "fsync .",
        "open ./traced-C.tmp O_WRONLY|O_CREAT|O_EXCL 0640",
        "fsync ./traced-C.tmp",
        "rename ./traced-C.tmp ./traced-C",
        "open . O_RDONLY|O_CLOEXEC|O_DIRECTORY ",
        "fsync .",
        "unlink ./traced-C",
        "unlink ./traced-M",
    };
    EXPECT_EQ(expected, calls);
}
