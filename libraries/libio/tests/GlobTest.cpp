/*
 * Compares glob with bash on a scratch tree that SetUp builds, with names chosen for bracket sets,
 * ranges, literal brackets, leading dots and wildcards in middle components. expand gives glob's
 * matches as strings. The fixture's bash helper runs the same pattern through bash with nullglob
 * in the C locale. Both sides are sorted before comparison, and fixed expectations guard against a
 * comparison that passes vacuously. Further tests cover arbitrary bytes in names, many-star
 * patterns, patterns without wildcards, grouping of results by directory, the root and empty
 * paths, and a filesystem whose directory listing throws.
 */
#include "ScratchDir.h"

#include "libio/Glob.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libio/posix/DiskFilesystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tamrix;
using namespace tamrix::io;

namespace {

// Every test starts from the same tree. Names go through ScratchDir's path() both when they are
// created and when they are matched.
class GlobTest : public io_test::ScratchDir {
protected:
    void SetUp() override
    {
        const char* const dirs[] = {"conf.d", "a",     "a/x",   "a/y",
                                    "a/z",    "a/x/c", "a/y/c", "sub-dir"};
        for (const char* d : dirs)
            ASSERT_EQ(::mkdir(path(d).c_str(), 0700), 0) << d;
        // "file].txt", "file[].txt" and "file[ab" let brackets that form no valid set be matched
        // as literal characters. "B.TXT" tests case, and ".profile" and ".hidden.conf" test how a
        // leading dot is treated compared with bash.
        const char* const files[] = {
            "conf.d/a.conf",
            "conf.d/b.conf",
            "conf.d/.hidden.conf",
            "conf.d/notes.txt",
            "file1.txt",
            "file2.txt",
            "filex.txt",
            "file].txt",
            "file[].txt",
            "file[ab",
            "file-.txt",
            "fileb.txt",
            "abc",
            "ac",
            "abbc",
            "a+b.txt",
            "aab.txt",
            "a.txt",
            "B.TXT",
            ".profile",
            "a/x/one.conf",
            "a/x/two.conf",
            "a/y/three.conf",
            "a/z/c",
            "a/file",
            "sub-dir/c",
        };
        for (const char* f : files) {
            // O_EXCL makes setup fail if a name is listed twice or already exists.
            const int fd = ::open(path(f).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0) << f;
            ::close(fd);
        }
    }

    std::vector<std::string> expand(const std::string& pattern)
    {
        std::vector<std::string> names;
        for (const Path& p : glob(Path(path(pattern)), DiskFilesystem::instance()))
            names.push_back(p.toString());
        return names;
    }

    // What bash makes of the same pattern (no match gives nothing). The
    // pattern reaches bash as an unquoted expansion, so it is globbed as is.
    std::vector<std::string> bash(const std::string& pattern)
    {
        // The pattern arrives as $1 and is expanded unquoted in the for loop, so bash globs it.
        // nullglob turns no match into no output instead of the pattern itself. 2>&1 folds any
        // error text into the names, so an error shows up as a mismatch.
        const std::string command =
            "LC_ALL=C bash -c 'shopt -s nullglob; for f in $1; do printf \"%s\\n\" \"$f\"; done' "
            "bash '" +
            path(pattern) + "' 2>&1";
        std::vector<std::string> names;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            ADD_FAILURE() << "popen";
            return names;
        }
        char line[4096];
        // Each output line is one name. A name that contains a line feed would come back split, so
        // such names are checked only through expand.
        while (std::fgets(line, sizeof line, pipe)) {
            std::string name(line);
            if (!name.empty() && name.back() == '\n')
                name.pop_back();
            names.push_back(name);
        }
        // Zero from pclose means bash exited with status 0.
        EXPECT_EQ(::pclose(pipe), 0);
        return names;
    }

