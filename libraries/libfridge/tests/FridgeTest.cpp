/*
 * Runs the fridge engine end to end. A Fridge runs on its own thread over a temporary store and
 * hands due mails to a ReprocessQueue, where a FakeReprocessor thread takes each job and answers
 * it as the test chooses. The fixture seeds the store through Backend before start when mails must
 * already be frozen. It reads results from the directory, the log sink and the worker's record of
 * jobs. Its destructor's order lets both threads end even when a job is held.
 */
#include "libfridge/Fridge.h"

#include "FridgeTestSupport.h"

#include "libbase/tests/TempDir.h"
#include "libfridge/Backend.h"
#include "libfridge/FridgeException.h"
#include "libfridge/FridgeListener.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libthread/FutureCanceled.h"
#include "libthread/JobQueueSide.h"
#include "libthread/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace tamrix;
using namespace tamrix::fridge;
using namespace tamrix::fridge_test;

namespace {

// What the fake reprocessor saw of one job.
struct SeenJob {
    std::string id;
    // Copied before answer runs, so it shows what the fridge sent, not what the answer made of it.
    smtp::SmtpEnvelope envelope;
    // Taken on arrival, before any hold, so gaps between jobs measure the fridge's scheduling.
    std::chrono::steady_clock::time_point when;
};

// A reprocess worker thread: answers each job through answer (which may
// change the envelope and freeze time, or throw); with hold set, each job
// waits until the test releases it.
class FakeReprocessor : public base::Task {
public:
    explicit FakeReprocessor(ReprocessQueue& queue) : m_queue(queue) {}

    std::function<bool(ReprocessData&)> answer = [](ReprocessData&) { return true; };
    bool hold = false;

    void run() override
    {
        for (;;) {
            ReprocessQueue::Assignment assignment;
            try {
                // Blocks for the next job; cancelling the queue's consumer side ends the loop.
                assignment = m_queue.next();
            } catch (const thread::FutureCanceled&) {
                return;
            }
            std::size_t index;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_jobs.push_back(SeenJob{assignment.second.id, *assignment.second.envelope,
                                         std::chrono::steady_clock::now()});
                // One-based position of this job; job n runs once release calls have added up to
                // at least n.
                index = m_jobs.size();
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return !hold || m_released >= index; });
            }
            bool result = false;
            std::string error;
            try {
                // Runs outside the lock, so the test can read jobs and release others meanwhile.
                result = answer(assignment.second);
            } catch (const std::exception& e) {
                error = e.what();
            }
            // A thrown answer fails the job's future with its text; otherwise the answer's bool is
            // the result.
            if (!error.empty())
                assignment.first->fail(error);
            else
                assignment.first->set(result);
        }
    }

    std::vector<SeenJob> jobs()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_jobs;
    }
    bool waitForJobs(std::size_t count, double seconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [&] { return m_jobs.size() >= count; });
    }
    // Cumulative: release(1) then release(2) lets jobs 1 to 3 through.
    void release(std::size_t count)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_released += count;
        m_changed.notify_all();
    }
    // Used by the fixture's destructor so that no held job can block shutdown.
    void releaseAll()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        hold = false;
        m_changed.notify_all();
    }

private:
    ReprocessQueue& m_queue;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SeenJob> m_jobs;
    std::size_t m_released = 0;
};

class CountingListener : public FridgeListener {
public:
    void onLoad(const smtp::SmtpEnvelope&) override { ++loaded; }
    int loaded = 0;
};

