// Measures the costs the inbound service rests on: a switch between two
// fibers, scheduler wake-ups (within the scheduler thread and from a worker
// thread through a job queue), and echo round trips per second of a
// fiber-per-connection server on one scheduler thread with 1, 100 and 1,000
// loopback connections. Prints one line per measurement; takes a few
// seconds. Only 127.0.0.1 is used.
#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libnet/IpAddress.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/Sockaddr.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libscheduler/SchedulerCondition.h"
#include "libserver/Protocol.h"
#include "libserver/ProtocolFactory.h"
#include "libserver/ScheduledServer.h"
#include "libserver/ServerConfig.h"
#include "libthread/Condition.h"
#include "libthread/JobQueue.h"
#include "libthread/JobQueueWorker.h"
#include "libthread/Thread.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace tamrix;

namespace {

// Wraps a callable as a base::Task so that lambdas can be handed to Fiber::create and
// Thread::create; each run() call invokes the stored body once.
class FunctionTask : public base::Task {
public:
    explicit FunctionTask(std::function<void()> body) : m_body(std::move(body)) {}
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

// Returns the wrapper behind a SharedPtr<base::Task>, which takes ownership of the heap object.
base::SharedPtr<base::Task> task(std::function<void()> body)
{
    return base::SharedPtr<base::Task>(new FunctionTask(std::move(body)));
}

// One fiber yields `rounds` times while the loop below steps it until it has finished. Each round
// costs two switches: into the fiber on step() and back out on yield(). That is why the time is
// divided by 2 × rounds. For example, 2,000,000 rounds taking 0.2 s gives 0.2e9 / 4e6 = 50 ns.
void fiberSwitch()
{
    const long rounds = 2000000;
    base::SharedPtr<scheduler::Fiber> fiber = scheduler::Fiber::create(task([] {
        for (long i = 0; i < rounds; ++i)
            scheduler::Fiber::yield();
    }));
    const base::Timestamp start = base::Timestamp::now();
    // Each step() runs the fiber until its next yield. The step after the last yield lets the body
    // return, so isAlive() turns false and the loop ends.
    while (fiber->isAlive())
        fiber->step();
    const double seconds = base::Timestamp::now() - start;
    std::printf("fiber switch: %.1f ns\n", seconds * 1e9 / (2.0 * rounds));
}

// A single fiber sleeps for a zero timeout over and over for about one second, and each completed
// sleep counts as one wake-up. The rate is count divided by the planned duration, not by the
// measured time.
void sleepWakeups()
{
    const double duration = 1.0;
    long count = 0;
    scheduler::Scheduler loop;
    loop.schedule(scheduler::Fiber::create(task([&] {
                      const base::Timestamp end = base::Timestamp::now() + base::Timeout(duration);
                      while (base::Timestamp::now() < end) {
                          scheduler::Scheduler::sleep(base::Timeout(0.0));
                          ++count;
                      }
                  })),
                  base::Timestamp());
    loop.run();
    std::printf("scheduler wake-ups (timer, same thread): %.0f per second\n", count / duration);
}

// Jobs and results are both int. In jobQueueWakeups a fiber makes the calls while a separate
// thread runs the worker that processes them.
typedef thread::JobQueue<int, int, scheduler::SchedulerCondition, thread::Condition> Queue;

class Incrementer : public thread::JobQueueWorker<Queue> {
public:
    explicit Incrementer(Queue& queue) : thread::JobQueueWorker<Queue>(base::fake_shared(queue)) {}
    // Returning job + 1 feeds each result into the next call as its job, so every round trip
    // depends on the one before it.
    int process(const int& job) override { return job + 1; }
};

// Each queue.call() hands `value` from the fiber to the worker thread and waits for the result.
// The count is the number of completed round trips within one second.
void jobQueueWakeups()
{
    const double duration = 1.0;
    Queue queue;
    Incrementer worker(queue);
    base::SharedPtr<thread::Thread> thread = thread::Thread::create(worker);
    long count = 0;
    scheduler::Scheduler loop;
    loop.schedule(scheduler::Fiber::create(task([&] {
                      const base::Timestamp end = base::Timestamp::now() + base::Timeout(duration);
                      int value = 0;
                      while (base::Timestamp::now() < end) {
                          value = queue.call(value);
                          ++count;
                      }
                  })),
                  base::Timestamp());
    loop.run();
    // Both sides are cancelled before the thread handle is released, while queue and worker are
    // still in scope.
    queue.cancel(thread::CONSUMER_SIDE | thread::PRODUCER_SIDE);
    thread.reset();
    std::printf("scheduler wake-ups (worker thread, job queue round trip): %.0f per second\n", count / duration);
}

// Echoes whatever it receives until the client closes.
class Echo : public server::Protocol {
public:
    explicit Echo(base::SharedPtr<net::Socket> socket) : server::Protocol(socket) {}
    void run() override
    {
        net::Socket& s = *socket();
        char buffer[256];
        for (;;) {
            // A zero-byte receive is taken as the client closing, which ends this connection's
            // protocol.
            const std::size_t count = s.recv(buffer, sizeof buffer);
            if (count == 0)
                return;
            std::size_t sent = 0;
            // send() may write only part of the buffer, so it is repeated until all `count` bytes
            // are echoed.
            while (sent < count)
                sent += s.send(buffer + sent, count - sent);
        }
    }
    // There is nothing to interrupt: run() ends only when the client closes.
    void shutdown() override {}
};

class EchoFactory : public server::ProtocolFactory {
public:
    base::SharedPtr<server::Protocol> create(base::SharedPtr<net::Socket> socket) override
    {
        return base::SharedPtr<server::Protocol>(new Echo(socket));
    }
};

// The connect is blocking; the socket is switched to non-blocking afterwards so recv() in the poll
// loop cannot stall. Any failure ends the whole process with status 1.
int connectTo(const net::SocketAddress& address)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const net::Sockaddr sa(address);
    if (fd < 0 || ::connect(fd, sa.data(), sa.size()) < 0) {
        std::perror("connect");
        std::_Exit(1);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Every connection keeps one 16-byte message in flight; counts the echoes.
void echoRoundTrips(int connections)
{
    EchoFactory factory;
    server::ScheduledServer server(server::ServerConfig(), factory);
    // Port 0 lets the system choose a free port, and listen() returns the bound address. The
    // backlog of 1024 covers up to 1,000 connections arriving at once.
    const net::SocketAddress address = server.listen(net::SocketAddress(net::IpAddress("127.0.0.1"), 0), 1024);
    base::SharedPtr<thread::Thread> serving = thread::Thread::create(server);

    std::vector<pollfd> fds(connections);
    std::vector<int> received(connections, 0);
    // sizeof message is 16: 15 characters plus the terminating NUL, and all 16 bytes are sent.
    const char message[16] = "0123456789abcde";
    for (int i = 0; i < connections; ++i) {
        fds[i].fd = connectTo(address);
        fds[i].events = POLLIN;
        if (::send(fds[i].fd, message, sizeof message, MSG_NOSIGNAL) != sizeof message)
            std::_Exit(1);
    }
    const double duration = 2.0;
    long count = 0;
    const base::Timestamp start = base::Timestamp::now();
    const base::Timestamp end = start + base::Timeout(duration);
    while (base::Timestamp::now() < end) {
        // The 100 ms timeout keeps the end time checked even when no echo arrives.
        if (::poll(&fds[0], fds.size(), 100) <= 0)
            continue;
        for (int i = 0; i < connections; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            char buffer[sizeof message];
            // The read asks only for the bytes still missing from the message, so received[i]
            // never exceeds 16. For example, after 10 bytes the next recv asks for at most 6.
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof message - received[i], 0);
            if (n <= 0)
                continue;
            received[i] += static_cast<int>(n);
            if (received[i] == sizeof message) {
                received[i] = 0;
                ++count;
                if (::send(fds[i].fd, message, sizeof message, MSG_NOSIGNAL) != sizeof message)
                    std::_Exit(1);
            }
        }
    }
    // The elapsed time is measured because the loop can overrun `end` by up to one poll timeout.
    const double seconds = base::Timestamp::now() - start;
    for (pollfd& fd : fds)
        ::close(fd.fd);
    // The test waits until the server has seen every close before shutting down its listeners and
    // releasing its thread.
    while (server.connections() > 0)
        thread::Thread::sleep(0.01);
    server.shutdown(server::SHUTDOWN_LISTENERS);
    serving.reset();
    std::printf("echo round trips, %d connection%s on one scheduler thread: %.0f per second\n", connections,
                connections == 1 ? "" : "s", count / seconds);
}

} // namespace

int main()
{
    rlimit limit;
    // With 1,000 connections the process holds about 1,000 client sockets plus 1,000 server-side
    // ones, so the soft descriptor limit is raised to 4096 when the hard limit allows it. A failed
    // setrlimit is ignored.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 4096 && limit.rlim_max >= 4096) {
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    fiberSwitch();
    sleepWakeups();
    jobQueueWakeups();
    for (int connections : {1, 100, 1000})
        echoRoundTrips(connections);
    return 0;
}
