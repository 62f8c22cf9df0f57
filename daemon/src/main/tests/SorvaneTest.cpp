// The generation manager and its monitor task over fake modules:
// reconfiguration with its failures, the recoveries of a broken and of a
// dead generation, the dropping of drained generations, and a monitor pass
// whose failure leaves no generation.
#include "FakeModules.h"

#include "config/Config.h"
#include "libbase/tests/TempDir.h"
#include "libio/Path.h"
#include "libthread/Mutex.h"
#include "main/CleanupTask.h"
#include "main/Sorvane.h"
#include "main/SorvaneModule.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace {

using test::FakeFactory;

// A zero timeout, given as the delay to every manager and monitor task built in these tests.
const base::Timeout NO_DELAY(0.0);

// Each test starts with one generation, built from a default configuration by the fake factory,
// already initialised and started.
class ManagerTest : public ::testing::Test {
protected:
    // The manager is given the factory in its initialiser, which works because the factory is
    // declared first and so is built first; init() must come before start().
    ManagerTest() : manager(factory, config::Config(), NO_DELAY)
    {
        manager.init();
        manager.start();
    }

    // Names a generation `later` numbers past the current one, as the fake's call log tags
    // modules: with current number 3, next(1) is "#4", and that module shows as "smtpin#4".
    std::string next(unsigned int later) const { return "#" + std::to_string(manager.current().number() + later); }
    std::string current() const { return next(0); }

    FakeFactory factory;
    Sorvane manager;
};

TEST_F(ManagerTest, FailingInitLeavesTheGenerationsAsTheyWere)
{
    SorvaneModule& old = manager.current();
    // The new generation fails while it is being built, before anything of the old one is touched,
    // so no drain or shutdown call may appear in the log.
    factory.failCreate.insert("arbiter");
    EXPECT_THROW(manager.reconfigure(config::Config()), std::runtime_error);
    EXPECT_EQ(manager.size(), 1u);
    EXPECT_EQ(&manager.current(), &old);
    EXPECT_TRUE(old.isCurrent());
    EXPECT_TRUE(factory.calls.contains("log Sorvane received reconfigure request"));
    EXPECT_TRUE(factory.calls.only({"drain ", "shutdown "}).empty());
}

TEST_F(ManagerTest, FailingStartRestartsEverythingAndRaisesTheFailureAgain)
{
    // The names are taken before reconfiguring: the failed attempt uses number current+1, and the
    // rebuild after it uses current+2.
    const std::string old = current();
    const std::string failed = next(1);
    const std::string fresh = next(2);
    // The new SMTP-in is created but fails in start(), so both the old and the failed generation
    // are waited on before a fresh one is built.
    factory.state("smtpin" + failed).failStart = "port gone";
    EXPECT_THROW(manager.reconfigure(config::Config()), std::runtime_error);
    EXPECT_TRUE(factory.calls.contains("log Reconfigure failed with error \"port gone\""));
    EXPECT_TRUE(factory.calls.contains("wait smtpin" + old));
    EXPECT_TRUE(factory.calls.contains("wait smtpin" + failed));
    EXPECT_TRUE(factory.calls.contains("new smtpin" + fresh));
    EXPECT_TRUE(factory.calls.contains("start smtpin" + fresh));
    EXPECT_EQ(manager.size(), 1u);
    EXPECT_EQ("#" + std::to_string(manager.current().number()), fresh);
}

TEST_F(ManagerTest, DrainingGenerationIsDroppedOnceNotAliveButCurrentNever)
{
    const std::string old = current();
    manager.reconfigure(config::Config());
    const std::string now = current();
    EXPECT_EQ(manager.size(), 2u);
    // A draining generation that is still alive is kept.
    manager.cleanup();
    EXPECT_EQ(manager.size(), 2u);
    // The old generation dies with 2 errors; monitor reports them under that generation's tag
    // before cleanup may drop it.
    factory.state("smtpin" + old).alive = false;
    factory.state("smtpin" + old).errors = 2;
    manager.monitor();
    EXPECT_TRUE(factory.calls.contains("log SMTP server encountered 2 errors (module " + old + ")"));
    manager.cleanup();
    EXPECT_EQ(manager.size(), 1u);
    // Dropping a generation waits for its other modules too, not just the dead SMTP-in.
    EXPECT_TRUE(factory.calls.contains("wait smtpout" + old));

    // A dead current generation is left to monitor; cleanup never drops it.
    factory.state("smtpin" + now).alive = false;
    manager.cleanup();
    EXPECT_EQ(manager.size(), 1u);
}

TEST_F(ManagerTest, BrokenGenerationIsReplacedWithHandOver)
{
    const std::string broken = current();
    // An error count of 1025 is enough for monitor to judge the current generation broken while it
    // still runs.
    factory.state("smtpin" + broken).errors = 1025;
    manager.monitor();
    EXPECT_TRUE(factory.calls.contains("log Detected broken Sorvane module, trying to reconfigure"));
    // next(0) is read after monitor, so it names the replacement, which takes over from the broken
    // one; the broken one keeps draining, hence two generations.
    EXPECT_TRUE(factory.calls.contains("new smtpin" + next(0) + " taking over"));
    EXPECT_TRUE(factory.calls.contains("drain smtpin" + broken));
    EXPECT_EQ(manager.size(), 2u);
}

