// Measures guardline admission sessions per second through one client pool:
// the fake guardline server of the client's tests (run by /usr/bin/python3
// on 127.0.0.1 at a free port, answering every request at once) and 1, 4
// and 16 fibers of one scheduler thread sharing the pool, as the inbound
// SMTP service's sessions do. A session is connect, MAIL, two RCPT, end of
// data and disconnect: six exchanges. Prints one line per measurement
// (sessions per second and the connections the pool opened); takes a few
// seconds. The fake serves each connection with a Python thread and logs
// every request, so the figures bound the client from below. Only
// 127.0.0.1 is used.
#include "libbase/MailType.h"
#include "libbase/SharedPtr.h"
#include "libbase/Timestamp.h"
#include "libbase/tests/LambdaTask.h"
#include "libguardline/GuardlineClientPool.h"
#include "libguardline/GuardlineClientPoolConfig.h"
#include "libguardline/SessionTicket.h"
#include "libguardline/tests/FakeGuardlineServer.h"
#include "libnet/EmailAddress.h"
#include "libnet/HostPort.h"
#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultResolver.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libscheduler/SchedulerSocketFactory.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

using namespace tamrix;

namespace {

// Every session gets the same id: each fiber's requests stand alone.
const char* const SCRIPT = R"({"answers": {"20": {"sessionId": 7}}})";
const double SECONDS_PER_MEASUREMENT = 2.0;

struct Measurement {
    unsigned long sessions;
    unsigned long failures;
    double seconds;
    std::uint32_t connections;
};

void oneSession(guardline::GuardlineClientPool& pool)
{
    static const net::SocketAddress client(net::IpAddress("192.0.2.10"), 40000);
    static const net::EmailAddress sender("alice@example.org");
    static const net::EmailAddress first("bob@example.net");
    static const net::EmailAddress second("carol@example.net");
    guardline::GuardlineResult result;
    guardline::GuardlineSessionTicket ticket = pool.onConnect(client, 300.0, 10, result);
    pool.onMailFrom(ticket, sender, result);
    pool.onRcptTo(ticket, first, result);
    pool.onRcptTo(ticket, second, result);
    pool.onEndOfData(ticket, base::MailType(base::mailtypes::MAJOR_SPAM, base::mailtypes::MINOR_NORMAL), result);
    pool.onDisconnect(ticket);
}

Measurement measure(const guardline::GuardlineClientPoolConfig& config, int fibers)
{
    net::DefaultResolver resolver;
    guardline::GuardlineClientPool pool(scheduler::SchedulerSocketFactory::instance(), resolver, config);
    Measurement measurement = {0, 0, 0.0, 0};
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point end;
    auto worker = [&] {
        while (std::chrono::steady_clock::now() < end) {
            try {
                oneSession(pool);
                ++measurement.sessions;
            } catch (const std::exception& e) {
                if (measurement.failures++ == 0)
                    std::fprintf(stderr, "first failure: %s\n", e.what());
                // A failure without network activity would not let the
                // other fibers run.
                scheduler::Scheduler::sleep(0.01);
            }
        }
    };
    {
        scheduler::Scheduler scheduler;
        std::vector<base::SharedPtr<scheduler::Fiber>> running;
        // Filled from the first fiber while it runs: never moved.
        running.reserve(static_cast<std::size_t>(fibers) + 1);
        // Sessions that arrive while the server's first test ping is under
        // way find no server; one session first leaves it tested.
        running.push_back(scheduler::Fiber::create(base::test::task([&] {
            oneSession(pool);
            start = std::chrono::steady_clock::now();
            end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(SECONDS_PER_MEASUREMENT));
            for (int i = 0; i < fibers; ++i) {
                running.push_back(scheduler::Fiber::create(base::test::task(worker)));
                scheduler.schedule(running.back(), base::Timestamp());
            }
        })));
        scheduler.schedule(running.back(), base::Timestamp());
        scheduler.run();
    }
    measurement.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measurement.connections = pool.connections();
    return measurement;
}

} // namespace

int main()
{
    guardline::test::FakeGuardlineServer fake(SCRIPT);
    if (!fake.started()) {
        std::fprintf(stderr, "the fake guardline server did not start: %s\n", fake.failure().c_str());
        return 1;
    }
    guardline::GuardlineClientPoolConfig config;
    config.servers[0].push_back(net::HostPort("127.0.0.1", fake.port()));
    for (int fibers : {1, 4, 16}) {
        const Measurement m = measure(config, fibers);
        std::printf("%2d fibers: %8.0f sessions/s (%lu sessions, %lu failed, %u connections)\n", fibers,
                    static_cast<double>(m.sessions) / m.seconds, m.sessions, m.failures, m.connections);
    }
    return 0;
}
