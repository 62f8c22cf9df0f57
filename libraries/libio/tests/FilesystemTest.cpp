/*
 * gtest cases for DiskFilesystem and DiskFile inside a scratch directory from ScratchDir. They
 * cover temp name drawing and retry, existence and type tests, stat conversion, directory
 * operations, open modes, nofollow, descriptor ownership on release, and the advisory lock across
 * processes. The fixture holds the singleton, and failure() runs an action and returns the call
 * name and error code of the IoException it throws, or "none" if it throws nothing.
 * CrowdedFilesystem refuses the first three names it is given, to check that tempFile retries
 * through the virtual openFile.
 */
#include "ScratchDir.h"

#include "libbase/posix/Process.h"
#include "libbase/Task.h"
#include "libio/Directory.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libio/Stat.h"
#include "libio/posix/DiskFile.h"
#include "libio/posix/DiskFilesystem.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tamrix;
using namespace tamrix::io;

namespace {

class FilesystemTest : public io_test::ScratchDir {
protected:
    DiskFilesystem& fs = DiskFilesystem::instance();

    void touch(const std::string& name)
    {
        // The returned pointer is dropped at once, which closes the new empty file.
        fs.openFile(Path(path(name)), OPEN_WRITE | OPEN_CREATE, PERM_USER_RW);
    }

    // The call name and code of the IoException the action throws.
    template <class Action>
    std::pair<std::string, IoErrorCode> failure(Action action)
    {
        try {
            action();
        } catch (const IoException& e) {
            return {e.syscall(), e.errorcode()};
        }
        // "none" marks that the action threw nothing.
        return {"none", IO_ERROR_UNKNOWN};
    }
};

// Fails with "exists" the first times, then opens for real.
class CrowdedFilesystem : public DiskFilesystem {
public:
    base::SharedPtr<File> openFile(const Path& path, const OpenMode& mode,
                                   const AccessPermissions& permissions) override
    {
        names.push_back(path.getFilename());
        // The first three calls throw "exists"; the fourth opens for real. names records every
        // name drawn.
        if (names.size() <= 3)
            throw IoException("open", "taken", IO_ERROR_EXISTS, __FILE__, __LINE__);
        return DiskFilesystem::openFile(path, mode, permissions);
    }
    std::vector<std::string> names;
};

std::string readAll(File& file)
{
    std::string text;
    char buffer[64];
    // Reads 64 bytes at a time from the current position until a read returns 0.
    for (std::size_t n; (n = file.read(buffer, sizeof(buffer))) != 0;)
        text.append(buffer, n);
    return text;
}

} // namespace

TEST_F(FilesystemTest, TempNamesUseLettersAndDigits)
{
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        const std::string name = Filesystem::tempName("");
        ASSERT_EQ(name.size(), 8u);
        for (char c : name)
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
        names.insert(name);
    }
    // 200 draws of 8 letters or digits, all distinct.
    EXPECT_EQ(names.size(), 200u);
    const std::string prefixed = Filesystem::tempName("tmp-");
    // The prefix is kept and 8 characters follow it: 4 + 8 = 12.
    EXPECT_EQ(prefixed.size(), 12u);
    EXPECT_EQ(prefixed.substr(0, 4), "tmp-");
}

TEST_F(FilesystemTest, TempFileDrawsAgainWhileTheNameExists)
{
    CrowdedFilesystem crowded;
    Path file(dir());
    base::SharedPtr<File> opened = crowded.tempFile(file, "sp-", PERM_USER_RW);
    // Three refused names plus one real open make 4 calls.
    ASSERT_EQ(crowded.names.size(), 4u);
    EXPECT_EQ(file.getDirectory(), Path(dir()));
    EXPECT_EQ(file.getFilename(), crowded.names.back());
    EXPECT_TRUE(fs.isFile(file));
    Stat s;
    opened->fstat(s);
    EXPECT_EQ(s.permissions, PERM_USER_RW);
    EXPECT_EQ(opened->write("x", 1), 1u);

    Path missing(path("missing"));
    // A missing directory fails the open with not-found instead of retrying.
    EXPECT_EQ(failure([&] { fs.tempFile(missing, "", PERM_USER_RW); }),
              std::make_pair(std::string("open"), IO_ERROR_NOT_FOUND));
    Path missingDir(path("missing"));
    EXPECT_EQ(failure([&] { fs.tempDirectory(missingDir, "", PERM_USER_RWX); }),
              std::make_pair(std::string("mkdir"), IO_ERROR_NOT_FOUND));

    Path sub(dir());
    fs.tempDirectory(sub, "d-", PERM_USER_RWX);
    EXPECT_TRUE(fs.isDirectory(sub));
    EXPECT_EQ(sub.getFilename().substr(0, 2), "d-");
}