// Polls every 5 ms and returns false once the deadline passes with the predicate still false.
template <class Predicate>
bool eventually(Predicate predicate, double seconds = 10.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// An hour, so mails frozen with it never come due on their own during a test.
const base::Timeout LONG_FREEZE(3600.0);

class FridgeTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so sink exists before log uses it and queue before
    // worker.
    FridgeTest() : temp("fridge-engine"), log(makeFridgeLog(sink)), worker(queue)
    {
        config.directory = io::Path(temp.path());
    }

    // Shut the fridge down, free held jobs so its thread can end, and join it, swallowing its
    // errors. Then cancel the consumer side so the worker's next() throws and its thread can be
    // joined.
    ~FridgeTest() override
    {
        if (fridge.get() != nullptr)
            fridge->shutdown();
        worker.releaseAll();
        try {
            fridgeThread.reset();
        } catch (...) {
        }
        queue.cancel(thread::JobQueueSides(thread::CONSUMER_SIDE));
        workerThread.reset();
    }

    void start()
    {
        fridge = base::make_unique<Fridge>(config, queue, log);
        fridge->addListener(base::fake_shared<FridgeListener>(listener));
        fridgeThread = thread::Thread::create(*fridge);
    }
    void startWorker() { workerThread = thread::Thread::create(worker); }

    void freeze(const std::string& id, const base::Timeout& freezeTime = LONG_FREEZE)
    {
        fridge->freeze(id, makeEnvelope(id), makeMail(id), freezeTime);
    }
    // The message of the fridge's refusal, or "accepted".
    std::string refusal(const std::string& id, const base::Timeout& freezeTime = LONG_FREEZE)
    {
        try {
            freeze(id, freezeTime);
        } catch (const FridgeException& e) {
            return e.message();
        }
        return "accepted";
    }
    // Stores a mail as an earlier run would: written, then made final by freeze, with an absolute
    // wake time; small values such as 100 are long past, so the mail is due at once.
    void storeBefore(const std::string& id, double wakeTime)
    {
        Backend backend(io::Path(temp.path()), log, false);
        backend.write(id, makeEnvelope(id), makeMail(id), base::Timestamp(wakeTime));
        backend.freeze(id);
    }
    std::set<std::string> files() const { return storeFiles(temp.path()); }
    std::vector<std::string> jobIds()
    {
        std::vector<std::string> ids;
        for (const SeenJob& job : worker.jobs())
            ids.push_back(job.id);
        return ids;
    }
    // Reads through a separate Backend on the same directory; the returned message file is
    // dropped.
    smtp::SmtpEnvelope stored(const std::string& id, base::Timestamp& wakeTime)
    {
        Backend backend(io::Path(temp.path()), log, false);
        smtp::SmtpEnvelope envelope;
        backend.read(id, envelope, wakeTime);
        return envelope;
    }

    base::test::TempDir temp;
    RecordingSink sink;
    log::Log log;
    ReprocessQueue queue;
    Fridge::FridgeConfig config;
    CountingListener listener;
    base::UniquePtr<Fridge> fridge;
    base::SharedPtr<thread::Thread> fridgeThread;
    FakeReprocessor worker;
    base::SharedPtr<thread::Thread> workerThread;
};

} // namespace

TEST_F(FridgeTest, RefusesBeyondMaxFrozenMails)
{
    config.maxFrozenMails = 2;
    start();
    freeze("a");
    freeze("b");
    EXPECT_EQ("no free places in the fridge", refusal("c"));
    EXPECT_EQ((std::set<std::string>{"a-C", "a-M", "b-C", "b-M"}), files());
    EXPECT_TRUE(sink.contains("[c] refusing to freeze more than 2 mails"));

    // Mails taken for reprocessing no longer count.
    fridge->flush();
    ASSERT_TRUE(eventually([&] { return refusal("d") == "accepted"; }));
}

TEST_F(FridgeTest, LoadsEveryStoredMailWhateverTheLimit)
{
    const double later = base::Timestamp::now().seconds() + 3600;
    storeBefore("s1", later);
    storeBefore("s2", later);
    storeBefore("s3", later);
    config.maxFrozenMails = 2;
    start();
    // Three loaded mails already exceed the limit of 2; loading ignores it, but new freezes are
    // refused.
    EXPECT_EQ("no free places in the fridge", refusal("new"));
    EXPECT_EQ(3, listener.loaded);
    EXPECT_FALSE(files().count("new-C"));
}

TEST_F(FridgeTest, StartsDueMailsInWakeOrderUpToMaxActive)
{
    // Stored out of order; jobs must follow wake times 100, 200, 300.
    storeBefore("third", 300);
    storeBefore("first", 100);
    storeBefore("second", 200);
    config.maxActive = 1;
    worker.hold = true;
    startWorker();
    start();
    ASSERT_TRUE(worker.waitForJobs(1, 10));
    // With maxActive 1 and the first job held, no second job may start during this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ((std::vector<std::string>{"first"}), jobIds());
    worker.release(1);
    ASSERT_TRUE(worker.waitForJobs(2, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), jobIds());
    // The release count goes from 1 to 3, freeing the second job and letting the third run as soon
    // as it arrives.
    worker.release(2);
    ASSERT_TRUE(worker.waitForJobs(3, 10));
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), jobIds());
    worker.release(1);
    ASSERT_TRUE(eventually([&] { return files().empty(); }));
}