    // Bash sorts its matches, while glob keeps listing order (see PlainNamesAndOrder), so both
    // sides are sorted before comparing.
    static std::vector<std::string> sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Throws where a directory would be listed.
class UnreadableFilesystem : public DiskFilesystem {
public:
    // Every listing throws IoException with syscall "opendir". A pattern that needs a directory
    // listing fails, while a plain path can still be resolved.
    base::SharedPtr<Directory> openDir(const Path&) override
    {
        throw IoException("opendir", "Permission denied", IO_ERROR_ACCESS_DENIED, __FILE__,
                          __LINE__);
    }
};

} // namespace

TEST_F(GlobTest, AgreesWithBash)
{
    // Among these: "]" as the first set member, "-" at either end of a set, "!" negation,
    // wildcards in a middle component, a missing directory and a regular file used as a directory.
    const char* const patterns[] = {
        "conf.d/*.conf",
        "conf.d/.*.conf",
        "conf.d/.*",
        "conf.d/*",
        "*",
        ".*",
        "file[0-9].txt",
        "file[!0-9].txt",
        "file[].txt",
        "file[]].txt",
        "file[!]].txt",
        "file[ab",
        "file[a-]*",
        "file[-a].txt",
        "file[a-cx-z].txt",
        "a?c",
        "*.TXT",
        "*.txt",
        "a+b.*",
        "a/*/c",
        "a/*/*",
        "*/c",
        "[!a]*",
        "?",
        "a/[xz]/c",
        "*/*.conf",
        "a/*/*.conf",
        "missing/*",
        "a/file/*",
        "conf.d/[ab].conf",
    };
    for (const char* pattern : patterns) {
        const std::vector<std::string> ours = sorted(expand(pattern));
        EXPECT_EQ(ours, sorted(bash(pattern))) << pattern;
    }
    // Spot checks, so that a broken comparison cannot pass unnoticed.
    EXPECT_EQ(sorted(expand("conf.d/*.conf")),
              (std::vector<std::string>{path("conf.d/a.conf"), path("conf.d/b.conf")}));
    EXPECT_EQ(expand("conf.d/.*.conf"), std::vector<std::string>{path("conf.d/.hidden.conf")});
    // With no closing bracket the "[" is literal, so the pattern matches the one name equal to it.
    EXPECT_EQ(expand("file[ab"), std::vector<std::string>{path("file[ab")});
    // The "]" right after "[" would be a set member, but no later "]" closes the set, so the whole
    // pattern is literal.
    EXPECT_EQ(expand("file[].txt"), std::vector<std::string>{path("file[].txt")});
    // One non-digit byte matches "-", "]", "b" and "x", but not "1" or "2". It does not match "[]"
    // either, which is two bytes.
    EXPECT_EQ(sorted(expand("file[!0-9].txt")),
              (std::vector<std::string>{path("file-.txt"), path("file].txt"), path("fileb.txt"),
                                        path("filex.txt")}));
    EXPECT_EQ(expand("a?c"), std::vector<std::string>{path("abc")});
    EXPECT_EQ(expand("a+b.*"), std::vector<std::string>{path("a+b.txt")});
}