TEST_F(FilesystemTest, TestsExistenceAndType)
{
    touch("file");
    // A link whose target does not exist.
    ASSERT_EQ(::symlink(path("nowhere").c_str(), path("dangling").c_str()), 0);
    ASSERT_EQ(::symlink(path("file").c_str(), path("link").c_str()), 0);

    Stat s;
    EXPECT_FALSE(fs.stat(Path(path("missing")), s, true));
    // A regular file used as a directory gives ENOTDIR, which stat reports as false rather than
    // throwing.
    EXPECT_FALSE(fs.stat(Path(path("file/below")), s, true));
    EXPECT_FALSE(fs.isDirectory(Path(path("file/below"))));
    EXPECT_TRUE(fs.isLink(Path(path("dangling"))));
    // exists follows the link, so a dangling link does not exist, while isLink looks at the link
    // itself.
    EXPECT_FALSE(fs.exists(Path(path("dangling"))));
    EXPECT_TRUE(fs.isFile(Path(path("link"))));
    EXPECT_TRUE(fs.isLink(Path(path("link"))));
    EXPECT_FALSE(fs.isLink(Path(path("file"))));
    EXPECT_TRUE(fs.isDirectory(Path(dir())));
    EXPECT_FALSE(fs.isFile(Path(dir())));

    if (::geteuid() != 0) { // root searches any directory
        ASSERT_EQ(::mkdir(path("closed").c_str(), 0700), 0);
        ASSERT_EQ(::chmod(path("closed").c_str(), 0), 0);
        // EACCES from the closed directory is not treated as "missing": it throws under "stat" as
        // access denied.
        EXPECT_EQ(failure([&] { fs.exists(Path(path("closed/x"))); }),
                  std::make_pair(std::string("stat"), IO_ERROR_ACCESS_DENIED));
    }
}

TEST_F(FilesystemTest, StatConvertsTheRecord)
{
    const Stat fresh;
    // A default Stat is all zero, empty and of unknown type.
    EXPECT_EQ(fresh.type, TYPE_UNKNOWN);
    EXPECT_EQ(fresh.device, 0u);
    EXPECT_EQ(fresh.size, 0);
    EXPECT_TRUE(fresh.permissions.empty());
    EXPECT_EQ(fresh.modificationTime.seconds(), 0.0);

    base::SharedPtr<File> file =
        fs.openFile(Path(path("f")), OPEN_WRITE | OPEN_CREATE, PERM_USER_RW);
    file->write("hello", 5);
    // 02751 is setgid plus 0751, checked bit by bit below.
    ASSERT_EQ(::chmod(path("f").c_str(), 02751), 0);

    Stat s;
    ASSERT_TRUE(fs.stat(Path(path("f")), s, true));
    struct stat raw;
    ASSERT_EQ(::stat(path("f").c_str(), &raw), 0);
    EXPECT_EQ(s.type, TYPE_FILE);
    EXPECT_EQ(s.size, 5);
    EXPECT_EQ(toMode(s.permissions), 0751u);
    EXPECT_TRUE(s.specialModes & MODE_SETGID);
    EXPECT_FALSE(s.specialModes & MODE_SETUID);
    EXPECT_EQ(s.inode, raw.st_ino);
    EXPECT_EQ(s.device, raw.st_dev);
    EXPECT_EQ(s.uid, raw.st_uid);
    EXPECT_EQ(s.gid, raw.st_gid);
    EXPECT_EQ(s.links, 1u);
    EXPECT_EQ(s.modificationTime.seconds(), static_cast<double>(raw.st_mtime));

    Stat viaFile;
    file->fstat(viaFile);
    EXPECT_EQ(viaFile.inode, s.inode);

    // clear() returns the record to the default values, and swap exchanges whole records.
    s.clear();
    EXPECT_EQ(s.type, TYPE_UNKNOWN);
    EXPECT_EQ(s.inode, 0u);
    Stat other;
    other.size = 9;
    s.swap(other);
    EXPECT_EQ(s.size, 9);
    EXPECT_EQ(other.size, 0);

    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    ASSERT_TRUE(fs.stat(Path(path("fifo")), s, true));
    EXPECT_EQ(s.type, TYPE_FIFO);
    // A fifo and a character device map to their own types.
    ASSERT_TRUE(fs.stat(Path("/dev/null"), s, true));
    EXPECT_EQ(s.type, TYPE_CHARACTER_DEVICE);
}

