// The shared child-process helper of the tests against short shell
// commands: exit status and merged output, input, bounded waits, a child
// that does not end, pipes kept from other children, and writes to a child
// that has gone.
#include "libbase/tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using tamrix::test::ChildProcess;
using tamrix::test::CommandResult;
using tamrix::test::runCommand;

namespace {

// Long enough for a loaded machine; the tests end far sooner when they pass.
const double WAIT_SECONDS = 20.0;

TEST(ChildProcessTest, RunCommandGivesStatusAndMergedOutput)
{
    struct Case {
        std::vector<std::string> argv;
        std::string input;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {{"/bin/sh", "-c", "printf out; printf err >&2; exit 3"}, "", 3, "outerr"},
        {{"cat"}, "line one\nline two", 0, "line one\nline two"},
        {{"/nonexistent/program"}, "", 127, ""},
    };
    for (const Case& c : cases) {
        const CommandResult result = runCommand(c.argv, c.input, WAIT_SECONDS);
        EXPECT_EQ(c.status, result.status) << c.argv[0];
        EXPECT_EQ(c.output, result.output) << c.argv[0];
    }
}

TEST(ChildProcessTest, WaitsForMarkersAndLines)
{
    ChildProcess child({"/bin/sh", "-c", "echo starting; echo 'PORT 1234'; cat"});
    EXPECT_EQ("1234", child.waitForLine("PORT ", WAIT_SECONDS));
    child.write("hello\n");
    EXPECT_TRUE(child.waitFor("hello\n", WAIT_SECONDS));
    // Nothing more comes while the child waits for input: the waits give up.
    EXPECT_FALSE(child.waitFor("never", 0.1));
    EXPECT_EQ("", child.waitForLine("never ", 0.1));
    EXPECT_EQ(0, child.finish(WAIT_SECONDS));
    EXPECT_EQ("starting\nPORT 1234\nhello\n", child.output());
}

TEST(ChildProcessTest, OutputThatEndsStopsTheWait)
{
    ChildProcess child({"/bin/sh", "-c", "echo partial"});
    EXPECT_FALSE(child.waitFor("never", WAIT_SECONDS));
    EXPECT_EQ("", child.waitForLine("never", WAIT_SECONDS));
    EXPECT_EQ(0, child.finish(WAIT_SECONDS));
}

TEST(ChildProcessTest, ChildThatDoesNotEndIsKilled)
{
    ChildProcess child({"sleep", "60"});
    EXPECT_EQ(-1, child.finish(0.2));
}

TEST(ChildProcessTest, OtherChildrenDoNotHoldThePipes)
{
    // Were the first child's input inherited by the second, cat would never
    // see its input end.
    ChildProcess first({"cat"});
    ChildProcess second({"sleep", "60"});
    first.write("data");
    EXPECT_EQ(0, first.finish(WAIT_SECONDS));
    EXPECT_EQ("data", first.output());
}

TEST(ChildProcessTest, WriteToAChildThatHasGoneFails)
{
    ChildProcess child({"true"});
    // The output ends when the child has gone.
    EXPECT_FALSE(child.waitFor("never", WAIT_SECONDS));
    EXPECT_THROW(child.write(std::string(1 << 20, 'x')), std::runtime_error);
}

} // namespace
