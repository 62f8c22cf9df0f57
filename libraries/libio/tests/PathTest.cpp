/*
 * Tests the Path value type: parsing text into an absolute flag, a component list and an optional
 * volume; printing it back; refusing invalid component names with PathInvalidParameter while
 * leaving the path unchanged; navigating and appending; canonicalizing; converting between
 * relative and absolute; ordering; and prefix and suffix matching. The refusal helper collects
 * refusal messages by running a captureless lambda and returning the caught message. Each test
 * builds its own Path objects, so the tests share no state.
 */
#include "libio/Path.h"
#include "libio/PathInvalidParameter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::io;

namespace {

// Runs action and returns the message of the PathInvalidParameter it throws, or "not refused" when
// it returns normally. Any other exception type escapes to gtest and fails the test. Only
// captureless lambdas convert to this function pointer, which is why the cases build their paths
// inside the lambda.
std::string refusal(void (*action)())
{
    try {
        action();
    } catch (const PathInvalidParameter& e) {
        return e.message();
    }
    return "not refused";
}

} // namespace

TEST(PathTest, ParsesAndPrints)
{
    struct Case {
        const char* text;
        bool absolute;
        Path::Components components;
        const char* printed;
    };
    // Empty separators and a trailing slash are dropped, so a//b/ gives two components. A run of
    // leading slashes still means one root, and . and .. are kept as they are at parse time. The
    // empty path prints as . and the bare root prints as /.
    const Case cases[] = {
        {"", false, {}, "."},
        {"/", true, {}, "/"},
        {"a//b/", false, {"a", "b"}, "a/b"},
        {"//a/./../b", true, {"a", ".", "..", "b"}, "/a/./../b"},
        {"name", false, {"name"}, "name"},
    };
    for (const Case& c : cases) {
        const Path path(c.text);
        EXPECT_EQ(path.isAbsolute(), c.absolute) << c.text;
        EXPECT_EQ(path.getPath(), c.components) << c.text;
        EXPECT_EQ(path.toString(), c.printed) << c.text;
        EXPECT_TRUE(path.getVolume().empty());
    }
    // Path("/") has no components, as the cases above show, yet it is not empty. So empty() also
    // takes the absolute flag into account.
    EXPECT_TRUE(Path("").empty());
    EXPECT_FALSE(Path("/").empty());
}

TEST(PathTest, RefusesInvalidNamesAndKeepsThePath)
{
    // The std::string constructor with an explicit length keeps the embedded NUL, which a plain
    // literal would cut off at the first byte.
    const std::string withNul("a\0b", 3);
    Path path("/keep/me");
    // The path already holds /keep/me, and the check after the catch proves the refused parse left
    // that value in place.
    try {
        path.fromString("x/" + withNul);
        FAIL() << "not refused";
    } catch (const PathInvalidParameter& e) {
        // The message embeds the offending component as it is, NUL included, rather than the whole
        // input text "x/...".
        EXPECT_EQ(e.message(), "The string " + withNul + " is not a valid directory / file name");
        EXPECT_EQ(e.errorcode(), IO_ERROR_UNKNOWN);
    }
    EXPECT_EQ(path.toString(), "/keep/me");

    EXPECT_EQ(refusal([] { Path().down(""); }),
              "The empty string is not a valid directory / file name");
    EXPECT_EQ(refusal([] { Path().down("x/y"); }),
              "The string x/y is not a valid directory / file name");
    EXPECT_EQ(refusal([] { Path("a").setFilename(""); }),
              "The empty string is not a valid directory / file name");

    // setPath checks every component and refuses the list as a whole. down throws
    // PathInvalidParameter (see the refusal above), so catching it as PathFailed relies on
    // PathInvalidParameter deriving from PathFailed. Neither call alters the path.
    EXPECT_THROW(path.setPath({"ok", "bad/name"}), PathInvalidParameter);
    EXPECT_THROW(path.down("x/y"), PathFailed);
    EXPECT_EQ(path.toString(), "/keep/me");
}

TEST(PathTest, NavigatesAndAppends)
{
    // The root has no filename and is its own directory, while the directory of /a is the root.
    EXPECT_EQ(Path("/").getFilename(), "");
    EXPECT_EQ(Path("/a").getDirectory().toString(), "/");
    EXPECT_EQ(Path("/").getDirectory().toString(), "/");

    Path path("a");
    // setFilename replaces the last component, and on an empty path it adds one.
    path.setFilename("b");
    EXPECT_EQ(path.toString(), "b");
    Path empty;
    empty.setFilename("f");
    EXPECT_EQ(empty.toString(), "f");

    Path nav("/x");
    // down and up return the path itself, so calls chain. up appends a literal .. rather than
    // dropping a component, and only canonicalize resolves it.
    nav.down("y").up().down("z");
    EXPECT_EQ(nav.toString(), "/x/y/../z");
    EXPECT_EQ(nav.canonicalize().toString(), "/x/z");

    Path base("/srv");
    base.append(Path("a/b"));
    EXPECT_EQ(base.toString(), "/srv/a/b");

    // append refuses an absolute argument. A path with a volume counts as absolute here even
    // without a leading slash, unless it is on the same volume as the target, as the withVolume
    // chain shows. The volume prints directly before the components, as in C:a/b/c.
    EXPECT_EQ(refusal([] { Path("a").append(Path("/b")); }),
              "Path to be appended is absolute! Use assignment instead!");
    EXPECT_EQ(refusal([] {
                  Path other("b");
                  other.setVolume("C:");
                  Path("a").append(other);
              }),
              "Path to be appended is absolute! Use assignment instead!");
    Path withVolume("a");
    withVolume.setVolume("C:");
    Path sameVolume("b");
    sameVolume.setVolume("C:");
    withVolume.append(sameVolume).append(Path("c"));
    EXPECT_EQ(withVolume.toString(), "C:a/b/c");
}

