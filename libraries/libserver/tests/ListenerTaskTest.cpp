// The accept loop over a listener whose accept fails: for want of
// descriptors or memory the loop pauses instead of spinning and counts no
// error (when it refuses clients over its limit, after one more try on its
// spare descriptor); any other failure is an error of the server. And once
// shutdown has returned, the loop takes no further connection, even when
// it was told of a ready listener before.
#include "libserver/ListenerTask.h"

#include "libbase/Timeout.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/Listener.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Select.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultWait.h"
#include "libserver/Protocol.h"
#include "libserver/ProtocolFactory.h"
#include "libserver/ServerConfig.h"
#include "libserver/ServerTaskScheduler.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <list>
#include <thread>
#include <vector>

namespace tamrix {
namespace server {
namespace {

// Fails every accept with the given errno.
class FailingListener : public net::Listener {
public:
    explicit FailingListener(int error) : net::Listener(net::DefaultWait::instance()), m_error(error) {}

    base::SharedPtr<net::Socket> accept(const base::Timeout&, net::SocketAddress*) override
    {
        ++accepts;
        throw io::UnixIoException::fromErrno("accept", m_error, __FILE__, __LINE__);
    }
    net::SocketAddress localAddress() const override { return net::SocketAddress(); }
    int handle() const override { return -1; }

    int accepts = 0;

private:
    int m_error;
};

// Reports its one listener ready at every wait, as poll does while a
// connection waits in the backlog; stops the loop (from outside its lock,
// as another thread would) at the wait after the given number of passes.
class ReadySelect : public net::Select {
public:
    ReadySelect(base::SharedPtr<net::Waitable> listener, int passes) : m_listener(listener), m_left(passes) {}

    net::IoFlags add(base::SharedPtr<net::Waitable>, net::IoFlags flags) override { return flags; }
    net::IoFlags remove(base::SharedPtr<net::Waitable>, net::IoFlags) override { return net::IoFlags(); }
    net::IoFlags get(base::SharedPtr<net::Waitable>) const override { return net::IoFlags(net::IO_READ); }
    using net::Select::wait;
    std::size_t wait(net::WaitableMap& ready, base::Timeout*) override
    {
        if (m_left-- == 0)
            task->shutdown(SHUTDOWN_ALL);
        ready[m_listener] = net::IoFlags(net::IO_READ);
        return 1;
    }

    ListenerTask* task = nullptr;

private:
    base::SharedPtr<net::Waitable> m_listener;
    int m_left;
};

// Runs the loop on the calling thread and notes its sleeps without sleeping.
class NotingScheduler : public ServerTaskScheduler {
public:
    void sleep(const base::Timeout& timeout) override { sleeps.push_back(timeout.seconds()); }
    void schedule(base::SharedPtr<base::Task>) override {}
    void finished(std::list<base::SharedPtr<base::Task>>& tasks) override { tasks.clear(); }
    void run(base::Task& task) override { task.run(); }

    std::vector<double> sleeps;
};

class NoProtocols : public ProtocolFactory {
public:
    base::SharedPtr<Protocol> create(base::SharedPtr<net::Socket>) override { return base::SharedPtr<Protocol>(); }
};

struct Outcome {
    int accepts;
    int errors;
    std::vector<double> sleeps;
};

Outcome runLoop(int error, int passes, bool refuseOverLimit = false)
{
    base::SharedPtr<FailingListener> listener(new FailingListener(error));
    base::SharedPtr<NotingScheduler> scheduler(new NotingScheduler);
    base::SharedPtr<ReadySelect> select(new ReadySelect(listener, passes));
    ServerConfig config;
    config.refuseOverLimit = refuseOverLimit;
    ListenerTask task(config, base::SharedPtr<ProtocolFactory>(new NoProtocols), scheduler, select);
    select->task = &task;
    scheduler->run(task);
    return Outcome{listener->accepts, task.errors(), scheduler->sleeps};
}

// A listener that notes every accept and has nothing queued.
class CountingListener : public net::Listener {
public:
    CountingListener() : net::Listener(net::DefaultWait::instance()) {}

    base::SharedPtr<net::Socket> accept(const base::Timeout&, net::SocketAddress*) override
    {
        ++accepts;
        throw net::OperationTimedOut("accept", __FILE__, __LINE__);
    }
    net::SocketAddress localAddress() const override { return net::SocketAddress(); }
    int handle() const override { return -1; }

    int accepts = 0;
};

// At its first wait, another thread shuts the loop's listeners down and
// returns; then the wait reports the listener ready, as poll does when a
// client arrived meanwhile on a socket that a successor now serves.
class ShutdownDuringWaitSelect : public net::Select {
public:
    ShutdownDuringWaitSelect(base::SharedPtr<CountingListener> listener) : m_listener(listener) {}

    net::IoFlags add(base::SharedPtr<net::Waitable>, net::IoFlags flags) override { return flags; }
    net::IoFlags remove(base::SharedPtr<net::Waitable>, net::IoFlags) override { return net::IoFlags(); }
    net::IoFlags get(base::SharedPtr<net::Waitable>) const override { return net::IoFlags(net::IO_READ); }
    using net::Select::wait;
    std::size_t wait(net::WaitableMap& ready, base::Timeout*) override
    {
        if (!shutDown) {
            std::thread other([this] { task->shutdown(SHUTDOWN_LISTENERS); });
            other.join();
            shutDown = true;
            acceptsBefore = m_listener->accepts;
        }
        ready[m_listener] = net::IoFlags(net::IO_READ);
        return 1;
    }

    ListenerTask* task = nullptr;
    bool shutDown = false;
    int acceptsBefore = 0;

private:
    base::SharedPtr<CountingListener> m_listener;
};

} // namespace

TEST(ListenerTaskTest, NoAcceptOnceShutdownHasReturned)
{
    base::SharedPtr<CountingListener> listener(new CountingListener);
    base::SharedPtr<NotingScheduler> scheduler(new NotingScheduler);
    base::SharedPtr<ShutdownDuringWaitSelect> select(new ShutdownDuringWaitSelect(listener));
    const ServerConfig config;
    ListenerTask task(config, base::SharedPtr<ProtocolFactory>(new NoProtocols), scheduler, select);
    select->task = &task;
    scheduler->run(task);
    ASSERT_TRUE(select->shutDown);
    EXPECT_EQ(select->acceptsBefore, listener->accepts);
    EXPECT_EQ(0, task.errors());
}

TEST(ListenerTaskTest, AcceptOutOfResourcesPausesAndCountsNoError)
{
    for (bool refuse : {false, true}) {
        for (int error : {EMFILE, ENFILE, ENOMEM, ENOBUFS}) {
            const Outcome outcome = runLoop(error, 5, refuse);
            // A refusing loop tries once more with its spare given up.
            EXPECT_EQ(refuse ? 10 : 5, outcome.accepts) << error << " " << refuse;
            EXPECT_EQ(0, outcome.errors) << error << " " << refuse;
            // One pause after each failed pass.
            EXPECT_EQ(std::vector<double>(5, ListenerTask::RESOURCE_PAUSE), outcome.sleeps) << error << " " << refuse;
        }
    }
}

TEST(ListenerTaskTest, OtherAcceptFailuresAreErrors)
{
    const Outcome outcome = runLoop(EINVAL, 3);
    EXPECT_EQ(3, outcome.accepts);
    EXPECT_EQ(3, outcome.errors);
    EXPECT_TRUE(outcome.sleeps.empty());
}

} // namespace server
} // namespace tamrix
