/*
 * Tests every configured SMTP relay with a greeting, HELO and QUIT exchange, writing one output
 * line per relay. checkSmtpRelay walks the pools and priorities, while checkSmtpServer holds one
 * connection at a time.
 */
#include "config/Checks.h"

#include "config/Config.h"
#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libdebug/Exception.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsmtp/SmtpClientBase.h"
#include "libsmtp/SmtpClientConfig.h"
#include "libsmtp/SmtpResponse.h"

namespace tamrix {
namespace sorvane {
namespace config {

namespace {

// Connecting, and every read and write on the connection.
const base::Timeout CONNECTION_TIMEOUT(5.0);

// Only a positive-completion reply counts; any other reply type is a refusal.
bool positive(const smtp::SmtpResponse& response)
{
    return response.type() == smtp::SmtpResponse::PositiveCompletion;
}

} // namespace

bool checkSmtpServer(const net::HostPort& server, const std::string& helo)
{
    net::DefaultResolver resolver;
    const net::SocketAddress address(resolver.lookup(server.host()), server.port());
    // The same five-second limit bounds the connect and, through setConnectionTimeout, the later
    // reads and writes.
    base::SharedPtr<net::Socket> socket =
        net::DefaultSocketFactory::instance().open(address, net::SocketAddress::ANY, CONNECTION_TIMEOUT);
    socket->setConnectionTimeout(CONNECTION_TIMEOUT);
    smtp::SmtpClientBase client(socket, smtp::SmtpClientBase::DEFAULT_TIMEOUT);
    // A refused HELO returns at once, without sending QUIT.
    if (!positive(client.helo(helo)))
        return false;
    return positive(client.quit());
}

bool checkSmtpRelay(const Config& config)
{
    bool any = false;
    bool passed = true;
    for (const auto& pool : config.smtpout.pools) {
        const std::string& name = pool.second.factory.client.helo;
        // An empty HELO name falls back to the SMTP client's default.
        const std::string helo = name.empty() ? std::string(smtp::SmtpClientConfig::DEFAULT_HELO) : name;
        for (const auto& priority : pool.second.factory.servers)
            for (const net::HostPort& server : priority.second) {
                any = true;
                // Host, port and priority are written unflushed before the attempt, so the outcome
                // finishes the same line.
                io::g_stdout << server.host() << ":" << server.port() << " prio " << priority.first << "\t";
                // A relay that cannot be reached says nothing of the
                // others: its line is completed and the next one tried.
                std::string outcome;
                try {
                    outcome = checkSmtpServer(server, helo) ? "OK" : "Failed";
                } catch (const debug::Exception& e) {
                    // Only debug::Exception becomes a line; any other exception leaves the loop
                    // with the line unfinished.
                    outcome = "Failed: " + e.message();
                }
                // Once one relay fails, passed stays false for all the rest.
                passed = passed && outcome == "OK";
                io::g_stdout << outcome << "\n" << io::output_shims::flush;
            }
    }
    if (!any)
        io::g_stdout << "No smtp servers defined.\n" << io::output_shims::flush;
    // With no relays at all nothing failed, so the result is true.
    return passed;
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
