// The shared Python-peer helper against a small script beside this file:
// start, port and ready line, log lines, commands and their ACKs, stop, and
// the failure of each way a start goes wrong.
#include "libbase/tests/support/PythonPeer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

using tamrix::test::PythonPeer;

namespace {

// The helper script's path, found beside this source file.
const std::string SCRIPT = PythonPeer::besideSource(__FILE__, "python_peer.py");

class PythonPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the interpreter the peer cannot run, so each test is skipped.
        if (::access(PythonPeer::PYTHON, X_OK) != 0)
            GTEST_SKIP() << PythonPeer::PYTHON << " is missing";
    }

    static PythonPeer::Options options()
    {
        PythonPeer::Options options;
        options.name = "the test peer";
        options.modules = "python3-example";
        // Half a second for each command's ACK, which keeps the quiet case short.
        options.commandSeconds = 0.5;
        return options;
    }
};

TEST_F(PythonPeerTest, ServesCommandsAndLog)
{
    PythonPeer peer("tamrix-python-peer");
    ASSERT_TRUE(peer.start(SCRIPT, {peer.logPath(), "serve"}, options())) << peer.failure();
    EXPECT_TRUE(peer.started());
    EXPECT_EQ("", peer.failure());
    // The port comes from the script's "PORT 4321" ready line, which output() shows first.
    EXPECT_EQ(4321, peer.port());
    // The line still being written is left out.
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), peer.log());
    EXPECT_EQ(std::vector<std::string>{"two"}, peer.lines("tw"));
    peer.command("{\"first\": 1}");
    peer.command("{\"second\": 2}");
    peer.stop();
    // The output holds the ready line, one ACK per command in order, and the script's farewell
    // after stop().
    EXPECT_EQ("PORT 4321\nACK 1\nACK 2\nBYE\n", peer.output());
    // A peer starts only once; a second start is a logic error, even after stop().
    EXPECT_THROW(peer.start(SCRIPT, {peer.logPath(), "serve"}, options()), std::logic_error);
}

TEST_F(PythonPeerTest, UnconfirmedCommandThrows)
{
    PythonPeer peer("tamrix-python-peer");
    ASSERT_TRUE(peer.start(SCRIPT, {peer.logPath(), "quiet"}, options())) << peer.failure();
    // In quiet mode no ACK comes, so command() gives up with runtime_error; after kill() it fails
    // too.
    EXPECT_THROW(peer.command("{}"), std::runtime_error);
    peer.kill();
    EXPECT_THROW(peer.command("{}"), std::runtime_error);
}

TEST_F(PythonPeerTest, ReadyLineOtherThanAPort)
{
    PythonPeer peer("tamrix-python-peer");
    PythonPeer::Options ports = options();
    ports.readyPrefix = "PORTS ";
    ports.readyPort = false;
    ASSERT_TRUE(peer.start(SCRIPT, {peer.logPath(), "ports"}, ports)) << peer.failure();
    // With readyPort off, the text after the prefix is kept as it stands and no port is read.
    EXPECT_EQ("1 2 3", peer.ready());
    EXPECT_EQ(0, peer.port());
}

TEST_F(PythonPeerTest, FailedStartsSayWhy)
{
    struct Case {
        std::string script;
        std::string mode;
        std::string failure;
    };
    // Each failed start yields false, no port and a message: a missing module names
    // options.modules, a bad ready line is quoted after the peer's name, and a missing script
    // names its path.
    const Case cases[] = {
        {SCRIPT, "missing", "python3-example is missing"},
        {SCRIPT, "fail", "the test peer did not start: boom\n"},
        {SCRIPT, "noport", "the test peer did not start: PORT abc\n"},
        {SCRIPT + ".absent", "serve", SCRIPT + ".absent is missing"},
    };
    for (const Case& c : cases) {
        PythonPeer peer("tamrix-python-peer");
        PythonPeer::Options start = options();
        start.startSeconds = 5.0;
        EXPECT_FALSE(peer.start(c.script, {peer.logPath(), c.mode}, start)) << c.mode;
        EXPECT_FALSE(peer.started()) << c.mode;
        EXPECT_EQ(0, peer.port()) << c.mode;
        EXPECT_EQ(c.failure, peer.failure()) << c.mode;
    }
}

TEST(PythonPeerWaitTest, WaitsUntilTheConditionHolds)
{
    int looks = 0;
    // The condition holds on its third look, and waitUntil returns as soon as it does.
    EXPECT_TRUE(PythonPeer::waitUntil([&] { return ++looks == 3; }, 20.0, 0.001));
    EXPECT_EQ(3, looks);
    // A condition that never holds returns false once the 0.05 second limit passes.
    EXPECT_FALSE(PythonPeer::waitUntil([] { return false; }, 0.05, 0.001));
}

} // namespace
