// The arbiter's worker modules end to end: connection fibers hand mails to
// the arbiter module, whose workers deliver them through the relay pool to
// aiosmtpd (copies to a second relay first); one worker keeps the order of
// posting; shutdown() refuses the queued mails while the one under way
// finishes. A mail frozen in the real fridge wakes after a second and a
// reprocess worker delivers it; a queued reprocess job outlives the
// module that was to serve it.
#include "ArbiterSupport.h"
#include "arbiter/ArbiterModule.h"
#include "arbiter/ReprocessModule.h"
#include "common/Logging.h"
#include "fridge/FridgeModule.h"
#include "libbase/tests/LambdaTask.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libsmtp/SmtpResponse.h"
#include "libthread/FutureCanceled.h"
#include "mgmt/Fridge.h"
#include "mgmt/FridgeRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {
namespace {

using test::ArbiterSetup;

// Worker threads log at the same time: the lines are kept under a lock.
class LockedSink : public log::Sink {
public:
    // The range ALL keeps lines of every level, so that the tests can look for the start and
    // shutdown lines.
    LockedSink() : log::Sink(log::SinkConfig(log::Range::ALL)) {}
    void check() override {}
    void write(log::levels::Level, const std::string& text) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lines.push_back(text);
    }
    // Returns a copy so that a caller can search the lines after the lock is released, while
    // workers keep writing.
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Opens a gate that scans wait at, and tells when a scan has reached it.
class ScanGate {
public:
    // The arrival is counted and announced before the wait, so waitForArrival wakes while this
    // scan stays held; once opened, the gate stays open and later scans pass straight through.
    void arrive()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void waitForArrival()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_arrived > 0; });
    }
    void open()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
    bool m_open = false;
};

// A worker's scan adapter: a sender starting with "virus" makes the mail a
// virus named Eicar, and a gate, when given, holds every scan.
class WorkerSdk : public test::FakeSdkProxy {
public:
    explicit WorkerSdk(ScanGate* gate) : m_gate(gate) {}

    // The script runs before the base scan, so the type and virus name are already set for this
    // mail when the base records the call.
    void scan(const smtp::SmtpEnvelope& envelope, io::DiskFile& file) override
    {
        script(envelope);
        test::FakeSdkProxy::scan(envelope, file);
    }
    void scan(const smtp::SmtpEnvelope& envelope, const void* data, unsigned long size) override
    {
        script(envelope);
        test::FakeSdkProxy::scan(envelope, data, size);
    }

private:
    void script(const smtp::SmtpEnvelope& envelope)
    {
        if (m_gate != nullptr)
            m_gate->arrive();
        const bool virus = envelope.mailfrom.toString().compare(0, 5, "virus") == 0;
        // Both fields are overwritten on every scan because one adapter serves many mails in turn.
        type = base::MailType::fromString(virus ? "dangerous.virus" : "clean.normal");
        this->virus = virus ? "Eicar" : "";
    }

    ScanGate* m_gate;
};

// The module's collaborators over one arbiter setup; every worker's
// adapter is kept for its calls.
class Workers {
public:
    // The factory makes one WorkerSdk per call, lets prepare script it, and keeps its address
    // under the lock before the module takes ownership.
    explicit Workers(ArbiterSetup& setup, std::uint32_t threads = 1, ScanGate* gate = nullptr)
        : setup(setup), log(sink, log::LogConfig().messages, log::LogConfig().sections)
    {
        // Only the ArbiterConfig part is copied from the setup; the module's own fields keep their
        // defaults apart from the two thread counts set next.
        static_cast<ArbiterConfig&>(config) = setup.config;
        config.arbiterThreads = threads;
        config.thawThreads = threads;
        // The tests count adapters right after building a module, so the modules call this factory
        // while they are being built.
        factory = [this, gate]() {
            base::UniquePtr<WorkerSdk> made = base::make_unique<WorkerSdk>(gate);
            if (prepare)
                prepare(*made);
            std::lock_guard<std::mutex> guard(m_mutex);
            adapters.push_back(made.get());
            return base::UniquePtr<sdk::SdkProxy>(made.release());
        };
        // The three policy queries are built once from the setup's policy and passed to every
        // module that these Workers make.
        config::policy::Factory queries(setup.policy);
        actions = queries.createMailActionQuery();
        features = queries.createFeatureQuery();
        blocks = queries.createIpBlockQuery();
    }

