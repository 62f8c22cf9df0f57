/*
 * Tests Spooler and the SpoolDevice it hands out. A spool starts as a memory buffer, and once a
 * write would take it past the configured limit it moves its content, keeping the position, to a
 * new file in the configured directory. That file is named by the prefix followed by eight
 * alphanumerics. The SpoolerTest fixture builds configs for the scratch directory and lists the
 * directory's entries, so each test checks which files exist. Failure paths run in child processes
 * (a file-size limit, an exit without release) or through StubbornFilesystem, whose unlink fails
 * for chosen names, to test removeLeftovers.
 */
#include "ScratchDir.h"

#include "libbase/Task.h"
#include "libbase/posix/Process.h"
#include "libio/Buffer.h"
#include "libio/IoException.h"
#include "libio/SpoolDevice.h"
#include "libio/Spooler.h"
#include "libio/Stat.h"
#include "libio/posix/DiskFile.h"
#include "libio/posix/DiskFilesystem.h"
#include "libio/posix/UnixIoException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <set>
#include <csignal>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace tamrix;
using namespace tamrix::io;

namespace {

class SpoolerTest : public io_test::ScratchDir {
protected:
    // Callback for removeLeftovers that fails the test whenever a leftover could not be removed.
    static void keptNone(const Path& path, const IoException& failure)
    {
        ADD_FAILURE() << path.toString() << " kept: " << failure.message();
    }

    // Spool files go straight into the scratch directory with the default file permissions. limit
    // is the number of bytes a spool may hold in memory.
    SpoolerConfig config(std::uint64_t limit, const std::string& prefix = "spool-") const
    {
        return SpoolerConfig(limit, Path(dir()), prefix, SpoolerConfig::DEFAULT_FILE_PERMISSIONS);
    }

    // The names in the scratch directory.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        DIR* d = ::opendir(dir().c_str());
        // readdir also lists . and .., which are skipped so the result holds only real entries.
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(d);
        return names;
    }

    static void writeAll(Device& device, const std::string& text)
    {
        // write may accept fewer bytes than offered, so the loop resumes at the first unwritten
        // byte until every byte is taken.
        for (std::size_t done = 0; done < text.size();)
            done += device.write(text.data() + done, text.size() - done);
    }

    static std::string readBack(SpoolDevice& spool)
    {
        // Reads from offset 0 until read returns 0, so the result is the whole content whatever
        // the current position was.
        spool.seek(0, FROM_BEGIN);
        std::string text;
        char buffer[1024];
        for (std::size_t n; (n = spool.read(buffer, sizeof(buffer))) != 0;)
            text.append(buffer, n);
        return text;
    }
};

} // namespace

TEST_F(SpoolerTest, KeepsTheLimitInMemoryAndMovesAtTheNextByte)
{
    Spooler spooler(config(SpoolerConfig::DEFAULT_MAX_BUFFERSIZE));
    base::SharedPtr<SpoolDevice> spool = spooler.spool();
    EXPECT_TRUE(spool->isBuffer());
    EXPECT_EQ(spool->blockSize(), 256u);
    const std::string first(8192, 'a');
    // The 8192-byte write stays in memory and the next single byte moves the spool. A write that
    // exactly reaches the default limit therefore stays in memory.
    EXPECT_EQ(spool->write(first.data(), first.size()), 8192u);
    EXPECT_TRUE(spool->isBuffer());
    EXPECT_TRUE(files().empty());
    // file() and buffer() throw IoException when the spool holds the other kind of device.
    try {
        spool->file();
        ADD_FAILURE() << "memory spool gave a file";
    } catch (const IoException& e) {
        EXPECT_EQ(e.message(), "underlying device is not a disk file");
    }

    EXPECT_EQ(spool->write("b", 1), 1u);
    EXPECT_TRUE(spool->isFile());
    EXPECT_FALSE(spool->isExternal());
    // The move keeps the position, so tell is the total written, 8192 + 1 = 8193.
    EXPECT_EQ(spool->tell(), 8193);
    const std::vector<std::string> names = files();
    ASSERT_EQ(names.size(), 1u);
    // 14 characters are the 6-character prefix plus 8 alphanumerics. The empty-prefix test below
    // gets exactly 8.
    ASSERT_EQ(names[0].size(), 14u);
    EXPECT_EQ(names[0].substr(0, 6), "spool-");
    for (char c : names[0].substr(6))
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << names[0];
    Stat s;
    spool->file()->fstat(s);
    EXPECT_EQ(s.size, 8193);
    EXPECT_EQ(toMode(s.permissions), 0600u);
    EXPECT_EQ(readBack(*spool), first + "b");
    try {
        spool->buffer();
        ADD_FAILURE() << "file spool gave a buffer";
    } catch (const IoException& e) {
        EXPECT_EQ(e.message(), "underlying device is not a memory buffer");
    }

    // A second owner keeps the file; the last one removes it.
    base::SharedPtr<SpoolDevice> second = spool;
    // Releasing one of two owners leaves the file in place. Releasing the last one removes it
    // without throwing.
    spool.reset();
    EXPECT_EQ(files().size(), 1u);
    EXPECT_NO_THROW(second.reset());
    EXPECT_TRUE(files().empty());
}

