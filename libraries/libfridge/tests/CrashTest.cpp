// A freezing process killed at random moments: whatever it had reported as
// frozen must come back from the store with its envelope and message, and
// nothing it left half-written may load.
#include "libfridge/Backend.h"
#include "libfridge/Fridge.h"
#include "libfridge/FridgeListener.h"
#include "libthread/Thread.h"

#include "FridgeTestSupport.h"

#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libio/Path.h"
#include "libio/posix/DiskFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::fridge;
using namespace tamrix::fridge_test;

namespace {

// Environment variables through which the parent tells the helper which store to use and which
// round it is in.
const char CRASH_CHILD_DIR[] = "TAMRIX_FRIDGE_CRASH_DIR";
const char CRASH_CHILD_ROUND[] = "TAMRIX_FRIDGE_CRASH_ROUND";
// The store is kept across rounds, so each round re-checks every earlier round's mails as well.
const int CRASH_ROUNDS = 8;
const int CRASH_CHILD_MAILS = 100000;

// One more recipient than the original, so a loaded entry shows whether the update reached the
// disk.
smtp::SmtpEnvelope updatedEnvelope(const std::string& id)
{
    smtp::SmtpEnvelope e = makeEnvelope(id);
    e.recipients.insert(net::EmailAddress("second@example.net"));
    return e;
}

// Writes to the stdout descriptor with no buffering, so each line is in the pipe before the next
// store call and a SIGKILL cannot lose it. A short write aborts the helper instead of leaving a
// cut line.
void report(const std::string& what, const std::string& id)
{
    const std::string line = what + " " + id + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::abort();
}

// onLoad runs on the fridge's thread while the test polls the count, hence the atomic.
class CrashLoadListener : public FridgeListener {
public:
    void onLoad(const smtp::SmtpEnvelope&) override { ++loaded; }
    std::atomic<int> loaded{0};
};

// Collects the whole message in 256-byte pieces until read returns 0.
std::string readMessage(const base::SharedPtr<io::DiskFile>& file)
{
    std::string text;
    char buffer[256];
    for (std::size_t n; (n = file->read(buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    return text;
}

} // namespace

// The helper: freezes mails, updates each, removes every third, and says
// so once each call has returned.
TEST(CrashChild, DISABLED_FreezeUntilKilled)
{
    const char* directory = std::getenv(CRASH_CHILD_DIR);
    const char* round = std::getenv(CRASH_CHILD_ROUND);
    ASSERT_TRUE(directory != nullptr && round != nullptr);
    RecordingSink sink;
    Backend backend(io::Path(directory), makeFridgeLog(sink), false);
    report("pid", std::to_string(::getpid()));
    for (int i = 0; i < CRASH_CHILD_MAILS; ++i) {
        // The round number in the id keeps this helper's mails apart from those left by earlier
        // rounds.
        const std::string id = "r" + std::string(round) + "-" + std::to_string(i);
        backend.write(id, makeEnvelope(id), makeMail(id), base::Timestamp(1000.0));
        backend.freeze(id);
        // Each report follows the call's return, so it claims only finished work.
        report("frozen", id);
        backend.update(id, updatedEnvelope(id), base::Timestamp(2000.0));
        report("updated", id);
        // Every third mail is removed. The "removing" and "removed" reports bracket the window in
        // which the mail may or may not still be stored.
        if (i % 3 == 2) {
            report("removing", id);
            backend.remove(id);
            report("removed", id);
        }
    }
}

TEST(CrashTest, ReportedMailsSurviveSigkill)
{
    base::test::TempDir temp("fridge-crash");
    const std::string store = temp.path("store");
    ASSERT_EQ(0, ::mkdir(store.c_str(), 0700));
    // Two entries the loader cannot use: a control file that is not valid text, and one with no
    // recipients. Each round must log both and leave them on disk.
    temp.write("store/garbage-C", "\x01\x02 not a control file\n");
    temp.write("store/garbage-M", "m");
    temp.write("store/norcpt-C", "client nobody\n");
    temp.write("store/norcpt-M", "m");

    // A new seed per run, shown in every failure message through the trace.
    const unsigned int seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(5, 80);

    // Kept across rounds, like the store itself.
    std::set<std::string> frozen, updated, removing, removed;
    for (int round = 0; round < CRASH_ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ::setenv(CRASH_CHILD_DIR, store.c_str(), 1);
        ::setenv(CRASH_CHILD_ROUND, std::to_string(round).c_str(), 1);
        {
            // The child inherits the two variables just set and runs only the disabled helper
            // test.
            test::ChildProcess child({testBinary(), "--gtest_also_run_disabled_tests",
                                      "--gtest_filter=CrashChild.DISABLED_FreezeUntilKilled"});
            // An empty result means no pid line arrived within 20 seconds.
            const std::string pid = child.waitForLine("pid ", 20.0);
            ASSERT_FALSE(pid.empty()) << child.output();
            std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
            ::kill(std::stoi(pid), SIGKILL);
            child.finish(20.0);
            std::istringstream lines(child.output());
            // Reads word by word; a word that is not one of the four report verbs is skipped
            // alone, so gtest's own output does no harm.
            for (std::string what, id; lines >> what;) {
                std::set<std::string>* const reported = what == "frozen"     ? &frozen
                                                        : what == "updated"  ? &updated
                                                        : what == "removing" ? &removing
                                                        : what == "removed"  ? &removed
                                                                             : nullptr;
                if (reported != nullptr && lines >> id)
                    reported->insert(id);
            }
        }
        ::unsetenv(CRASH_CHILD_DIR);
        ::unsetenv(CRASH_CHILD_ROUND);

        RecordingSink sink;
        Backend fresh(io::Path(store), makeFridgeLog(sink), false);
        std::map<std::string, std::pair<smtp::SmtpEnvelope, base::Timestamp>> loaded;
        base::SharedPtr<Backend::Walker> walker;
        // Walking must not throw despite the garbage entries and whatever the kill left
        // half-written.
        ASSERT_NO_THROW(walker = fresh.walk());
        std::string id;
        smtp::SmtpEnvelope envelope;
        base::Timestamp wakeTime;
        while (walker->next(id, envelope, wakeTime))
            loaded[id] = std::make_pair(envelope, wakeTime);

        for (const std::string& mail : frozen) {
            // A mail reported as removing may or may not be gone, so only the others must load.
            if (removing.count(mail))
                continue;
            ASSERT_TRUE(loaded.count(mail)) << mail << " was reported frozen";
        }
        for (const auto& entry : loaded) {
            const std::string& mail = entry.first;
            EXPECT_FALSE(removed.count(mail)) << mail << " was reported removed";
            // The envelope must be one of the two versions and the wake time must match it: 1000
            // for the original, 2000 for the update. So no entry mixes the two writes.
            const bool isUpdated = entry.second.first == updatedEnvelope(mail);
            EXPECT_TRUE(isUpdated || entry.second.first == makeEnvelope(mail)) << mail;
            EXPECT_EQ(isUpdated ? 2000.0 : 1000.0, entry.second.second.seconds()) << mail;
            if (updated.count(mail)) {
                EXPECT_TRUE(isUpdated) << mail << " was reported updated";
            }
            smtp::SmtpEnvelope readBack;
            base::Timestamp readTime;
            EXPECT_EQ(makeMessageText(mail), readMessage(fresh.read(mail, readBack, readTime))) << mail;
            // A crash in the middle of an update must not block the next one.
            EXPECT_NO_THROW(fresh.update(mail, updatedEnvelope(mail), base::Timestamp(2000.0))) << mail;
        }
        // A fridge started on the store loads the same mails and runs.
        {
            Fridge::FridgeConfig config;
            config.directory = io::Path(store);
            ReprocessQueue queue;
            // No worker takes jobs from this queue, so due mails wait in it and stay on disk for
            // the next round after shutdown.
            Fridge fridge(config, queue, makeFridgeLog(sink));
            CrashLoadListener listener;
            fridge.addListener(base::fake_shared<FridgeListener>(listener));
            base::SharedPtr<thread::Thread> running = thread::Thread::create(fridge);
            // Polls up to 2000 times 5 ms, about 10 seconds, until every mail the walker found has
            // been counted.
            for (int i = 0; i < 2000 && listener.loaded < static_cast<int>(loaded.size()); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(static_cast<int>(loaded.size()), listener.loaded.load());
            fridge.shutdown();
            EXPECT_NO_THROW(running.reset());
        }
        EXPECT_TRUE(sink.contains("[garbage] error reading frozen message"));
        EXPECT_TRUE(sink.contains("[norcpt] error reading frozen message"));
    }
    // Fails if every helper was killed before reporting a single freeze.
    EXPECT_FALSE(frozen.empty());
    // Loading never rewrites or removes the unusable entry.
    EXPECT_EQ("client nobody\n", temp.read("store/norcpt-C"));
}