    base::UniquePtr<ArbiterModule> arbiterModule(fridge::FridgeProxy& fridge)
    {
        return base::make_unique<ArbiterModule>(factory, actions, features, blocks, setup.out, fridge,
                                                setup.mgmt, log, config);
    }
    base::UniquePtr<ReprocessModule> reprocessModule(::tamrix::fridge::ReprocessQueue& queue,
                                                     fridge::FridgeProxy& fridge)
    {
        return base::make_unique<ReprocessModule>(queue, factory, actions, features, blocks, setup.out, fridge,
                                                  setup.mgmt, log, config);
    }

    // Matches a fragment anywhere in any line, so module numbers and other details of the line
    // need not be known.
    bool logged(const std::string& text) const
    {
        for (const std::string& line : sink.lines()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    ArbiterSetup& setup;
    LockedSink sink;
    log::Log log;
    ArbiterModuleConfig config;
    SdkProxyFactory factory;
    // Scripts each adapter as it is made.
    std::function<void(WorkerSdk&)> prepare;
    base::SharedPtr<policy::MailActionQuery> actions;
    base::SharedPtr<policy::FeatureQuery> features;
    base::SharedPtr<policy::IpBlockQuery> blocks;
    // Owned by the workers.
    std::vector<WorkerSdk*> adapters;

private:
    std::mutex m_mutex;
};

// One mail as a connection holds it while the arbiter decides.
struct Posted {
    smtp::SmtpEnvelope envelope;
    base::SharedPtr<io::SpoolDevice> spool;
    smtp::SmtpResponse response;
    ArbiterStatus status = PERMANENT_ERROR;
    std::string error;
};

// Each Posted is held by its own UniquePtr, so the returned pointer stays valid when later pushes
// grow the vector; fibers and threads keep such pointers. Messages are numbered from 1, and the
// size is that of the full text.
Posted* postMail(std::vector<base::UniquePtr<Posted>>& mails, ArbiterSetup& setup, const std::string& sender,
             const std::string& subject)
{
    mails.push_back(base::make_unique<Posted>());
    Posted& mail = *mails.back();
    mail.envelope = setup.envelope;
    mail.envelope.mailfrom = net::EmailAddress(sender);
    mail.envelope.messageNumber = mails.size();
    const std::string text = "From: " + sender + "\r\nTo: a@x.example\r\nSubject: " + subject + "\r\n\r\nBody\r\n";
    mail.envelope.messageSize = text.size();
    mail.spool = setup.spool(text);
    return &mail;
}

// Failures, the canceled future among them, end up as their message in error, and the status stays
// at its default.
void decide(ArbiterProxy& proxy, Posted& mail)
{
    try {
        mail.status = proxy.process(mail.envelope, *mail.spool, mail.response);
    } catch (const debug::Exception& e) {
        mail.error = e.message();
    }
}

bool carries(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The 9 skips "Subject: " and the text ends at the next '\r', so "Subject: Mail 1\r\n" gives "Mail
// 1".
std::string subjectOf(const std::string& message)
{
    const std::size_t start = message.find("Subject: ");
    return start == std::string::npos ? "" : message.substr(start + 9, message.find('\r', start) - start - 9);
}

// Polls up to 2000 times at 5 ms, about ten seconds, before giving up.
template <class Predicate>
bool eventuallyTrue(Predicate predicate)
{
    for (int i = 0; i < 2000; ++i) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(ArbiterModuleTest, FibersPostAndOneWorkerKeepsTheirOrder)
{
    if (!smtp::clienttest::haveAiosmtpd())
        GTEST_SKIP() << "aiosmtpd is not installed";
    ArbiterSetup setup;
    smtp::clienttest::AioServer copies;
    setup.policy.features.setDefaultFeatures(policy::Features(policy::FEATURE_SPAM));
    const base::MailType virus = base::MailType::fromString("dangerous.virus");
    // Only virus mails have policy entries: a copy to the second relay, the subject rewrite with
    // %v and %s, and delivery.
    setup.policy.mailActions.addMailtype(policy::CopyMail(net::HostPort("127.0.0.1", copies.address().port())),
                                         virus);
    setup.policy.mailActions.addMailtype(policy::RewriteSubject("[Sorvane warning, virus: %v] %s"), virus);
    setup.policy.mailActions.addMailtype(policy::Deliver(), virus);
    setup.envelope.recipients = {net::EmailAddress("a@x.example")};
    Workers workers(setup);
    base::UniquePtr<ArbiterModule> module = workers.arbiterModule(setup.fridge);
    EXPECT_FALSE(module->isAlive());

    std::vector<base::UniquePtr<Posted>> mails;
    std::vector<std::string> posted;
    scheduler::Scheduler scheduler;
    for (int i = 0; i < 4; ++i) {
        const std::string subject = "Mail " + std::to_string(i);
        Posted* mail = postMail(mails, setup, i == 2 ? "virus@example.org" : "s@example.org", subject);
        // The fiber records its subject before it posts, so posted holds the order in which the
        // scheduler ran the fibers, and not the order of the loop.
        scheduler.schedule(scheduler::Fiber::create(base::test::task([&, mail, subject] {
                               posted.push_back(subject);
                               decide(module->proxy(), *mail);
                           })),
                           base::Timestamp());
    }
    // Started before the scheduler runs, so each fiber parks in process() until the single worker
    // has answered it.
    module->start();
    EXPECT_TRUE(module->isAlive());
    scheduler.run();

    for (const base::UniquePtr<Posted>& mail : mails) {
        EXPECT_EQ("", mail->error);
        EXPECT_EQ(ACCEPT, mail->status);
        EXPECT_EQ("U/0-0/0-0", mail->response.bindings().get("sorvane-id"));
    }
    const std::vector<std::string> delivered = setup.aio->messages();
    ASSERT_EQ(4u, delivered.size());
    std::vector<std::string> order;
    for (const std::string& message : delivered) {
        EXPECT_TRUE(carries(message, "X-tidmark-ID: U/0-0/0-0\r\n")) << message;
        order.push_back(subjectOf(message));
    }
    // The scheduler picks the fibers' order; the worker keeps it.
    ASSERT_EQ(4u, posted.size());
    std::vector<std::string> expected;
    for (const std::string& subject : posted)
        expected.push_back(subject == "Mail 2" ? "[Sorvane warning, virus: Eicar] Mail 2" : subject);
    EXPECT_EQ(expected, order);
    for (const std::string& message : delivered) {
        if (carries(message, "virus: Eicar")) {
            EXPECT_TRUE(carries(message, "X-tidmark-type: dangerous.virus\r\n")) << message;
        }
    }
    // Only the virus was copied, to the second relay.
    const std::vector<std::string> copied = copies.messages();
    ASSERT_EQ(1u, copied.size());
    EXPECT_TRUE(carries(copied[0], "Mail 2")) << copied[0];
    ASSERT_EQ(1u, workers.adapters.size()) << "one worker, one adapter";

    // shutdown() followed by wait() produces the stopping and shut-down lines checked below.
    module->shutdown();
    module->wait();
    EXPECT_FALSE(module->isAlive());
    EXPECT_TRUE(workers.logged("Starting arbiter (module #"));
    EXPECT_TRUE(workers.logged("Stopping arbiter (module #"));
    EXPECT_TRUE(workers.logged("Shut down arbiter (module #"));
}

TEST(ArbiterModuleTest, ShutdownRefusesQueuedMailsAndFinishesTheOneUnderWay)
{
    if (!smtp::clienttest::haveAiosmtpd())
        GTEST_SKIP() << "aiosmtpd is not installed";
    ArbiterSetup setup;
    setup.policy.features.setDefaultFeatures(policy::Features(policy::FEATURE_SPAM));
    setup.envelope.recipients = {net::EmailAddress("a@x.example")};
    ScanGate gate;
    Workers workers(setup, 1, &gate);
    base::UniquePtr<ArbiterModule> module = workers.arbiterModule(setup.fridge);
    module->start();

    std::vector<base::UniquePtr<Posted>> mails;
    for (int i = 0; i < 4; ++i)
        postMail(mails, setup, "s@example.org", "Mail " + std::to_string(i));
    std::vector<std::thread> posters;
    // The first mail is posted alone and the test waits until its scan is held at the gate, so the
    // single worker is busy while the other three are queued.
    posters.emplace_back([&] { decide(module->proxy(), *mails[0]); });
    gate.waitForArrival();
    std::atomic<int> posting(0);
    for (int i = 1; i < 4; ++i)
        posters.emplace_back([&, i] {
            ++posting;
            decide(module->proxy(), *mails[i]);
        });
    // The counter only proves that each poster thread has started; the sleep gives them time to
    // reach the queue before shutdown.
    while (posting < 3)
        std::this_thread::yield();
    // A poster reaches the queue within microseconds of counting itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    module->shutdown();
    for (int i = 1; i < 4; ++i)
        posters[i].join();
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ("Future canceled", mails[i]->error) << i;
    EXPECT_TRUE(setup.aio->messages().empty());

    // A mail posted after shutdown fails in the same way as the queued ones.
    Posted late;
    late.spool = setup.spool("Subject: late\r\n\r\nx\r\n");
    decide(module->proxy(), late);
    EXPECT_EQ("Future canceled", late.error);

    // The worker is still held at the gate, so the module counts as alive until the gate opens and
    // the first mail is delivered.
    EXPECT_TRUE(module->isAlive()) << "the worker is still busy";
    gate.open();
    posters[0].join();
    EXPECT_EQ("", mails[0]->error);
    EXPECT_EQ(ACCEPT, mails[0]->status);
    EXPECT_EQ(1u, setup.aio->messages().size());
    module->wait();
    EXPECT_FALSE(module->isAlive());
}

// Adapters are made when the module is built, three for three threads; without start(), shutdown
// and wait only write the shut-down line.
TEST(ArbiterModuleTest, WaitWithoutStartOnlyLogs)
{
    ArbiterSetup setup(false);
    Workers workers(setup, 3);
    base::UniquePtr<ArbiterModule> module = workers.arbiterModule(setup.fridge);
    EXPECT_EQ(3u, workers.adapters.size());
    module->shutdown();
    module->wait();
    EXPECT_FALSE(module->isAlive());
    EXPECT_TRUE(workers.logged("Shut down arbiter (module #"));
    EXPECT_FALSE(workers.logged("Starting arbiter"));
}

const std::string FROZEN_MAIL = "From: s@example.org\r\nSubject: Thawed\r\n\r\nBody\r\n";

// A reprocess job as the fridge's fiber would post it, answered on a thread.
class ThawPoster {
public:
    // Writes the mail to a file in the relay's directory and posts a job that points at this
    // object's envelope and freeze time; the thread is started last, once both are set. finished
    // stays -1 until call() returns, then holds 1 or 0 from its result.
    ThawPoster(::tamrix::fridge::ReprocessQueue& queue, ArbiterSetup& setup)
    {
        envelope = setup.envelope;
        envelope.recipients = {net::EmailAddress("a@x.example")};
        envelope.messageSize = FROZEN_MAIL.size();
        envelope.received = base::Timestamp::now();
        const std::string path = setup.aio->directory() + "/frozen.eml";
        std::ofstream(path, std::ios::binary) << FROZEN_MAIL;
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            throw debug::Exception("cannot open " + path, __FILE__, __LINE__);
        file = base::make_shared<io::DiskFile>(fd, io::OPEN_READ);
        m_thread = std::thread([this, &queue] {
            try {
                finished = queue.call(::tamrix::fridge::ReprocessData("F9", &envelope, file, &freezeTime)) ? 1 : 0;
            } catch (const debug::Exception& e) {
                error = e.message();
            }
            done = true;
        });
    }
    // Joins so that the thread never outlives the envelope and freeze time that the job points to.
    ~ThawPoster() { m_thread.join(); }

    smtp::SmtpEnvelope envelope;
    base::SharedPtr<io::DiskFile> file;
    base::Timeout freezeTime = base::Timeout(-1);
    std::atomic<int> finished{-1};
    std::atomic<bool> done{false};
    std::string error;

private:
    std::thread m_thread;
};

TEST(ReprocessModuleTest, QueuedJobSurvivesTheHandOverToTheNextModule)
{
    if (!smtp::clienttest::haveAiosmtpd())
        GTEST_SKIP() << "aiosmtpd is not installed";
    ArbiterSetup setup;
    setup.policy.features.setDefaultFeatures(policy::Features(policy::FEATURE_SPAM));
    Workers workers(setup, 2);
    ::tamrix::fridge::ReprocessQueue queue;
    {
        // This module runs and stops before any job is posted; the queue must stay usable for the
        // next one.
        base::UniquePtr<ReprocessModule> old = workers.reprocessModule(queue, setup.fridge);
        EXPECT_FALSE(old->isAlive());
        old->start();
        EXPECT_TRUE(old->isAlive());
        old->shutdown();
        old->wait();
        EXPECT_FALSE(old->isAlive());
    }
    ThawPoster poster(queue, setup);
    base::UniquePtr<ReprocessModule> next = workers.reprocessModule(queue, setup.fridge);
    // Built but not yet started, the next module does not serve the queue, so the job waits until
    // start().
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(poster.done) << "no module serves the queue";
    next->start();
    ASSERT_TRUE(eventuallyTrue([&] { return poster.done.load(); }));
    EXPECT_EQ("", poster.error);
    EXPECT_EQ(1, poster.finished);
    // The envelope's recipients are emptied once the thawed mail has been handled.
    EXPECT_TRUE(poster.envelope.recipients.empty());
    ASSERT_EQ(1u, setup.aio->messages().size());
    EXPECT_TRUE(carries(setup.aio->messages()[0], "Subject: Thawed")) << setup.aio->messages()[0];

    // A module that never ran (a generation whose start failed) leaves the
    // running one serving the queue when it goes.
    workers.reprocessModule(queue, setup.fridge).reset();
    {
        ThawPoster again(queue, setup);
        ASSERT_TRUE(eventuallyTrue([&] { return again.done.load(); }));
        EXPECT_EQ(1, again.finished);
    }

    // The fridge cancels the posters' side for good: a new start leaves it so.
    queue.cancel(thread::JobQueueSides(thread::PRODUCER_SIDE));
    next->shutdown();
    next->wait();
    base::UniquePtr<ReprocessModule> third = workers.reprocessModule(queue, setup.fridge);
    third->start();
    smtp::SmtpEnvelope envelope;
    base::Timeout freezeTime;
    EXPECT_THROW(queue.call(::tamrix::fridge::ReprocessData("F10", &envelope, poster.file, &freezeTime)),
                 thread::FutureCanceled);
    third->shutdown();
    third->wait();
    EXPECT_TRUE(workers.logged("Starting reprocessor (module #"));
    EXPECT_TRUE(workers.logged("Shut down reprocessor (module #"));
}

// A thaw worker scans on a thread of its own, so it must not share an
// adapter's per-mail state with another: each gets its own when the
// module is built.
TEST(ReprocessModuleTest, EachWorkerGetsAnAdapterOfItsOwn)
{
    ArbiterSetup setup(false);
    Workers workers(setup, 3);
    ::tamrix::fridge::ReprocessQueue queue;
    // Three threads mean three adapters, all made as the module is built.
    base::UniquePtr<ReprocessModule> module = workers.reprocessModule(queue, setup.fridge);
    EXPECT_EQ(3u, workers.adapters.size());
}

// Counts regular files at any depth; the bool adds 1 for each regular file.
std::size_t filesUnder(const std::string& directory)
{
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
        files += entry.is_regular_file();
    return files;
}

// Recipient a is delivered at once; f is scripted as suspect.sender with code 21 for the arbiter's
// adapter only and is frozen for one second. Reprocess adapters are made after prepare is cleared,
// so at the wake the mail is clean and goes on to f.
TEST(ReprocessModuleTest, FrozenRecipientIsThawedAndDeliveredByAReprocessWorker)
{
    if (!smtp::clienttest::haveAiosmtpd())
        GTEST_SKIP() << "aiosmtpd is not installed";
    ArbiterSetup setup;
    setup.config.freezingEnabled = true;
    setup.config.freezeTime = base::Timeout(1.0);
    setup.config.snmpEnabled = true;
    setup.policy.features.setDefaultFeatures(policy::FEATURE_SPAM | policy::FEATURE_FREEZING |
                                             policy::FEATURE_NOC);
    const net::EmailAddress frozen("f@x.example");
    setup.envelope.recipients = {net::EmailAddress("a@x.example"), frozen};
    setup.envelope.received = base::Timestamp::now();
    base::test::TempDir store("arbiter-fridge");
    Workers workers(setup);
    fridge::FridgeConfig fridgeConfig;
    fridgeConfig.directory = io::Path(store.path());
    fridgeConfig.snmpEnabled = true;
    fridge::FridgeModule fridgeModule(workers.log, setup.mgmt.createFridge(), fridgeConfig);
    workers.prepare = [&frozen](WorkerSdk& sdk) {
        sdk.types.emplace(frozen, base::MailType::fromString("suspect.sender"));
        sdk.ids[frozen] = "U/0-0/0-21";
        sdk.details[frozen] = "sender differs";
    };
    base::UniquePtr<ArbiterModule> arbiterModule = workers.arbiterModule(fridgeModule.proxy());
    // At the wake the engine finds the mail clean.
    workers.prepare = nullptr;
    base::UniquePtr<ReprocessModule> reprocessModule =
        workers.reprocessModule(fridgeModule.outCall(), fridgeModule.proxy());
    fridgeModule.start();
    arbiterModule->start();
    reprocessModule->start();

    std::vector<base::UniquePtr<Posted>> mails;
    Posted& mail = *postMail(mails, setup, "s@example.org", "Cold");
    decide(arbiterModule->proxy(), mail);
    EXPECT_EQ("", mail.error);
    EXPECT_EQ(ACCEPT, mail.status);
    // The record's view holds its lock while it lives: one look at a time.
    const auto gauges = [&setup]() {
        const base::SharedPtr<mgmt::Fridge> fridge = setup.mgmt.getFridge()->info();
        return std::vector<std::uint64_t>{fridge->mails.value(), fridge->recipients.value(), fridge->bytes.value()};
    };
    EXPECT_EQ(1u, gauges()[0]);
    EXPECT_EQ(1u, gauges()[1]);
    // The arbiter module was built first with one thread, so its adapter is the first one in the
    // list.
    EXPECT_EQ("nocInsert 7 sender differs", workers.adapters.at(0)->calls.back());
    const std::vector<std::string> first = setup.aio->messages();
    ASSERT_EQ(1u, first.size());

    // Waits for the second delivery and for the fridge's mail count to fall back to zero.
    ASSERT_TRUE(eventuallyTrue([&] { return setup.aio->messages().size() == 2 && gauges()[0] == 0; }));
    EXPECT_EQ((std::vector<std::uint64_t>{0, 0, 0}), gauges());
    EXPECT_TRUE(eventuallyTrue([&] { return filesUnder(store.path()) == 0; })) << "the fridge keeps the mail";
    std::vector<std::string> rcpts;
    for (const std::string& command : setup.aio->commands()) {
        if (command.compare(0, 7, "RCPT TO") == 0)
            rcpts.push_back(command);
    }
    // Each of the two deliveries carries one recipient: a first, then the thawed f.
    EXPECT_EQ((std::vector<std::string>{"RCPT TO:<a@x.example>", "RCPT TO:<f@x.example>"}), rcpts);
    EXPECT_TRUE(carries(setup.aio->messages()[1], "Subject: Cold")) << setup.aio->messages()[1];

    // Both worker modules are shut down before the fridge, whose proxy and queue they use.
    arbiterModule->shutdown();
    arbiterModule->wait();
    reprocessModule->shutdown();
    reprocessModule->wait();
    fridgeModule.shutdown();
    fridgeModule.wait();
    bool removed = false;
    // Adapters from index 1 on belong to the reprocess workers; any one of them may have handled
    // the thaw, so the check looks for nocRemove as the last call of any of them.
    for (std::size_t i = 1; i < workers.adapters.size(); ++i)
        removed = removed || workers.adapters[i]->calls.back() == "nocRemove";
    EXPECT_TRUE(removed) << "a reprocess worker reports the thaw";
}

} // namespace
} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
