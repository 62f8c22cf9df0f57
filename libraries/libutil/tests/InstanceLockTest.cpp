// The instance lock: one holder at a time, named in the refusal; shared
// with a forked child, so it outlives the parent's copy; a file left by a
// holder that died is taken over; anything but a regular file of one name
// refused, and left as it was.
#include "libutil/InstanceLock.h"

#include "ForkedChild.h"
#include "libbase/UniquePtr.h"
#include "libdebug/tests/MessageOf.h"
#include "liblog/tests/TempDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::util;
using namespace tamrix::util::test;
using tamrix::debug::test::messageOf;
using tamrix::log::testing::TempDirectory;

namespace {

std::string pidLine(pid_t pid)
{
    return std::to_string(pid) + "\n";
}

std::string refusal(const std::string& pid, const std::string& path)
{
    return "another instance (process " + pid + ") holds the lock file '" + path + "'";
}

} // namespace

TEST(InstanceLockTest, SecondHolderIsRefusedWithTheFirstOnesPid)
{
    TempDirectory tmp;
    const std::string path = tmp.path() + "/daemon.lock";
    {
        // Mode 0644, whatever the umask lets through.
        const mode_t old = ::umask(0);
        InstanceLock first(path);
        ::umask(old);
        EXPECT_EQ(contentOf(path), pidLine(::getpid()));
        struct stat status = {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0644u);

        // Another open of the file is another holder, in this process too.
        EXPECT_EQ(messageOf([&] { InstanceLock second(path); }), refusal(std::to_string(::getpid()), path));
        EXPECT_EQ(contentOf(path), pidLine(::getpid()));

        // A holder that has not written its pid yet.
        ASSERT_EQ(0, ::truncate(path.c_str(), 0));
        EXPECT_EQ(messageOf([&] { InstanceLock second(path); }),
                  "another instance holds the lock file '" + path + "'");
    }
    // Released, and the file stays for the next holder.
    EXPECT_TRUE(exists(path));
    InstanceLock again(path);
    EXPECT_EQ(contentOf(path), pidLine(::getpid()));
}

// As a daemon that detaches or runs under its supervisor: the child goes on
// holding the lock after the parent let go of its copy, until it ends.
TEST(InstanceLockTest, AForkedChildKeepsTheLock)
{
    TempDirectory tmp;
    const std::string path = tmp.path() + "/daemon.lock";
    const std::string release = tmp.path() + "/release";
    base::UniquePtr<InstanceLock> lock(new InstanceLock(path));
    Child child([&] { return waitUntil([&] { return exists(release); }, 60) ? 0 : 1; });
    lock = base::UniquePtr<InstanceLock>();

    EXPECT_EQ(messageOf([&] { InstanceLock second(path); }), refusal(std::to_string(::getpid()), path));
    writeText(release, "");
    EXPECT_TRUE(exitedWith(child.wait(30), 0));
    InstanceLock after(path);
    EXPECT_EQ(contentOf(path), pidLine(::getpid()));
}

// A holder killed outright leaves the file with its pid, but no lock.
TEST(InstanceLockTest, TheFileOfAHolderThatDiedIsTakenOver)
{
    TempDirectory tmp;
    const std::string path = tmp.path() + "/daemon.lock";
    Child holder([&] {
        InstanceLock lock(path);
        ::_exit(0);
        return 0;
    });
    ASSERT_TRUE(exitedWith(holder.wait(30), 0));
    EXPECT_EQ(contentOf(path), pidLine(holder.pid()));
    writeText(path, "123456789012345678901234567890\n");

    InstanceLock lock(path);
    EXPECT_EQ(contentOf(path), pidLine(::getpid()));
}

TEST(InstanceLockTest, OnlyARegularFileIsLocked)
{
    TempDirectory tmp;
    const std::string victim = tmp.path() + "/victim";
    writeText(victim, "precious\n");
    const std::string link = tmp.path() + "/link.lock";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    const std::string directory = tmp.path() + "/dir.lock";
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    const std::string fifo = tmp.path() + "/fifo.lock";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string hardLink = tmp.path() + "/hard.lock";
    ASSERT_EQ(::link(victim.c_str(), hardLink.c_str()), 0);

    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {link, std::strerror(ELOOP)},
        {directory, std::strerror(EISDIR)},
        {fifo, "Not a regular file"},
        {hardLink, "More than one link to the file"},
        {tmp.path() + "/missing/daemon.lock", std::strerror(ENOENT)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageOf([&] { InstanceLock lock(c.path); }),
                  "cannot lock '" + c.path + "': open: " + c.reason);
    EXPECT_EQ(contentOf(victim), "precious\n");
}