TEST_F(FilesystemTest, DirectoryOperationsNameTheFailedCall)
{
    fs.mkdir(Path(path("d")), PERM_USER_RWX);
    // Each failure names the POSIX call; move reports "rename".
    EXPECT_EQ(failure([&] { fs.mkdir(Path(path("d")), PERM_USER_RWX); }),
              std::make_pair(std::string("mkdir"), IO_ERROR_EXISTS));
    touch("d/f");
    fs.move(Path(path("d/f")), Path(path("d/g")));
    EXPECT_TRUE(fs.isFile(Path(path("d/g"))));
    EXPECT_EQ(failure([&] { fs.move(Path(path("d/f")), Path(path("d/h"))); }),
              std::make_pair(std::string("rename"), IO_ERROR_NOT_FOUND));
    // A regular file given to rmdir fails with ENOTDIR.
    EXPECT_EQ(failure([&] { fs.rmdir(Path(path("d/g"))); }),
              std::make_pair(std::string("rmdir"), IO_ERROR_NOT_DIRECTORY));
    fs.unlink(Path(path("d/g")));
    EXPECT_EQ(failure([&] { fs.unlink(Path(path("d/g"))); }),
              std::make_pair(std::string("unlink"), IO_ERROR_NOT_FOUND));

    base::SharedPtr<Directory> listing = fs.openDir(Path(path("d")));
    EXPECT_EQ(listing->dirname(), Path(path("d")));
    std::multiset<std::string> seen;
    for (std::string name; listing->next(name);)
        seen.insert(name);
    // An empty directory lists only "." and "..". Once the end is reached next() stays false until
    // rewind().
    EXPECT_EQ(seen, (std::multiset<std::string>{".", ".."}));
    std::string name;
    EXPECT_FALSE(listing->next(name));
    listing->rewind();
    EXPECT_TRUE(listing->next(name));
    // The reset runs the Close policy; closedir succeeds, so nothing is thrown.
    EXPECT_NO_THROW(listing.reset());

    fs.rmdir(Path(path("d")));
    EXPECT_FALSE(fs.exists(Path(path("d"))));
    EXPECT_EQ(failure([&] { fs.openDir(Path(path("d"))); }),
              std::make_pair(std::string("opendir"), IO_ERROR_NOT_FOUND));
}

TEST_F(FilesystemTest, SyncDirectoryNamesTheFailedCall)
{
    fs.mkdir(Path(path("d")), PERM_USER_RWX);
    EXPECT_NO_THROW(fs.syncDirectory(Path(path("d"))));
    touch("f");
    // A regular file fails at the O_DIRECTORY open with ENOTDIR, before fsync is reached.
    EXPECT_EQ(failure([&] { fs.syncDirectory(Path(path("f"))); }),
              std::make_pair(std::string("open"), IO_ERROR_NOT_DIRECTORY));
    EXPECT_EQ(failure([&] { fs.syncDirectory(Path(path("missing"))); }),
              std::make_pair(std::string("open"), IO_ERROR_NOT_FOUND));
}