TEST_F(SpoolerTest, ZeroLimitMovesAtTheFirstByte)
{
    Spooler spooler(config(0, ""));
    base::SharedPtr<SpoolDevice> spool = spooler.spool();
    // A zero-byte write does not trigger the move even with limit 0; the first real byte does.
    EXPECT_EQ(spool->write("", 0), 0u);
    EXPECT_TRUE(spool->isBuffer());
    EXPECT_EQ(spool->write("x", 1), 1u);
    EXPECT_TRUE(spool->isFile());
    ASSERT_EQ(files().size(), 1u);
    EXPECT_EQ(files()[0].size(), 8u);
}

TEST_F(SpoolerTest, WritesLandAtThePositionAcrossTheMove)
{
    Spooler spooler(config(10));
    base::SharedPtr<SpoolDevice> spool = spooler.spool();
    // Ten bytes fill the limit. Overwriting offsets 2 and 3 keeps the size at 10, so the spool
    // stays in memory. Writing 8 bytes at offset 5 would reach 13 > 10, so the spool moves and the
    // write lands at offset 5 of the file, giving 01xy4abcdefgh.
    writeAll(*spool, "0123456789");
    spool->seek(2, FROM_BEGIN);
    writeAll(*spool, "xy"); // within the limit: stays in memory
    EXPECT_TRUE(spool->isBuffer());
    spool->seek(5, FROM_BEGIN);
    writeAll(*spool, "abcdefgh");
    EXPECT_TRUE(spool->isFile());
    EXPECT_EQ(readBack(*spool), "01xy4abcdefgh");
}

TEST_F(SpoolerTest, CallersDevicesStayTheirs)
{
    Spooler spooler(config(4));
    // A caller's buffer is used in place and marked external. After the move to a file the spool
    // is no longer external, and the caller's buffer holds only what was written before the move
    // (abc). Releasing the spool removes the file it created.
    Buffer mine(OPEN_READ | OPEN_WRITE);
    base::SharedPtr<SpoolDevice> overBuffer = spooler.spool(mine);
    EXPECT_TRUE(overBuffer->isBuffer());
    EXPECT_TRUE(overBuffer->isExternal());
    EXPECT_EQ(overBuffer->buffer().get(), &mine);
    writeAll(*overBuffer, "abc");
    writeAll(*overBuffer, "de");
    EXPECT_TRUE(overBuffer->isFile());
    EXPECT_FALSE(overBuffer->isExternal());
    EXPECT_EQ(std::string(static_cast<const char*>(mine.data()), mine.size()), "abc");
    EXPECT_EQ(readBack(*overBuffer), "abcde");
    overBuffer.reset();
    EXPECT_TRUE(files().empty());

    // A caller's disk file stays external even past the limit. It is neither moved nor removed on
    // release and keeps all 14 bytes.
    base::SharedPtr<DiskFile> file = DiskFilesystem::instance().openDiskFile(
        Path(path("kept")), OPEN_READ | OPEN_WRITE | OPEN_CREATE, PERM_USER_RW);
    base::SharedPtr<SpoolDevice> overFile = spooler.spool(file);
    EXPECT_TRUE(overFile->isFile());
    EXPECT_TRUE(overFile->isExternal());
    EXPECT_EQ(overFile->file(), file);
    writeAll(*overFile, "more than four");
    EXPECT_NO_THROW(overFile.reset());
    EXPECT_EQ(files(), std::vector<std::string>{"kept"});
    EXPECT_EQ(file->seek(0, FROM_END), 14);

    // Passing the file by reference instead of by SharedPtr wraps the same object, and release
    // still leaves it on disk.
    base::SharedPtr<SpoolDevice> overPlain = spooler.spool(*file);
    EXPECT_EQ(overPlain->file().get(), file.get());
    overPlain.reset();
    EXPECT_EQ(files(), std::vector<std::string>{"kept"});
}

