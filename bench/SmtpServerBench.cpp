// Measures what a connection costs the SMTP server engine on the fiber
// server, against Postfix's smtp-sink on the same machine in the same run.
//
// Default mode: smtp-source sends mails of one size (one mail per
// connection) over 20 and then 200 parallel sessions on 127.0.0.1, first to
// a fresh smtp-sink, then to an engine whose one listener accepts
// everything. Prints, per server and session count, the mails per second
// and the server process's processor time (user + system) per mail, and the
// ratio engine / smtp-sink. Arguments: the number of mails per run (default
// 5000) and their size in bytes (default 10240).
//
// "idle" mode: a child process opens idle connections to the engine (default
// 10,000), reads each greeting and then sends nothing; the engine's resident
// memory per connection and its processor time per second of idleness over
// a few seconds (default 5) are printed. Arguments after "idle": the number
// of connections and the seconds measured. Both processes raise their own
// descriptor limit to what the connections need.
//
// Needs /usr/sbin/smtp-source and /usr/sbin/smtp-sink (the idle mode needs
// neither); only 127.0.0.1 is used, and every run ends by itself.
#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libnet/IpAddress.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libserver/ProtocolFactory.h"
#include "libserver/ScheduledServer.h"
#include "libserver/ServerConfig.h"
#include "libsmtp/SmtpEventListener.h"
#include "libsmtp/SmtpProtocol.h"
#include "libsmtp/SmtpProtocolConfig.h"
#include "libthread/Thread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tamrix;

namespace {

const char* const SMTP_SOURCE = "/usr/sbin/smtp-source";
const char* const SMTP_SINK = "/usr/sbin/smtp-sink";
// How long smtp-sink may take to listen once started.
const double SINK_START_SECONDS = 5.0;
// An idle connection whose greeting does not come within this is a failure.
const int GREETING_MILLISECONDS = 10000;
// Connections opened before their greetings are read: well inside the
// listen backlog, so that no connection waits for a SYN to be sent again.
const int CONNECT_BATCH = 100;
// Descriptors the idle mode needs besides its connections.
const rlim_t SPARE_DESCRIPTORS = 64;

std::atomic<long> g_mails(0);

// Accepts everything; counts the mails.
class AcceptAll : public smtp::SmtpEventListener {
public:
    unsigned int endofdata(smtp::SmtpResponse&) override
    {
        ++g_mails;
        return 0;
    }
};

class Factory : public server::ProtocolFactory {
public:
    explicit Factory(const smtp::SmtpProtocolConfig& config) : m_config(config) {}

    base::SharedPtr<server::Protocol> create(base::SharedPtr<net::Socket> socket) override
    {
        base::SharedPtr<smtp::SmtpProtocol> protocol = base::make_shared<smtp::SmtpProtocol>(socket, m_config);
        protocol->enregister(base::SharedPtr<smtp::SmtpEventListener>(new AcceptAll));
        return protocol;
    }

private:
    const smtp::SmtpProtocolConfig& m_config;
};

class Run : public base::Task {
public:
    explicit Run(server::Server& server) : m_server(server) {}
    void run() override { m_server.run(); }

private:
    server::Server& m_server;
};

// The engine on its own scheduler thread, listening on a free port.
class Engine {
public:
    Engine() : m_factory(new Factory(config())), m_server(server::ServerConfig(), m_factory)
    {
        m_address = m_server.listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 256);
    }

    void start() { m_loop = thread::Thread::create(base::SharedPtr<base::Task>(new Run(m_server))); }

    // The number of errors the server counted.
    int stop()
    {
        m_server.shutdown(server::SHUTDOWN_ALL);
        m_loop.reset();
        return m_server.errors();
    }

    unsigned short port() const { return m_address.port(); }

private:
    static const smtp::SmtpProtocolConfig& config()
    {
        static smtp::SmtpProtocolConfig config = [] {
            smtp::SmtpProtocolConfig c;
            c.domain = "bench.example";
            for (smtp::SmtpExtension e : {smtp::EXTENSION_8BITMIME, smtp::EXTENSION_SIZE,
                                          smtp::EXTENSION_PIPELINING, smtp::EXTENSION_DSN})
                c.extensions.set(e);
            return c;
        }();
        return config;
    }