TEST_F(FridgeTest, FalseKeepsTheMailWithItsChangedEnvelope)
{
    // The first answer drops a recipient and asks for no freeze time: the
    // mail is due again at once. The second asks for an hour.
    int calls = 0;
    worker.answer = [&](ReprocessData& job) {
        if (++calls == 1) {
            job.envelope->recipients.insert(net::EmailAddress("more@example.net"));
            return false;
        }
        *job.freezeTime = base::Timeout(3600.0);
        return false;
    };
    startWorker();
    start();
    // Freeze time 0 makes the mail due at once.
    freeze("f", base::Timeout(0.0));
    ASSERT_TRUE(worker.waitForJobs(2, 10));
    // The second job sees the recipient the first answer added, so a false answer keeps the
    // changed envelope.
    EXPECT_EQ(2u, worker.jobs()[1].envelope.recipients.size());
    // The second answer asked for an hour, so no third job may come in this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(2u, worker.jobs().size());
    base::Timestamp wakeTime;
    EXPECT_EQ(2u, stored("f", wakeTime).recipients.size());
    EXPECT_NEAR(base::Timestamp::now().seconds() + 3600, wakeTime.seconds(), 5);
}

TEST_F(FridgeTest, FailedJobIsDueAgainAfterTenSeconds)
{
    int calls = 0;
    worker.answer = [&](ReprocessData&) -> bool {
        if (++calls == 1)
            throw std::runtime_error("worker broke");
        return true;
    };
    startWorker();
    start();
    freeze("e", base::Timeout(0.0));
    ASSERT_TRUE(worker.waitForJobs(1, 10));
    ASSERT_TRUE(eventually([&] { return sink.contains("[e] reprocess error, worker broke"); }));
    EXPECT_EQ((std::set<std::string>{"e-C", "e-M"}), files());
    ASSERT_TRUE(worker.waitForJobs(2, 15));
    // Seconds between the two arrivals; the retry comes after about 10, with up to 12 allowed for
    // scheduling.
    const double gap = std::chrono::duration<double>(worker.jobs()[1].when - worker.jobs()[0].when).count();
    EXPECT_GE(gap, 9.9);
    EXPECT_LE(gap, 12.0);
    ASSERT_TRUE(eventually([&] { return files().empty(); }));
}

TEST_F(FridgeTest, FlushMakesWaitingMailsDueButKeepsTheirTimes)
{
    worker.hold = true;
    startWorker();
    start();
    freeze("w");
    base::Timestamp before;
    stored("w", before);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(worker.jobs().empty());
    fridge->flush();
    ASSERT_TRUE(worker.waitForJobs(1, 10));
    base::Timestamp after;
    stored("w", after);
    // flush only made the mail due; the stored wake time is unchanged.
    EXPECT_EQ(before, after);
}

TEST_F(FridgeTest, FreezeWhileShuttingDownIsCanceled)
{
    start();
    fridge->shutdown();
    fridgeThread.reset();
    EXPECT_EQ("canceled freeze call", refusal("late"));
    EXPECT_TRUE(files().empty());
}

// A fridge that never ran, or whose run failed, must not leave freezing
// threads waiting for ever.
TEST_F(FridgeTest, FreezeIsCanceledWhenTheFridgeDoesNotRun)
{
    fridge = base::make_unique<Fridge>(config, queue, log);
    fridge->shutdown();
    EXPECT_EQ("canceled freeze call", refusal("never"));
    EXPECT_TRUE(files().empty());

    base::test::TempDir other("fridge-gone");
    const std::string gone = other.path("store");
    ASSERT_EQ(0, ::mkdir(gone.c_str(), 0700));
    Fridge::FridgeConfig goneConfig;
    goneConfig.directory = io::Path(gone);
    ReprocessQueue otherQueue;
    Fridge failing(goneConfig, otherQueue, log);
    // Removing the directory after construction makes run fail with an IoException.
    ASSERT_EQ(0, ::rmdir(gone.c_str()));
    EXPECT_THROW(failing.run(), io::IoException);
    // Recreated so that the refusal below cannot come from a missing directory.
    ASSERT_EQ(0, ::mkdir(gone.c_str(), 0700));
    try {
        failing.freeze("x", makeEnvelope("x"), makeMail("x"), LONG_FREEZE);
        ADD_FAILURE() << "accepted";
    } catch (const FridgeException& e) {
        EXPECT_EQ("canceled freeze call", e.message());
    }
    EXPECT_TRUE(storeFiles(gone).empty());
    // The failed run also cancelled its queue, so a call on it throws at once instead of waiting.
    EXPECT_THROW(otherQueue.call(ReprocessData()), thread::FutureCanceled);
}

