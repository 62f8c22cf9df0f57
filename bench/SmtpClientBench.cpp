// Measures outbound delivery through the SMTP client pool: mails per second
// relayed to Postfix's smtp-sink on 127.0.0.1 by 1 and by 20 concurrent
// sender threads sharing one pool, each mail a transaction of one
// recipient and a 4 KB message on a reused connection (RSET between mails,
// the connection renewed after 50 mails). Starts and stops the sink
// itself; prints one line per measurement and takes a few seconds.
#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libio/MemoryDevice.h"
#include "libnet/EmailAddress.h"
#include "libnet/HostPort.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsmtp/SmtpClientFactory.h"
#include "libsmtp/SmtpClientFactoryConfig.h"
#include "libsmtp/SmtpClientPool.h"
#include "libsmtp/SmtpClientPoolConfig.h"
#include "libsmtp/SmtpTransaction.h"
#include "libthread/Thread.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Lets posix_spawn pass this process's environment on to smtp-sink.
extern char** environ;

using namespace tamrix;

namespace {

// main checks this path is executable before a Sink is created.
const char* const SINK = "/usr/sbin/smtp-sink";
// Seconds each measurement runs.
const double DURATION = 3.0;

// Wraps a callable as a base::Task so a lambda can run as a thread body.
class FunctionTask : public base::Task {
public:
    explicit FunctionTask(std::function<void()> body) : m_body(std::move(body)) {}
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

// smtp-sink on 127.0.0.1 and a free port, ended by the destructor.
class Sink {
public:
    // The address comes from listening on port 0 on localhost and reading the bound address back.
    // The sink is then started on that address.
    Sink() : m_pid(-1)
    {
        m_address = net::DefaultListenerFactory::instance()
                        .listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 1)
                        ->localAddress();
        std::vector<std::string> args = {SINK, "-m", "1000"};
        // smtp-sink is given a user to run as only when this process runs as root.
        if (::geteuid() == 0)
            args.insert(args.end(), {"-u", "nobody"});
        args.push_back(m_address.toString());
        args.push_back("1000");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        if (::posix_spawn(&pid, SINK, &actions, nullptr, argv.data(), environ) == 0)
            m_pid = pid;
        ::posix_spawn_file_actions_destroy(&actions);
        // The loop tries to connect up to 250 times, 20 ms apart, and returns with the sink
        // running at the first success. If every attempt fails, stop() kills the child and
        // running() reports false.
        for (int i = 0; i < 250 && m_pid > 0; ++i) {
            try {
                net::DefaultSocketFactory::instance().open(m_address, net::SocketAddress::ANY, base::Timeout(1.0));
                return;
            } catch (...) {
                ::poll(nullptr, 0, 20);
            }
        }
        stop();
    }
    ~Sink() { stop(); }

    bool running() const { return m_pid > 0; }
    const net::SocketAddress& address() const { return m_address; }

private:
    // SIGTERM is followed by waitpid, which reaps the child. m_pid is reset to -1, so a second
    // call, such as the destructor after a failed start, does nothing.
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int status;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    pid_t m_pid;
    net::SocketAddress m_address;
};

// Every sender thread shares the one pool and loops until `end`. A false return from execute() or
// an exception counts as a failed mail.
void measure(const net::SocketAddress& sink, unsigned int senders)
{
    smtp::SmtpClientFactoryConfig config;
    // The sink is the only server in the configuration.
    config.servers[10].push_back(net::HostPort(sink.ip().toString(), sink.port()));
    config.client.helo = "bench.example";
    base::SharedPtr<smtp::SmtpClientFactory> factory = base::make_shared<smtp::SmtpClientFactory>(
        net::DefaultSocketFactory::instance(), net::DefaultResolver::instance(), config);
    smtp::SmtpClientPoolConfig poolConfig;
    poolConfig.initialAverage = senders;
    smtp::SmtpClientPool pool(factory, poolConfig);

    std::string message = "Subject: bench\r\nFrom: <bench@bench.example>\r\n\r\n";
    // Filler lines are appended until the message reaches at least 4096 bytes, so it can exceed
    // that by up to one line.
    while (message.size() < 4096)
        message += "The quick brown fox jumps over the lazy dog. 0123456789\r\n";
    net::EmailAddress sender;
    sender.setLocalpart("bench");
    sender.setDomain("bench.example");
    net::EmailAddress recipient;
    recipient.setLocalpart("rcpt");
    recipient.setDomain("sink.example");

    std::atomic<long> sent{0};
    std::atomic<long> failed{0};
    const base::Timestamp start = base::Timestamp::now();
    const base::Timestamp end = start + base::Timeout(DURATION);
    std::vector<base::SharedPtr<thread::Thread>> threads;
    for (unsigned int i = 0; i < senders; ++i)
        threads.push_back(thread::Thread::create(base::SharedPtr<base::Task>(new FunctionTask([&] {
            while (base::Timestamp::now() < end) {
                // A fresh MemoryDevice and transaction are built for each mail so every
                // transaction reads the message from its start.
                io::MemoryDevice device(message);
                smtp::SmtpTransaction transaction(sender, recipient, device);
                try {
                    if (pool.execute(transaction))
                        ++sent;
                    else
                        ++failed;
                } catch (...) {
                    ++failed;
                }
            }
        }))));
    threads.clear();
    const double elapsed = base::Timestamp::now() - start;
    std::printf("smtp pool to smtp-sink, %2u sender(s): %6ld mails in %.2f s = %8.0f mails/s (%ld failed, %u connections open)\n",
                senders, sent.load(), elapsed, static_cast<double>(sent.load()) / elapsed, failed.load(),
                pool.connections());
    // The pool is flushed only after printing, so the line reports the connections still open at
    // the end of the run.
    pool.flush();
}

} // namespace

int main()
{
    // A missing smtp-sink is not treated as a failure: the bench exits with 0 after saying so.
    if (::access(SINK, X_OK) != 0) {
        std::printf("smtp-sink is not installed (package postfix): nothing measured\n");
        return 0;
    }
    Sink sink;
    if (!sink.running()) {
        std::printf("smtp-sink could not be started\n");
        return 1;
    }
    // Both runs use the same sink process, which the destructor stops at the end of main.
    measure(sink.address(), 1);
    measure(sink.address(), 20);
    return 0;
}
