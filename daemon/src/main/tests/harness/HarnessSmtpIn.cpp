/*
 * Builds and runs the harness's inbound SMTP service. Each accepted socket gets an SMTP engine
 * session whose listener adds no behaviour of its own. The server either takes over its
 * predecessor's sockets or listens on the configured addresses. start() runs the server's loop on
 * a new thread; isAlive() reports whether that thread exists and lives, and wait() drops it.
 */
#include "HarnessSmtpIn.h"

#include "config/Config.h"
#include "libbase/Task.h"
#include "libdebug/Assert.h"
#include "libnet/SocketAddress.h"
#include "libserver/ScheduledServer.h"
#include "libserver/ServerConfig.h"
#include "libsmtp/SmtpEventListener.h"
#include "libsmtp/SmtpProtocol.h"
#include "libthread/Thread.h"

namespace tamrix {
namespace sorvane {
namespace test {

namespace {

class AcceptEverything : public smtp::SmtpEventListener {
};

class ServerLoop : public base::Task {
public:
    explicit ServerLoop(server::ScheduledServer& server) : m_server(server) {}
    void run() override { m_server.run(); }

private:
    server::ScheduledServer& m_server;
};

} // namespace

base::SharedPtr<server::Protocol> HarnessSmtpIn::Sessions::create(base::SharedPtr<net::Socket> socket)
{
    base::SharedPtr<smtp::SmtpProtocol> protocol = base::make_shared<smtp::SmtpProtocol>(socket, m_config);
    protocol->enregister(base::make_shared<AcceptEverything>());
    return protocol;
}

HarnessSmtpIn::HarnessSmtpIn(const config::Config& config, const HarnessSmtpIn* predecessor)
    : m_sessions(config.smtpin.protocol),
      m_server(new server::ScheduledServer(config.smtpin.server, m_sessions))
{
    if (predecessor) {
        // A takeover needs a live predecessor, and returning here keeps the inherited sockets from
        // being listened on a second time.
        TAMRIX_ASSERT(predecessor->isAlive());
        m_server->takeover(*predecessor->m_server);
        return;
    }
    for (const net::SocketAddress& address : config.smtpin.listenAddresses)
        m_server->listen(address);
}

HarnessSmtpIn::~HarnessSmtpIn() = default;

void HarnessSmtpIn::start()
{
    m_thread = thread::Thread::create(base::SharedPtr<base::Task>(new ServerLoop(*m_server)));
}

void HarnessSmtpIn::shutdown()
{
    shutdown(server::SHUTDOWN_ALL);
}

void HarnessSmtpIn::shutdown(server::ShutdownMode mode)
{
    m_server->shutdown(mode);
}

void HarnessSmtpIn::wait()
{
    m_thread.reset();
}

bool HarnessSmtpIn::isAlive() const
{
    return m_thread.get() && m_thread->isAlive();
}

std::uint32_t HarnessSmtpIn::errors() const
{
    const int found = m_server->errors();
    // A negative count, such as -1, is reported as 0 instead of wrapping to a huge unsigned value.
    return found > 0 ? static_cast<std::uint32_t>(found) : 0;
}

} // namespace test
} // namespace sorvane
} // namespace tamrix