TEST(PathTest, Canonicalizes)
{
    // Canonicalizing drops . and folds each .. into the name before it. A relative path keeps the
    // leading .. it cannot fold (a/../.. gives ..), while an absolute one discards them at the
    // root (/.. gives /). A result with no components prints as . or /.
    const std::pair<const char*, const char*> cases[] = {
        {"a/./b", "a/b"},       {"a/b/../../c", "c"}, {"a/../..", ".."},  {"../a", "../a"},
        {"/../a", "/a"},        {"/a/../../b", "/b"}, {"../../a/..", "../.."},
        {"./.", "."},           {"/..", "/"},
    };
    for (const auto& c : cases) {
        Path path(c.first);
        EXPECT_EQ(path.canonicalize().toString(), c.second) << c.first;
    }
}

TEST(PathTest, MakesRelative)
{
    // Each base turns /a/b into a relative path holding the remaining components. A base equal to
    // the path gives no components.
    const std::pair<const char*, const char*> good[] = {
        {"/a", "b"}, {"/", "a/b"}, {"/a/b", ""},
    };
    for (const auto& c : good) {
        Path path("/a/b");
        path.makeRelative(Path(c.first));
        EXPECT_FALSE(path.isAbsolute()) << c.first;
        EXPECT_EQ(path.getPath(), Path(c.second).getPath()) << c.first;
    }
    // Refused cases: a base that is not a prefix, bases that mix absolute and relative, a base
    // longer than the path, and a relative path even against its own relative prefix.
    const std::pair<const char*, const char*> bad[] = {
        {"/a/b", "/c"}, {"/a/b", "a"}, {"/a", "/a/b"}, {"a/b", "a"},
    };
    for (const auto& c : bad) {
        Path path(c.first);
        // PathInvalidParameter is caught first, so a throw of that derived class is reported as
        // the wrong class rather than accepted as PathFailed.
        try {
            path.makeRelative(Path(c.second));
            ADD_FAILURE() << c.first << " relative to " << c.second;
        } catch (const PathInvalidParameter&) {
            ADD_FAILURE() << "wrong class";
        } catch (const PathFailed& e) {
            EXPECT_EQ(e.message(), "No common base path to compute relative path");
        }
    }
    // A volume on the path but not on the base also leaves no common base.
    Path volume("/a");
    volume.setVolume("C:");
    EXPECT_THROW(volume.makeRelative(Path("/")), PathFailed);
}

TEST(PathTest, RebasesAndMakesAbsolute)
{
    // rebase canonicalizes its result. A relative path goes under the base, and an absolute path
    // ignores the base. A path on another volume keeps its own volume and stays relative, with
    // x/./y becoming D:x/y.
    Path relative("x/../y");
    EXPECT_EQ(relative.rebase(Path("/base")).toString(), "/base/y");
    Path absolute("/a/./b/..");
    EXPECT_EQ(absolute.rebase(Path("/base")).toString(), "/a");
    Path foreign("x/./y");
    foreign.setVolume("D:");
    Path onC("/base");
    onC.setVolume("C:");
    EXPECT_EQ(foreign.rebase(onC).toString(), "D:x/y");

    // getWorkingDir must print exactly what getcwd returns, and makeAbsolute rebases onto it. When
    // the working directory is the root, the expectation avoids a doubled slash.
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof(buffer)), nullptr);
    EXPECT_EQ(Path::getWorkingDir().toString(), buffer);
    Path here("sub/../file");
    EXPECT_EQ(here.makeAbsolute().toString(), std::string(buffer) == "/" ? "/file"
                                                                         : std::string(buffer) + "/file");
}

TEST(PathTest, ComparesAndMatchesPrefixAndSuffix)
{
    // Relative sorts before absolute, and a prefix sorts before its extensions. Components compare
    // in order, and a path with a volume sorts after an absolute one without a volume. Equality
    // compares the parsed form, so extra slashes do not matter.
    EXPECT_TRUE(Path("a") < Path("/a"));
    EXPECT_FALSE(Path("/a") < Path("a"));
    EXPECT_TRUE(Path("a") < Path("a/b"));
    EXPECT_TRUE(Path("a/b") < Path("a/c"));
    EXPECT_FALSE(Path("a/b") < Path("a/b"));
    Path volume("a");
    volume.setVolume("C:");
    EXPECT_TRUE(Path("/z") < volume);
    EXPECT_TRUE(Path("/a/b") == Path("/a//b/"));
    EXPECT_FALSE(Path("a/b") == Path("/a/b"));

    // isPrefix(p, q) holds when q starts with the components of p and both have the same absolute
    // flag. A path is its own prefix.
    EXPECT_TRUE(isPrefix(Path("/a"), Path("/a/b")));
    EXPECT_TRUE(isPrefix(Path("/a/b"), Path("/a/b")));
    EXPECT_TRUE(isPrefix(Path("/"), Path("/x")));
    EXPECT_FALSE(isPrefix(Path("a"), Path("/a/b")));
    EXPECT_FALSE(isPrefix(Path("/a/b/c"), Path("/a/b")));

    // isSuffix compares trailing components. An absolute candidate does not match a relative path,
    // the empty path is a suffix of a, and a candidate longer than the path never matches.
    EXPECT_TRUE(isSuffix(Path("b/c"), Path("/a/b/c")));
    EXPECT_FALSE(isSuffix(Path("/b/c"), Path("a/b/c")));
    EXPECT_TRUE(isSuffix(Path(""), Path("a")));
    EXPECT_FALSE(isSuffix(Path("a/b/c"), Path("b/c")));
    EXPECT_FALSE(isSuffix(Path("x/c"), Path("a/b/c")));
}
