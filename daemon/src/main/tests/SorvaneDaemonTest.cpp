// The daemon over fake modules: a reload that leaves no generation still
// tells the log why; the lock on the working directory, found inside the
// root the daemon will change to, refuses a second daemon there before it
// builds anything.
#include "FakeModules.h"

#include "config/Config.h"
#include "libbase/Signal.h"
#include "libbase/tests/TempDir.h"
#include "libdebug/tests/MessageOf.h"
#include "main/SorvaneDaemon.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tamrix {
namespace sorvane {
namespace {

TEST(SorvaneDaemonTest, ReloadLeavingNoGenerationIsLoggedThroughTheFormerLog)
{
    test::FakeFactory factory;
    const config::Config config;
    const std::vector<const char*> argv{"sorvane", "-w", "/w", "-e", "127.0.0.1:55555"};
    SorvaneDaemon daemon(factory, config, static_cast<int>(argv.size()), argv.data());
    daemon.afterChangeGidUid();
    // The new generation fails its start, and the restart after it cannot
    // even build its server.
    factory.startFailures["smtpin"] = "port gone";
    factory.createLimit["smtpin"] = 2;
    daemon.process(base::HUP);
    EXPECT_TRUE(factory.calls.contains("log Reconfigure failed with error \"port gone\""));
    EXPECT_TRUE(factory.calls.contains("log Invalid configuration: cannot build smtpin"));
}

TEST(SorvaneDaemonTest, SecondDaemonOnTheSameWorkingDirectoryIsRefusedBeforeItBuildsAnything)
{
    base::test::TempDir root("sorvane-lock");
    ASSERT_EQ(0, ::mkdir(root.path("work").c_str(), 0755));
    config::Config config;
    config.daemon.chrootDirectory = io::Path(root.path(""));
    config.daemon.workingDirectory = io::Path("/work");
    const std::vector<const char*> argv{"sorvane"};
    const std::string lockFile = root.path("work/sorvane.lock");

    test::FakeFactory factory;
    SorvaneDaemon first(factory, config, static_cast<int>(argv.size()), argv.data());
    std::ostringstream content;
    content << std::ifstream(lockFile).rdbuf();
    EXPECT_EQ(std::to_string(::getpid()) + "\n", content.str());

    test::FakeFactory other;
    EXPECT_EQ("another instance (process " + std::to_string(::getpid()) + ") holds the lock file '" + lockFile + "'",
              debug::test::messageOf([&] { SorvaneDaemon second(other, config, 1, argv.data()); }));
    EXPECT_TRUE(other.calls.lines().empty());
}

} // namespace
} // namespace sorvane
} // namespace tamrix