TEST_F(FridgeTest, ShutdownCancelsQueuedJobsAndFinishesTakenOnes)
{
    // Both are due; the one worker takes either first and holds it, the
    // other waits in the queue.
    storeBefore("m1", 100);
    storeBefore("m2", 200);
    worker.hold = true;
    startWorker();
    start();
    ASSERT_TRUE(worker.waitForJobs(1, 10));
    const std::string taken = jobIds().at(0);
    const std::string queued = taken == "m1" ? "m2" : "m1";
    // Shutdown comes while the taken job is held; the pause gives it time to cancel the queued job
    // before the release.
    fridge->shutdown();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    worker.release(1);
    fridgeThread.reset();
    // The taken job finished true and its mail is gone; the queued mail keeps its files, envelope
    // and original wake time.
    EXPECT_EQ((std::vector<std::string>{taken}), jobIds());
    EXPECT_EQ((std::set<std::string>{queued + "-C", queued + "-M"}), files());
    base::Timestamp wakeTime;
    EXPECT_EQ(makeEnvelope(queued), stored(queued, wakeTime));
    EXPECT_EQ(queued == "m1" ? 100.0 : 200.0, wakeTime.seconds());
}

// When the envelope a reprocessing gave back cannot be stored, the next
// reprocessing must still get it, not the served recipients again.
TEST_F(FridgeTest, UnstoredEnvelopeIsWrittenBeforeTheNextReprocessing)
{
    // The first run (two recipients) serves one and keeps the mail; the second must see one
    // recipient and finishes it.
    worker.answer = [](ReprocessData& job) {
        if (job.envelope->recipients.size() == 2) {
            job.envelope->recipients.erase(net::EmailAddress("served@example.net"));
            return false;
        }
        return true;
    };
    startWorker();
    start();
    smtp::SmtpEnvelope envelope = makeEnvelope("u");
    envelope.recipients.insert(net::EmailAddress("served@example.net"));
    fridge->freeze("u", envelope, makeMail("u"), base::Timeout(3600.0));
    // A directory in the way of the temporary control file fails the update.
    ASSERT_EQ(0, ::mkdir(temp.path("u-C.tmp").c_str(), 0700));
    fridge->flush();
    ASSERT_TRUE(worker.waitForJobs(1, 10));
    // Storing the kept envelope failed, which is logged as a reprocess error.
    ASSERT_TRUE(eventually([&] { return sink.contains("[u] reprocess error"); }));
    ASSERT_EQ(0, ::rmdir(temp.path("u-C.tmp").c_str()));
    fridge->flush();
    ASSERT_TRUE(worker.waitForJobs(2, 10));
    // The second job gets the envelope without the served recipient, so the unstored envelope was
    // kept and written first.
    EXPECT_EQ(makeEnvelope("u"), worker.jobs()[1].envelope);
    ASSERT_TRUE(eventually([&] { return files().empty(); }));
}

TEST_F(FridgeTest, RefusesValuesThatWouldBreakTheControlFile)
{
    start();
    // A CR LF that would inject a rcpt-to line, a bare LF, and an embedded NUL kept by the length
    // argument.
    for (const std::string& bad : {std::string("a\r\nrcpt-to x@example.org"), std::string("a\nb"),
                                   std::string("a\0b", 3)}) {
        smtp::SmtpEnvelope envelope = makeEnvelope("x");
        envelope.xforward.helo.set(bad);
        EXPECT_THROW(fridge->freeze("x", envelope, makeMail("x"), LONG_FREEZE), FridgeException);
        envelope = makeEnvelope("x");
        envelope.xclient.name.set(smtp::XclientHostName(bad));
        EXPECT_THROW(fridge->freeze("x", envelope, makeMail("x"), LONG_FREEZE), FridgeException);
    }
    // Refused freezes leave nothing on disk.
    EXPECT_TRUE(files().empty());
}