TEST_F(FilesystemTest, OpensFilesWithTheirModes)
{
    touch("f");
    // An exclusive create of an existing name fails with "exists".
    EXPECT_EQ(failure([&] {
                  fs.openFile(Path(path("f")), OPEN_WRITE | OPEN_CREATE | OPEN_EXCLUSIVE,
                              PERM_USER_RW);
              }),
              std::make_pair(std::string("open"), IO_ERROR_EXISTS));

    base::SharedPtr<File> rw = fs.openFile(Path(path("f")), OPEN_READ | OPEN_WRITE, PERM_USER_RW);
    EXPECT_EQ(rw->write("0123456789", 10), 10u);
    EXPECT_EQ(rw->tell(), 10);
    // At position 10 of 10 bytes, truncate removes nothing.
    rw->truncate(); // at the end: keeps everything
    // 10 - 4 = 6, so reading from there gives "6789".
    EXPECT_EQ(rw->seek(-4, FROM_END), 6);
    EXPECT_EQ(readAll(*rw), "6789");
    EXPECT_EQ(rw->seek(2, FROM_BEGIN), 2);
    EXPECT_EQ(rw->seek(1, FROM_CURRENT), 3);
    // Cut at position 3, which leaves "012".
    rw->truncate();
    rw->sync();
    rw->seek(0, FROM_BEGIN);
    EXPECT_EQ(readAll(*rw), "012");
    EXPECT_GT(rw->blockSize(), 0u);
    EXPECT_LE(rw->blockSize(), 16384u);
    try {
        // 7 is not a SeekReference value, so the seek fails an assertion instead of reaching the
        // system.
        rw->seek(0, static_cast<SeekReference>(7));
        ADD_FAILURE() << "invalid origin accepted";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "invalid seek reference");
    }
    rw->seek(0, FROM_BEGIN);
    rw->truncate();
    Stat s;
    rw->fstat(s);
    EXPECT_EQ(s.size, 0);

    // Appending ignores the position; truncation empties on open.
    {
        // "ab" goes in first; after the seek to 0, "cd" still lands at the end, giving "abcd".
        // Leaving the block closes the descriptor.
        base::SharedPtr<File> a = fs.openFile(Path(path("f")), OPEN_WRITE | OPEN_APPEND, PERM_USER_RW);
        a->write("ab", 2);
        a->seek(0, FROM_BEGIN);
        a->write("cd", 2);
    }
    rw->seek(0, FROM_BEGIN);
    EXPECT_EQ(readAll(*rw), "abcd");
    // Truncation happens at the open itself, as the other descriptor's fstat shows.
    fs.openFile(Path(path("f")), OPEN_WRITE | OPEN_TRUNCATE, PERM_USER_RW);
    rw->fstat(s);
    EXPECT_EQ(s.size, 0);

    base::SharedPtr<File> ro = fs.openFile(Path(path("f")), OpenMode(OPEN_READ), PERM_USER_RW);
    // The descriptor was opened read-only, so the failure comes from the write call.
    EXPECT_EQ(failure([&] { ro->write("x", 1); }).first, "write");
    EXPECT_EQ(ro->openMode(), OpenMode(OPEN_READ));
}

TEST_F(FilesystemTest, NoFollowRefusesALinkAsLastComponent)
{
    touch("target");
    ASSERT_EQ(::symlink(path("target").c_str(), path("link").c_str()), 0);
    const OpenMode mode = OPEN_READ | OPEN_WRITE;
    OpenMode noFollow(mode);
    noFollow.set(OPEN_NOFOLLOW);
    // O_NOFOLLOW refuses a link as the last component. Without the flag the link is followed, and
    // the target itself opens normally with the flag.
    EXPECT_EQ(failure([&] { fs.openFile(Path(path("link")), noFollow, PERM_USER_RW); }).first, "open");
    EXPECT_TRUE(fs.openFile(Path(path("link")), mode, PERM_USER_RW).get() != nullptr);
    EXPECT_TRUE(fs.openFile(Path(path("target")), noFollow, PERM_USER_RW).get() != nullptr);
}