    base::SharedPtr<server::ProtocolFactory> m_factory;
    server::ScheduledServer m_server;
    net::SocketAddress m_address;
    base::SharedPtr<thread::Thread> m_loop;
};

pid_t spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// Runs smtp-source and waits for it; its exit status.
int source(unsigned short port, int sessions, long mails, long size)
{
    const pid_t child = spawn({SMTP_SOURCE, "-s", std::to_string(sessions), "-m", std::to_string(mails), "-l",
                               std::to_string(size), "-f", "bench@source.example", "-t", "sink@bench.example",
                               "127.0.0.1:" + std::to_string(port)});
    if (child < 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double seconds(const timeval& time)
{
    return time.tv_sec + time.tv_usec / 1e6;
}

// User and system time of this process (the engine's thread; the main
// thread only waits), without its children.
double processorSeconds()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A loopback port nobody listens on at the moment.
unsigned short freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    unsigned short port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A blocking connection to 127.0.0.1:port, or -1.
int connectTo(unsigned short port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// smtp-sink on a port of its own, from start to the CPU it used.
class Sink {
public:
    Sink() : m_port(freePort()), m_pid(-1)
    {
        std::vector<std::string> args = {SMTP_SINK};
        if (::geteuid() == 0) {
            // It refuses to run with the privileges of the super-user.
            args.push_back("-u");
            args.push_back("nobody");
        }
        args.push_back("127.0.0.1:" + std::to_string(m_port));
        args.push_back("256");
        m_pid = spawn(args);
        const base::Timestamp start = base::Timestamp::now();
        while (m_pid > 0 && base::Timestamp::now() - start < SINK_START_SECONDS) {
            const int probe = connectTo(m_port);
            if (probe >= 0) {
                ::close(probe);
                return;
            }
            ::usleep(10000);
        }
        stop();
    }

    ~Sink() { stop(); }

    bool started() const { return m_pid > 0; }
    unsigned short port() const { return m_port; }

    // Ends the sink; the user and system time it used in all.
    double stop()
    {
        if (m_pid <= 0)
            return 0.0;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        struct rusage usage;
        std::memset(&usage, 0, sizeof usage);
        ::wait4(m_pid, &status, 0, &usage);
        m_pid = -1;
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }

private:
    unsigned short m_port;
    pid_t m_pid;
};

struct Result {
    long mails;
    double seconds;
    double cpu;
    bool failed;
};

void print(const char* server, int sessions, const Result& result)
{
    std::printf("  %-9s %3d sessions: %ld mails in %.2f s, %6.0f mails/s, %4.0f us CPU/mail%s\n", server, sessions,
                result.mails, result.seconds, result.mails / result.seconds, result.cpu * 1e6 / result.mails,
                result.failed ? " (smtp-source failed)" : "");
}

int throughput(long mails, long size)
{
    if (::access(SMTP_SOURCE, X_OK) != 0 || ::access(SMTP_SINK, X_OK) != 0) {
        std::fprintf(stderr, "%s or %s is missing\n", SMTP_SOURCE, SMTP_SINK);
        return 1;
    }
    std::printf("smtp server bench: %ld mails of %ld bytes per run, one mail per connection\n", mails, size);
    Engine engine;
    engine.start();
    int status = 0;
    for (int sessions : {20, 200}) {
        Result sink = {mails, 0.0, 0.0, false};
        {
            Sink server;
            if (!server.started()) {
                std::fprintf(stderr, "smtp-sink did not start\n");
                return 1;
            }
            const base::Timestamp start = base::Timestamp::now();
            sink.failed = source(server.port(), sessions, mails, size) != 0;
            sink.seconds = base::Timestamp::now() - start;
            sink.cpu = server.stop();
        }
        Result ours = {0, 0.0, 0.0, false};
        {
            const long before = g_mails.load();
            const double cpu = processorSeconds();
            const base::Timestamp start = base::Timestamp::now();
            ours.failed = source(engine.port(), sessions, mails, size) != 0;
            ours.seconds = base::Timestamp::now() - start;
            ours.cpu = processorSeconds() - cpu;
            ours.mails = g_mails.load() - before;
        }
        print("smtp-sink", sessions, sink);
        print("engine", sessions, ours);
        if (ours.mails > 0 && sink.mails > 0 && sink.cpu > 0.0)
            std::printf("  %3d sessions: engine / smtp-sink CPU per mail = %.2f\n", sessions,
                        (ours.cpu / ours.mails) / (sink.cpu / sink.mails));
        if (sink.failed || ours.failed || ours.mails != mails)
            status = 1;
    }
    const int errors = engine.stop();
    if (errors != 0)
        std::printf("server errors: %d\n", errors);
    return status;
}

bool raiseDescriptorLimit(rlim_t wanted)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur >= wanted)
        return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
        limit.rlim_max = wanted; // allowed to the super-user only
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Opens the connections, reads each greeting, reports through done and
// holds the connections until done is closed on the other side.
int holdIdleConnections(unsigned short port, int connections, int done)
{
    std::vector<int> fds;
    fds.reserve(connections);
    char reply[512];
    while (static_cast<int>(fds.size()) < connections) {
        const std::size_t first = fds.size();
        for (int i = 0; i < CONNECT_BATCH && static_cast<int>(fds.size()) < connections; ++i) {
            const int fd = connectTo(port);
            if (fd < 0)
                return 1;
            fds.push_back(fd);
        }
        for (std::size_t i = first; i < fds.size(); ++i) {
            pollfd descriptor = {fds[i], POLLIN, 0};
            if (::poll(&descriptor, 1, GREETING_MILLISECONDS) != 1 || ::recv(fds[i], reply, sizeof reply, 0) < 4 ||
                std::strncmp(reply, "220 ", 4) != 0)
                return 1;
        }
    }
    const char ready = 'R';
    if (::write(done, &ready, 1) != 1)
        return 1;
    char end;
    while (::read(done, &end, 1) > 0) {
    }
    return 0;
}

long residentKilobytes()
{
    long size = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

int idle(int connections, double measured)
{
    const rlim_t needed = static_cast<rlim_t>(connections) + SPARE_DESCRIPTORS;
    if (!raiseDescriptorLimit(needed)) {
        std::fprintf(stderr, "cannot raise the descriptor limit to %lu\n", static_cast<unsigned long>(needed));
        return 1;
    }
    Engine engine;
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, channel) != 0)
        return 1;
    // Forked before the engine's thread exists: the child runs plain code.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::_exit(holdIdleConnections(engine.port(), connections, channel[1]));
    }
    ::close(channel[1]);
    if (child < 0)
        return 1;
    engine.start();
    // The engine's first connection sets up what every later one shares.
    ::usleep(200000);
    const long before = residentKilobytes();
    const base::Timestamp start = base::Timestamp::now();
    char ready = 0;
    const bool greeted = ::read(channel[0], &ready, 1) == 1;
    int status = 0;
    if (greeted) {
        const long after = residentKilobytes();
        std::printf("idle bench: %d greeted connections opened in %.2f s; idle for %.1f s\n", connections,
                    base::Timestamp::now() - start, measured);
        std::fflush(stdout);
        const double cpu = processorSeconds();
        const base::Timestamp idleStart = base::Timestamp::now();
        const timespec pause = {static_cast<time_t>(measured),
                                static_cast<long>((measured - static_cast<long>(measured)) * 1e9)};
        ::nanosleep(&pause, nullptr);
        const double idleSeconds = base::Timestamp::now() - idleStart;
        const double used = processorSeconds() - cpu;
        std::printf("  engine resident memory %ld KiB before, %ld KiB after: %.1f KiB per connection\n", before,
                    after, static_cast<double>(after - before) / connections);
        std::printf("  engine CPU while idle: %.3f s in %.2f s = %.2f %% of a core\n", used, idleSeconds,
                    100.0 * used / idleSeconds);
    } else {
        std::fprintf(stderr, "the idle connections could not all be opened and greeted\n");
        status = 1;
    }
    ::close(channel[0]);
    int childStatus = 0;
    ::waitpid(child, &childStatus, 0);
    const int errors = engine.stop();
    if (errors != 0)
        std::printf("server errors: %d\n", errors);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    ::signal(SIGPIPE, SIG_IGN);
    if (argc > 1 && std::string(argv[1]) == "idle")
        return idle(argc > 2 ? std::atoi(argv[2]) : 10000, argc > 3 ? std::atof(argv[3]) : 5.0);
    return throughput(argc > 1 ? std::atol(argv[1]) : 5000, argc > 2 ? std::atol(argv[2]) : 10240);
}
