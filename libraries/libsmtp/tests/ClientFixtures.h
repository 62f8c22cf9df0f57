// What the client tests share besides the peers: a factory configuration
// for one or more servers on 127.0.0.1, a start-up command that counts the
// events of every client a factory makes, and small messages.
#pragma once

#include "ClientPeers.h"

#include "libbase/SharedPtr.h"
#include "libnet/EmailAddress.h"
#include "libnet/HostPort.h"
#include "libnet/SocketAddress.h"
#include "libsmtp/SmtpClient.h"
#include "libsmtp/SmtpClientFactoryConfig.h"
#include "libsmtp/SmtpCommand.h"

#include <atomic>
#include <string>

namespace tamrix {
namespace smtp {
namespace clienttest {

inline net::EmailAddress address(const std::string& localpart, const std::string& domain)
{
    net::EmailAddress a;
    a.setLocalpart(localpart);
    a.setDomain(domain);
    return a;
}

inline SmtpClientFactoryConfig factoryConfig(const net::SocketAddress& server, unsigned int priority = 10)
{
    SmtpClientFactoryConfig config;
    config.servers[priority].push_back(net::HostPort(server.ip().toString(), server.port()));
    config.client.helo = "client.test.example";
    config.client.commandTimeout = base::Timeout(WAIT);
    config.connectTimeout = base::Timeout(WAIT);
    return config;
}

// Counts of the events of every client it was run on.
struct EventCounts {
    std::atomic<int> connects{0};
    std::atomic<int> disconnects{0};
    std::atomic<int> quits{0};
    std::atomic<int> rsets{0};
    std::atomic<int> errors{0};
    std::atomic<int> messages{0};
};

template <class E>
class CountingListener : public EventListener<E> {
public:
    explicit CountingListener(std::atomic<int>& count) : m_count(count) {}
    void process(const E&) override { ++m_count; }

private:
    std::atomic<int>& m_count;
};

class CommandCounter : public EventListener<CommandEvent> {
public:
    explicit CommandCounter(EventCounts& counts) : m_counts(counts) {}
    void process(const CommandEvent& event) override
    {
        if (event.command == "QUIT")
            ++m_counts.quits;
        if (event.command == "RSET")
            ++m_counts.rsets;
    }

private:
    EventCounts& m_counts;
};

// A start-up command (priority -1) that subscribes the counters.
class Subscribe : public SmtpCommand {
public:
    explicit Subscribe(EventCounts& counts) : m_counts(counts) {}
    void execute(SmtpClient& client) override
    {
        EventDispatcher& d = client.dispatcher();
        d.get<ConnectEvent>().add(base::make_shared<CountingListener<ConnectEvent>>(m_counts.connects));
        d.get<DisconnectEvent>().add(base::make_shared<CountingListener<DisconnectEvent>>(m_counts.disconnects));
        d.get<ErrorEvent>().add(base::make_shared<CountingListener<ErrorEvent>>(m_counts.errors));
        d.get<MessageEvent>().add(base::make_shared<CountingListener<MessageEvent>>(m_counts.messages));
        d.get<CommandEvent>().add(base::make_shared<CommandCounter>(m_counts));
    }

private:
    EventCounts& m_counts;
};

} // namespace clienttest
} // namespace smtp
} // namespace tamrix