TEST_F(SpoolerTest, FailedCreationKeepsTheMemorySpool)
{
    // The spool directory does not exist, so creating the file fails in open when the fifth byte
    // arrives. The spool must stay in memory with its position and content unchanged.
    Spooler spooler(SpoolerConfig(4, Path(path("missing")), "", PERM_USER_RW));
    base::SharedPtr<SpoolDevice> spool = spooler.spool();
    writeAll(*spool, "abcd");
    try {
        spool->write("e", 1);
        ADD_FAILURE() << "no failure";
    } catch (const IoException& e) {
        EXPECT_EQ(e.syscall(), "open");
        EXPECT_EQ(e.errorcode(), IO_ERROR_NOT_FOUND);
    }
    EXPECT_TRUE(spool->isBuffer());
    EXPECT_EQ(spool->tell(), 4);
    EXPECT_EQ(readBack(*spool), "abcd");
}

TEST_F(SpoolerTest, FailedCopyRemovesTheFileAndKeepsThePosition)
{
    // In a child: the file-size limit makes the copy into the new file fail.
    struct Fill : base::Task {
        std::string directory;
        void run() override
        {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;
            ::getrlimit(RLIMIT_FSIZE, &limit);
            const rlim_t original = limit.rlim_cur;
            // A 100-byte limit lets the file be created but stops the 20000-byte copy partway.
            limit.rlim_cur = 100;
            ::setrlimit(RLIMIT_FSIZE, &limit);

            // More than one block of the copy, so the copy fails midway.
            Spooler spooler(SpoolerConfig(20000, Path(directory), "", PERM_USER_RW));
            base::SharedPtr<SpoolDevice> spool = spooler.spool();
            const std::string kept(20000, 'k');
            writeAll(*spool, kept);
            bool failed = false;
            try {
                spool->write("x", 1);
            } catch (const IoException& e) {
                failed = e.syscall() == "write";
            }
            // Distinct exit codes tell the failing checks apart.
            if (!failed)
                ::_exit(10);
            if (!spool->isBuffer() || spool->tell() != 20000)
                ::_exit(11);
            // rmdir succeeds only on an empty directory, so it proves the partly written file was
            // removed. The directory is then recreated for the retry.
            if (::rmdir(directory.c_str()) != 0) // the file is gone
                ::_exit(12);
            ::mkdir(directory.c_str(), 0700);

            // With the limit restored, the same spool retries the move and ends as a file holding
            // all the content.
            limit.rlim_cur = original;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            writeAll(*spool, "x");
            if (!spool->isFile() || readBack(*spool) != kept + "x")
                ::_exit(13);
        }
    } fill;
    // The child gets its own subdirectory, so the rmdir check sees only the spool file.
    fill.directory = path("spool");
    ASSERT_EQ(::mkdir(fill.directory.c_str(), 0700), 0);
    base::SharedPtr<base::Process> child = base::Process::create(fill);
    EXPECT_NO_THROW(child.reset());
}