TEST_F(ManagerTest, DeadGenerationIsReplacedWithoutHandOverAfterEverythingStopped)
{
    const std::string draining = current();
    manager.reconfigure(config::Config());
    const std::string dead = current();
    factory.state("smtpin" + dead).alive = false;
    // Clearing the log makes lines[0] the first thing monitor records.
    factory.calls.clear();
    manager.monitor();
    const std::vector<std::string> lines = factory.calls.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "log Detected dead Sorvane module, trying to resuscitate");
    // The shutdown is logged only after the detection, and it stops every generation, the draining
    // one included, before the rebuild.
    EXPECT_EQ(lines[1], "log Sorvane received shutdown request");
    EXPECT_TRUE(factory.calls.contains("wait smtpin" + draining));
    EXPECT_TRUE(factory.calls.contains("wait smtpin" + dead));
    EXPECT_TRUE(factory.calls.contains("new smtpin" + current()));
    EXPECT_TRUE(factory.calls.contains("start smtpin" + current()));
    EXPECT_EQ(manager.size(), 1u);
}

TEST_F(ManagerTest, ArbiterThatDiedMakesTheGenerationBroken)
{
    // A dead arbiter counts as broken, not dead: the generation is replaced with a handover, and
    // the old one stays while it drains.
    factory.state("arbiter" + current()).alive = false;
    manager.monitor();
    EXPECT_TRUE(factory.calls.contains("log Detected broken Sorvane module, trying to reconfigure"));
    EXPECT_EQ(manager.size(), 2u);
}

TEST_F(ManagerTest, ShutdownStopsEveryGenerationOldestFirst)
{
    const std::string old = current();
    manager.reconfigure(config::Config());
    const std::string now = current();
    factory.calls.clear();
    manager.shutdown();
    EXPECT_TRUE(manager.empty());
    // Only the wait lines are kept, in order, so the comparison checks that the older generation
    // is stopped first.
    EXPECT_EQ(factory.calls.only({"wait smtpin"}), (std::vector<std::string>{"wait smtpin" + old, "wait smtpin" + now}));
}

// A recovery that leaves no generation must not leave the daemon running
// unnoticed: the task logs the failure through the log it had before the
// pass and asks the daemon to stop.
TEST_F(ManagerTest, MonitorTaskFailureLeavingNoGenerationIsLoggedAndStopsTheDaemon)
{
    thread::Mutex mutex;
    bool stopped = false;
    // The callback stands in for the daemon's stop request, so the test can see whether the task
    // asked for it.
    CleanupTask task(mutex, manager, [&stopped]() { stopped = true; }, NO_DELAY);
    factory.state("smtpin" + current()).alive = false;
    // Everything is stopped to resuscitate the dead generation, and the rebuild then fails, so no
    // generation remains.
    factory.failCreate.insert("smtpin");
    task.run();
    EXPECT_TRUE(task.failed());
    EXPECT_TRUE(task.lost());
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(manager.empty());
    EXPECT_TRUE(factory.calls.contains("log Fatal error: cannot build smtpin"));
}

TEST_F(ManagerTest, MonitorTaskFailureWithAGenerationLeftIsLoggedAtOnce)
{
    thread::Mutex mutex;
    bool stopped = false;
    CleanupTask task(mutex, manager, [&stopped]() { stopped = true; }, NO_DELAY);
    // The broken path rebuilds with a handover; since creating the arbiter fails, the old
    // generation stays current, as in the first test.
    factory.state("arbiter" + current()).alive = false;
    factory.failCreate.insert("arbiter");
    task.run();
    EXPECT_TRUE(task.failed());
    EXPECT_FALSE(task.lost());
    // With a generation still serving, the failure is only logged; the daemon is not asked to
    // stop.
    EXPECT_FALSE(stopped);
    EXPECT_EQ(manager.size(), 1u);
    EXPECT_TRUE(factory.calls.contains("log Fatal error: cannot build arbiter"));
}

// A killed daemon's spool files are removed when the next one starts, and
// only then: after a reload the older generation's sessions may still be
// writing theirs.
TEST(ManagerStartTest, SpoolFilesOfAnEarlierRunAreRemovedAtStartOnly)
{
    base::test::TempDir spool("sorvane-spool-leftovers");
    config::Config config;
    // The spool points at a fresh temporary directory, so only the files written here are there.
    config.smtpin.spooler.spoolDirectory = io::Path(spool.path(""));
    const std::string prefix = config.smtpin.spooler.filePrefix;
    spool.write(prefix + "OjHQLPer", "killed in its data");
    spool.write(prefix + "Zz09Zz09", "killed in its data");
    // This name lacks the configured prefix, so the removal at start must leave it alone.
    spool.write("OjHQLPer", "not ours");

    FakeFactory factory;
    Sorvane manager(factory, config, NO_DELAY);
    manager.init();
    manager.start();
    // Only the two prefixed files are counted.
    EXPECT_TRUE(factory.calls.contains("log Removed 2 spool files left by an earlier run"));
    EXPECT_FALSE(std::ifstream(spool.path(prefix + "OjHQLPer")).good());
    EXPECT_TRUE(std::ifstream(spool.path("OjHQLPer")).good());

    // This file appears after start, as a live session's would, so reconfigure must not remove it.
    spool.write(prefix + "LiveLive", "a session still writing");
    manager.reconfigure(config);
    EXPECT_TRUE(std::ifstream(spool.path(prefix + "LiveLive")).good());
    manager.shutdown();
}

} // namespace
} // namespace sorvane
} // namespace tamrix
