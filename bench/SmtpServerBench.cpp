// Measures the SMTP server engine on the fiber server: Postfix's
// smtp-source sends mails over 20 and then 200 parallel sessions on
// 127.0.0.1 to an engine whose one listener accepts everything (and only
// counts the mails). Prints, per run, the mails accepted per second, the
// server's processor time per mail and the process's peak resident memory
// so far. Arguments: the number of mails per
// run (default 5000) and their size in bytes (default 4096). Needs
// /usr/sbin/smtp-source; only 127.0.0.1 is used.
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

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tamrix;

namespace {

const char* const SMTP_SOURCE = "/usr/sbin/smtp-source";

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

// Runs smtp-source and waits for it; its exit status.
int source(unsigned short port, int sessions, long mails, long size)
{
    const std::vector<std::string> args = {SMTP_SOURCE, "-s", std::to_string(sessions), "-m", std::to_string(mails),
                                           "-l", std::to_string(size), "-f", "bench@source.example", "-t",
                                           "sink@bench.example", "127.0.0.1:" + std::to_string(port)};
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(SMTP_SOURCE, argv.data());
        ::_exit(127);
    }
    if (child < 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long peakKilobytes()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// User and system time of this process (the server's thread; the main
// thread only waits), without its children.
double processorSeconds()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    const long mails = argc > 1 ? std::atol(argv[1]) : 5000;
    const long size = argc > 2 ? std::atol(argv[2]) : 4096;
    if (::access(SMTP_SOURCE, X_OK) != 0) {
        std::fprintf(stderr, "%s is missing\n", SMTP_SOURCE);
        return 1;
    }
    smtp::SmtpProtocolConfig config;
    config.domain = "bench.example";
    for (smtp::SmtpExtension e : {smtp::EXTENSION_8BITMIME, smtp::EXTENSION_SIZE, smtp::EXTENSION_PIPELINING,
                                  smtp::EXTENSION_DSN})
        config.extensions.set(e);
    Factory factory(config);
    server::ScheduledServer server(server::ServerConfig(), factory);
    const net::SocketAddress address = server.listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 256);
    base::SharedPtr<thread::Thread> loop = thread::Thread::create(base::SharedPtr<base::Task>(new Run(server)));

    std::printf("smtp server bench: %ld mails of %ld bytes per run, peak memory before: %ld KiB\n", mails, size,
                peakKilobytes());
    int status = 0;
    for (int sessions : {20, 200}) {
        const long before = g_mails.load();
        const double cpu = processorSeconds();
        const base::Timestamp start = base::Timestamp::now();
        const int exit = source(address.port(), sessions, mails, size);
        const double seconds = base::Timestamp::now() - start;
        const long accepted = g_mails.load() - before;
        const double perMail = accepted > 0 ? (processorSeconds() - cpu) * 1e6 / accepted : 0.0;
        std::printf("%3d sessions: %ld mails in %.2f s, %.0f mails/s, server CPU %.0f us/mail, peak memory %ld KiB%s\n",
                    sessions, accepted, seconds, accepted / seconds, perMail, peakKilobytes(),
                    exit == 0 ? "" : " (smtp-source failed)");
        if (exit != 0)
            status = 1;
    }
    server.shutdown(server::SHUTDOWN_ALL);
    loop.reset();
    const int errors = server.errors();
    if (errors != 0)
        std::printf("server errors: %d\n", errors);
    return status;
}