TEST_F(SpoolerTest, LeftoversOfAKilledWriterAreRemovedAndNothingElse)
{
    // A writer that ends without releasing its spool, as a killed one does.
    struct Killed : base::Task {
        std::string directory;
        void run() override
        {
            Spooler spooler(SpoolerConfig(4, Path(directory), "spool-", PERM_USER_RW));
            base::SharedPtr<SpoolDevice> spool = spooler.spool();
            // _exit skips all destructors, so the spool is never released and its file stays
            // behind.
            writeAll(*spool, "more than four");
            ::_exit(spool->isFile() ? 0 : 10);
        }
    } killed;
    killed.directory = dir();
    EXPECT_NO_THROW(base::Process::create(killed).reset());
    ASSERT_EQ(1u, files().size());
    const std::string left = files().front();

    const std::string outside = path("target");
    // Decoys that removeLeftovers must keep: prefixed names with seven or nine characters or a
    // non-alphanumeric character, another prefix, no prefix, a plain target file, and the
    // directory, symlink and nested file below.
    for (const char* name : {"spool-ABCDEFG", "spool-ABCDEFGHI", "spool-ABC_EFGH", "other-ABCDEFGH", "ABCDEFGH",
                             "target"})
        writeAll(*DiskFilesystem::instance().openDiskFile(Path(path(name)), OPEN_WRITE | OPEN_CREATE, PERM_USER_RW),
                 "x");
    ASSERT_EQ(0, ::mkdir(path("spool-Director").c_str(), 0700));
    // The symlink's name matches the pattern, and the check on the outside file shows its target
    // survives.
    ASSERT_EQ(0, ::symlink(outside.c_str(), path("spool-LinkLink").c_str()));
    ASSERT_EQ(0, ::mkdir(path("sub").c_str(), 0700));
    writeAll(*DiskFilesystem::instance().openDiskFile(Path(path("sub/spool-ABCDEFGH")), OPEN_WRITE | OPEN_CREATE,
                                                      PERM_USER_RW),
             "x");
    const std::size_t before = files().size();

    // With an empty prefix nothing is removed, not even ABCDEFGH or the writer's own leftover.
    EXPECT_EQ(0u, Spooler(config(4, "")).removeLeftovers(keptNone));
    EXPECT_EQ(before, files().size());

    // With the writer's prefix, exactly the killed writer's file goes, and a second pass finds
    // nothing.
    EXPECT_EQ(1u, Spooler(config(4, "spool-")).removeLeftovers(keptNone));
    std::vector<std::string> after = files();
    EXPECT_EQ(before - 1, after.size());
    EXPECT_EQ(after.end(), std::find(after.begin(), after.end(), left));
    // The matching file under sub is kept: only the directory's own entries are considered.
    EXPECT_TRUE(DiskFilesystem::instance().isFile(Path(path("sub/spool-ABCDEFGH"))));
    EXPECT_TRUE(DiskFilesystem::instance().isFile(Path(outside)));
    EXPECT_EQ(0u, Spooler(config(4, "spool-")).removeLeftovers(keptNone));
}

TEST_F(SpoolerTest, LeftoversOfAMissingDirectoryThrow)
{
    // A missing spool directory makes removeLeftovers throw rather than report zero.
    EXPECT_THROW(Spooler(SpoolerConfig(4, Path(path("missing")), "spool-", PERM_USER_RW)).removeLeftovers(keptNone),
                 IoException);
}

// The disk, except that removing the files of the given names fails as the
// removal of a file on a busy or read-only mount does: no permission trick
// makes a removal fail for root.
class StubbornFilesystem : public DiskFilesystem {
public:
    explicit StubbornFilesystem(const std::set<std::string>& stubborn) : m_stubborn(stubborn) {}

    // Matches on the last component only. For a matching name it fails with EBUSY before any
    // removal is tried, and other names go to the real unlink.
    void unlink(const Path& path) override
    {
        if (m_stubborn.count(path.getFilename()) != 0)
            throw UnixIoException::fromErrno("unlink", EBUSY, __FILE__, __LINE__);
        DiskFilesystem::unlink(path);
    }

private:
    std::set<std::string> m_stubborn;
};

// Whichever the listing names first, a leftover that stays is told by its
// path and the others go.
TEST_F(SpoolerTest, LeftoverThatCannotBeRemovedIsToldAndTheOthersGo)
{
    for (const char* name : {"spool-AAAAAAAA", "spool-BBBBBBBB", "spool-CCCCCCCC", "spool-DDDDDDDD"})
        writeAll(*DiskFilesystem::instance().openDiskFile(Path(path(name)), OPEN_WRITE | OPEN_CREATE, PERM_USER_RW),
                 "x");
    StubbornFilesystem filesystem({"spool-BBBBBBBB", "spool-DDDDDDDD"});
    std::map<std::string, std::string> kept;
    const auto keep = [&kept](const Path& p, const IoException& e) { kept[p.toString()] = e.message(); };
    // The return value counts the kept files, 2 here. keep receives each one with its full path
    // and the message of the EBUSY failure.
    EXPECT_EQ(2u, Spooler(config(4, "spool-")).removeLeftovers(keep, filesystem));
    const std::map<std::string, std::string> expected{
        {path("spool-BBBBBBBB"), "unlink: Device or resource busy"},
        {path("spool-DDDDDDDD"), "unlink: Device or resource busy"}};
    EXPECT_EQ(expected, kept);
    std::vector<std::string> left = files();
    std::sort(left.begin(), left.end());
    EXPECT_EQ((std::vector<std::string>{"spool-BBBBBBBB", "spool-DDDDDDDD"}), left);
}