TEST_F(GlobTest, WildcardsTakeAnyByteAndEndAtTheEndOfTheName)
{
    ASSERT_EQ(::mkdir(path("nl").c_str(), 0700), 0);
    // Names with an embedded line feed, a trailing one, and a 0xff byte, each of which "?" and "*"
    // must treat like any other byte.
    for (const char* f : {"nl/new\nline", "nl/ends\n", "nl/ends", "nl/x\xff"}) {
        const int fd = ::open(path(f).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << f;
        ::close(fd);
    }
    EXPECT_EQ(expand("nl/new?line"), std::vector<std::string>{path("nl/new\nline")});
    EXPECT_EQ(expand("nl/new*"), std::vector<std::string>{path("nl/new\nline")});
    // A trailing line feed is part of the name, not the end of it.
    EXPECT_EQ(expand("nl/end[s]"), std::vector<std::string>{path("nl/ends")});
    EXPECT_EQ(expand("nl/end?"), std::vector<std::string>{path("nl/ends")});
    // The star covers either nothing or the trailing line feed, so both names match.
    EXPECT_EQ(sorted(expand("nl/ends*")), sorted({path("nl/ends"), path("nl/ends\n")}));
    EXPECT_EQ(expand("nl/x?"), std::vector<std::string>{path("nl/x\xff")});

    // Many stars against a long name: no backtracking blow-up, no failure.
    const std::string longName = std::string(200, 'a') + ":";
    const int fd = ::open(path("nl/" + longName).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(expand("nl/*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b").empty());
    // The name holds 200 a's, more than the pattern needs, and then the ":" that ends both.
    EXPECT_EQ(expand("nl/*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*:"), std::vector<std::string>{path("nl/" + longName)});
    EXPECT_EQ(expand("nl/**************:"), std::vector<std::string>{path("nl/" + longName)});

    // A range that ends before it starts holds nothing; it does not throw.
    EXPECT_TRUE(expand("file[z-a].txt").empty());
    // z-a adds nothing, but the literal "b" after it still counts, so only fileb.txt matches.
    EXPECT_EQ(expand("file[z-ab].txt"), std::vector<std::string>{path("fileb.txt")});
    // Negating an empty range is compared with bash instead of with a fixed list.
    EXPECT_EQ(sorted(expand("file[!z-a].txt")), sorted(bash("file[!z-a].txt")));
    // Only the 0-1 range contributes, so file1.txt matches and file2.txt does not.
    EXPECT_EQ(sorted(expand("file[z-a0-1].txt")), (std::vector<std::string>{path("file1.txt")}));
}

TEST_F(GlobTest, PlainNamesAndOrder)
{
    EXPECT_EQ(expand("conf.d/a.conf"), std::vector<std::string>{path("conf.d/a.conf")});
    EXPECT_TRUE(expand("conf.d/missing.conf").empty());
    // A regular file used as a directory gives no match rather than an error.
    EXPECT_TRUE(expand("file1.txt/x").empty());

    // Grouped by subdirectory, the subdirectories in listing order.
    const std::vector<std::string> found = expand("a/*/*.conf");
    ASSERT_EQ(found.size(), 3u);
    // Whether a/x or a/y is listed first depends on the directory listing. a/x holds two .conf
    // files and a/y one, so the size of the first group follows from which directory leads.
    const bool xFirst = found[0].find("/a/x/") != std::string::npos;
    const std::string firstDir = xFirst ? "/a/x/" : "/a/y/";
    const std::vector<std::string> firstGroup =
        xFirst ? std::vector<std::string>{found[0], found[1]} : std::vector<std::string>{found[0]};
    for (const std::string& name : firstGroup)
        EXPECT_NE(name.find(firstDir), std::string::npos) << name;

    // No components: the start itself.
    const std::vector<Path> root = glob(Path("/"), DiskFilesystem::instance());
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].toString(), "/");
    // An empty Path yields "." and stays relative.
    const std::vector<Path> here = glob(Path(), DiskFilesystem::instance());
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(here[0].toString(), ".");
    EXPECT_FALSE(here[0].isAbsolute());
}

TEST_F(GlobTest, ListingFailurePropagates)
{
    UnreadableFilesystem fs;
    // A path without wildcards resolves without openDir, so it succeeds even on this filesystem.
    EXPECT_EQ(glob(Path(path("conf.d/a.conf")), fs).size(), 1u);
    try {
        // The wildcard needs a listing, and the IoException from openDir reaches the caller with
        // its syscall name kept.
        glob(Path(path("conf.d/*")), fs);
        FAIL() << "no exception";
    } catch (const IoException& e) {
        EXPECT_EQ(e.syscall(), "opendir");
    }
}
