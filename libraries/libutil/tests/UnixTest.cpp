// The identity and pid-file functions on their own.
#include "libutil/Unix.h"

#include "ForkedChild.h"
#include "libdebug/tests/MessageOf.h"
#include "libio/Path.h"
#include "liblog/tests/TempDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

using namespace tamrix;
using namespace tamrix::util;
using namespace tamrix::util::test;
using tamrix::debug::test::messageOf;
using tamrix::log::testing::TempDirectory;

TEST(UnixTest, UserAndGroupLookups)
{
    EXPECT_EQ(getUserId("root"), 0u);
    // This expects the "nobody" account to have uid 65534 on the test system.
    EXPECT_EQ(getUserId("nobody"), 65534u);
    EXPECT_EQ(getGroupId("root"), 0u);
    EXPECT_EQ(getUserId(), static_cast<std::uint32_t>(::getuid()));
    EXPECT_EQ(getUsername(0), "root");
    EXPECT_EQ(getUsername(), getUsername(::getuid()));

    EXPECT_THROW(getUserId(""), debug::InvalidArgumentException);
    EXPECT_EQ(messageOf([] { getUserId(""); }), "Empty user id");
    EXPECT_EQ(messageOf([] { getGroupId(""); }), "Empty group id");
    EXPECT_EQ(messageOf([] { getUserId("no-such-user-here"); }), "getpwnam_r: cannot get user name");
    // "0" is looked up as a user name, not taken as a numeric id, so it fails like any unknown
    // name.
    EXPECT_EQ(messageOf([] { getUserId("0"); }), "getpwnam_r: cannot get user name");
    EXPECT_EQ(messageOf([] { getGroupId("no-such-group-here"); }),
              "getgrnam_r: cannot get group name");
    // A uid with no passwd entry is reported with the getpwuid message.
    EXPECT_EQ(messageOf([] { getUsername(4000000000u); }), "getpwuid: cannot get user name");
    // A failing chdir is reported with the system's error text.
    EXPECT_EQ(messageOf([] { changeDirectory("/no/such/directory"); }),
              std::string("chdir: ") + std::strerror(ENOENT));
    EXPECT_EQ(getCanonicalName("localhost"), "localhost");
}

TEST(UnixTest, PidFiles)
{
    TempDirectory tmp;
    const std::string path = tmp.path() + "/x.pid";
    const std::string own = std::to_string(::getpid()) + "\n";

    // The old, longer content must be fully replaced, so the file holds only the pid and a
    // newline.
    writeText(path, "a much longer old content\n");
    writePidfile(path);
    EXPECT_EQ(contentOf(path), own);
    removePidfile(path);
    EXPECT_FALSE(exists(path));

    // Another process's file stays.
    writeText(path, "1\n");
    // The file holds pid 1, not this process's pid, so removePidfile leaves it in place.
    removePidfile(path);
    EXPECT_EQ(contentOf(path), "1\n");

    // An empty file, a lone newline, a missing newline, a non-digit, an extra line and an overlong
    // number are each rejected, and the file is kept.
    for (const char* bad : {"", "\n", "123", "12a\n", "1\n\n", "123456789012\n"}) {
        writeText(path, bad);
        EXPECT_EQ(messageOf([&] { removePidfile(path); }), path + ": Invalid pid file") << bad;
        EXPECT_TRUE(exists(path));
    }
    EXPECT_EQ(messageOf([&] { removePidfile(tmp.path() + "/missing"); }),
              tmp.path() + "/missing: open: " + std::strerror(ENOENT));

    const std::string link = tmp.path() + "/link.pid";
    // writePidfile fails on the symbolic link with ELOOP, and the target file keeps the last
    // content written to it.
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    EXPECT_EQ(messageOf([&] { writePidfile(link); }),
              link + ": open: " + std::strerror(ELOOP));
    EXPECT_EQ(contentOf(path), "123456789012\n");
}
