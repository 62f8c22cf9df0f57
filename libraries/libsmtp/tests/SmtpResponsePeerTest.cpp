// Replies of a real SMTP server (Postfix's smtp-sink on the loopback
// interface) read with SmtpResponse, commands written with smtp_endl.
#include "libsmtp/SmtpResponse.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputStream.h"
#include "libnet/Listener.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// Declared so posix_spawn can pass the test's own environment on to the sink.
extern char** environ;

using namespace tamrix;
using namespace tamrix::smtp;

namespace {

// Seconds the sink gets to start, and the limit for connecting and for each read in the test.
const double PEER_TIMEOUT = 10.0;
const char* const SINK = "/usr/sbin/smtp-sink";

// A port on which nothing listens (any more).
unsigned short freePort()
{
    // Port 0 lets the system choose a free port, which is read back. The temporary listener goes
    // away at the end of the statement, so the port is free again, but another process may take it
    // before the sink binds it.
    return net::DefaultListenerFactory::instance()
        .listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 1)
        ->localAddress()
        .port();
}

// smtp-sink on 127.0.0.1 and a free port, refusing RCPT with a reply that
// holds a percent sign; stopped by the destructor.
class Sink {
public:
    Sink() : m_pid(-1)
    {
        // Each start() either leaves m_pid positive with the sink accepting connections, or leaves
        // it -1. The loop stops at the first success and gives up after five attempts.
        for (int attempt = 0; attempt < 5 && m_pid < 0; ++attempt)
            start();
    }
    ~Sink() { stop(); }

    bool running() const { return m_pid > 0; }
    const net::SocketAddress& address() const { return m_address; }

private:
    void start()
    {
        m_address = net::SocketAddress(net::IpAddress::LOCALHOST, freePort());
        // argv below points into these strings, so args must stay alive until posix_spawn returns.
        std::vector<std::string> args = {SINK, "-h", "sink.example", "-B",
                                         "550 5.2.2 Mailbox 100% full", "-f", "RCPT"};
        // The sink refuses to keep super-user rights.
        if (::geteuid() == 0)
            args.insert(args.end(), {"-u", "nobody"});
        args.push_back(m_address.toString());
        args.push_back("10");
        // &arg[0] gives the writable char* that posix_spawn's argv type asks for. The list must
        // end with a null pointer.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(&arg[0]);
        argv.push_back(nullptr);

        // The child's stdout and stderr go to /dev/null, so its output does not mix with the test
        // output.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        const int rv = ::posix_spawn(&pid, SINK, &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        // A failed spawn leaves m_pid at -1, and the constructor tries again.
        if (rv != 0)
            return;
        m_pid = pid;
        // Until the deadline, each round does one of three things. If the child has exited
        // (WNOHANG returns its pid only then), m_pid is reset for a retry. If a probe connection
        // with a 1-second limit succeeds, the sink is ready and the probe socket is dropped at
        // once. Otherwise the round sleeps 20 ms, using poll with no descriptors.
        const base::Timestamp deadline = base::Timestamp::now() + base::Timeout(PEER_TIMEOUT);
        while (base::Timestamp::now() < deadline) {
            int status;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            try {
                net::DefaultSocketFactory::instance().open(m_address, net::SocketAddress::ANY,
                                                           base::Timeout(1.0));
                return;
            } catch (const io::IoException&) {
                ::poll(nullptr, 0, 20);
            }
        }
        // The sink never accepted a connection in time, so it is killed and the attempt counts as
        // failed.
        stop();
    }

    void stop()
    {
        // This guard keeps the destructor from signalling or waiting after a failed start. waitpid
        // reaps the child so no zombie is left.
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

std::string lines(const SmtpResponse& response)
{
    std::string text = std::to_string(response.code());
    for (const std::string& line : response.lines())
        text += "|" + line;
    return text;
}

} // namespace

TEST(SmtpResponsePeerTest, RepliesOfARealServer)
{
    // Without an executable sink the test is skipped rather than failed.
    if (::access(SINK, X_OK) != 0)
        GTEST_SKIP() << "smtp-sink is not installed (package postfix)";
    Sink sink;
    ASSERT_TRUE(sink.running()) << "smtp-sink could not be started";

    base::SharedPtr<net::Socket> socket = net::DefaultSocketFactory::instance().open(
        sink.address(), net::SocketAddress::ANY, base::Timeout(PEER_TIMEOUT));
    // Bounds each read, so a server that stays silent fails the test instead of hanging it.
    socket->setConnectionTimeout(base::Timeout(PEER_TIMEOUT));
    io::InputStream in(socket);
    io::OutputStream out(socket);

    // One response is reused for every reply. Each read replaces its code and lines.
    SmtpResponse reply;
    in >> reply;
    EXPECT_EQ(lines(reply), "220|sink.example ESMTP");

    out << "EHLO client.example" << smtp_endl();
    in >> reply;
    EXPECT_EQ(reply.code(), 250u);
    ASSERT_GE(reply.lines().size(), 3u);
    EXPECT_EQ(reply.lines().front(), "sink.example");
    EXPECT_EQ(reply.lines().back(), "");
    // message() joins the lines with CRLF. Finding 8BITMIME between two CRLFs shows it is a middle
    // line of the EHLO reply.
    EXPECT_NE(reply.message().find("\r\n8BITMIME\r\n"), std::string::npos) << reply.message();

    out << "MAIL FROM:<a@client.example>" << smtp_endl();
    in >> reply;
    EXPECT_EQ(reply.type(), SmtpResponse::PositiveCompletion);

    out << "RCPT TO:<full@sink.example>" << smtp_endl();
    in >> reply;
    // The percent sign read from the wire stays as it is: a reply that was read is kept literally,
    // not treated as a template.
    EXPECT_EQ(lines(reply), "550|5.2.2 Mailbox 100% full");
    EXPECT_EQ(reply.message(), "5.2.2 Mailbox 100% full");

    out << "QUIT" << smtp_endl();
    in >> reply;
    EXPECT_EQ(reply.code(), 221u);
}
