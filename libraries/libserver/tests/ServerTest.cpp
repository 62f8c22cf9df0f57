#include "libserver/Server.h"

#include "LineEcho.h"

#include "libbase/Timeout.h"
#include "libdebug/Exception.h"
#include "libnet/IpAddress.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSelectFactory.h"
#include "libserver/ServerConfig.h"
#include "libserver/ServerTaskScheduler.h"
#include "libthread/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <list>

namespace tamrix {
namespace server {
namespace {

// Runs the accept loop on the calling thread and refuses every connection
// task, as a scheduler out of threads or memory would.
class RefusingScheduler : public ServerTaskScheduler {
public:
    void sleep(const base::Timeout& timeout) override { thread::Thread::sleep(timeout); }
    void schedule(base::SharedPtr<base::Task>) override
    {
        ++refused;
        throw debug::Exception("no room for another task", __FILE__, __LINE__);
    }
    void finished(std::list<base::SharedPtr<base::Task>>& tasks) override { tasks.clear(); }
    void run(base::Task& task) override { task.run(); }

    std::atomic<int> refused{0};
};

TEST(ServerTest, RefusedTaskCountsAnErrorAndDoesNotHoldUpDraining)
{
    base::SharedPtr<RefusingScheduler> scheduler = base::make_shared<RefusingScheduler>();
    test::LineEchoFactory factory;
    Server server(ServerConfig(), base::fake_shared<ProtocolFactory>(factory),
                  base::fake_shared<net::ListenerFactory>(net::DefaultListenerFactory::instance()),
                  base::fake_shared<net::SelectFactory>(net::DefaultSelectFactory::instance()), scheduler);
    const net::SocketAddress address = server.listen(net::SocketAddress(net::IpAddress("127.0.0.1"), 0));
    std::atomic<bool> ended(false);
    base::SharedPtr<thread::Thread> thread = thread::Thread::create(
        base::SharedPtr<base::Task>(new test::FunctionTask([&] {
            server.run();
            ended = true;
        })));
    test::Client client(address);
    // The connection counts while the scheduler is asked, and is taken off
    // once the refusal has come back to the loop.
    for (int i = 0; i < 500 && (scheduler->refused == 0 || server.connections() != 0); ++i)
        thread::Thread::sleep(0.01);
    EXPECT_EQ(1, scheduler->refused);
    EXPECT_EQ(0u, server.connections());
    server.shutdown(SHUTDOWN_ALL);
    for (int i = 0; i < 500 && !ended; ++i)
        thread::Thread::sleep(0.01);
    EXPECT_TRUE(ended);
    thread.reset();
    EXPECT_EQ(1, server.errors());
    EXPECT_TRUE(client.closedByServer(1.0)); // the refused connection was released
}

} // namespace
} // namespace server
} // namespace tamrix