TEST_F(FilesystemTest, ReleasingClosesOnlyWhatWasOpened)
{
    base::SharedPtr<DiskFile> file =
        fs.openDiskFile(Path(path("f")), OPEN_WRITE | OPEN_CREATE, PERM_USER_RW);
    const int fd = file->handle();
    EXPECT_NO_THROW(file.reset());
    // F_GETFD failing shows the CloseFile policy closed the descriptor.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);

    const int mine = ::open(path("f").c_str(), O_RDONLY);
    ASSERT_GE(mine, 0);
    base::SharedPtr<DiskFile> wrapped = fs.openFd(mine, OpenMode(OPEN_READ));
    EXPECT_EQ(wrapped->handle(), mine);
    wrapped.reset();
    // Releasing a wrapper from openFd leaves the caller's descriptor open.
    EXPECT_NE(::fcntl(mine, F_GETFD), -1);
    ::close(mine);

    Path temp(dir());
    // Unlinked right after the open: the name is gone, but the file still reads and writes, and
    // the mode keeps OPEN_UNLINK.
    base::SharedPtr<DiskFile> anonymous = fs.openTempfile(temp, "u-", PERM_USER_RW, true);
    EXPECT_FALSE(fs.exists(temp));
    EXPECT_EQ(anonymous->write("data", 4), 4u);
    anonymous->seek(0, FROM_BEGIN);
    EXPECT_EQ(readAll(*anonymous), "data");
    EXPECT_TRUE(anonymous->openMode() & OPEN_UNLINK);

    Path named(dir());
    base::SharedPtr<DiskFile> kept = fs.openTempfile(named, "k-", PERM_USER_RW, false);
    EXPECT_TRUE(fs.isFile(named));
    // The "k-" prefix plus 8 drawn characters makes 10.
    EXPECT_EQ(named.getFilename().size(), 10u);
}

TEST_F(FilesystemTest, LockExcludesOtherProcessesAndSurvivesSignals)
{
    base::SharedPtr<DiskFile> file =
        fs.openDiskFile(Path(path("lock")), OPEN_READ | OPEN_WRITE | OPEN_CREATE, PERM_USER_RW);
    // The parent holds the lock for the whole time the child waits.
    file->lock();

    // The child waits for the lock; a signal whose handler does not restart
    // system calls arrives while it waits.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    struct Waiter : base::Task {
        std::string name;
        int ready;
        void run() override
        {
            // sa_flags is zero, so there is no SA_RESTART, and a blocked fcntl is interrupted by
            // the signal.
            struct sigaction action = {};
            action.sa_handler = [](int) {};
            ::sigaction(SIGUSR1, &action, nullptr);
            const int fd = ::open(name.c_str(), O_RDWR);
            struct flock probe = {};
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            // Held by the parent: a test without waiting must fail.
            if (::fcntl(fd, F_SETLK, &probe) == 0)
                ::_exit(5);
            base::SharedPtr<DiskFile> mine = DiskFilesystem::instance().openFd(fd, OPEN_READ | OPEN_WRITE);
            // Tells the parent the child has passed the probe and is about to wait.
            if (::write(ready, "r", 1) != 1)
                ::_exit(6);
            mine->lock();
            mine->unlock();
        }
    } waiter;
    waiter.name = path("lock");
    waiter.ready = ready[1];
    base::SharedPtr<base::Process> child = base::Process::create(waiter);
    char c;
    // Blocks until the child is ready, so the signal arrives while the child is waiting for the
    // lock and not before.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ::usleep(50 * 1000); // into the wait for the lock
    ::kill(static_cast<pid_t>(child->pid()), SIGUSR1);
    ::usleep(50 * 1000);
    // Had lock() returned or thrown on the interruption, the child would have gone on and ended;
    // it is still running.
    EXPECT_TRUE(child->isAlive()); // still waiting for the lock
    file->unlock();
    // Releasing the child is expected not to throw once the parent's unlock lets the child take
    // and drop the lock.
    EXPECT_NO_THROW(child.reset());
}

TEST(PermissionsTest, NamedSetsAreTheirModes)
{
    // Each named set converts to its octal mode, and back again.
    const std::pair<AccessPermissions, unsigned int> sets[] = {
        {PERM_USER_RO, 0400},  {PERM_GROUP_RO, 0440},  {PERM_ALL_RO, 0444},
        {PERM_USER_RW, 0600},  {PERM_GROUP_RW, 0660},  {PERM_ALL_RW, 0666},
        {PERM_USER_RWX, 0700}, {PERM_GROUP_RWX, 0770}, {PERM_ALL_RWX, 0777},
    };
    for (const auto& set : sets) {
        EXPECT_EQ(toMode(set.first), set.second);
        EXPECT_EQ(fromMode(set.second), set.first);
    }
    EXPECT_EQ(toMode(OTHERS_EXECUTE | USER_READ), 0401u);
    // fromMode ignores bits above 0777, so 04751 reads the same as 0751.
    EXPECT_EQ(fromMode(04751), fromMode(0751)); // only the permission bits
}
