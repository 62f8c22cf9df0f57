// The pool of velocitor connections of one generation, and the typed query
// over it. query<Request, Response>() takes a connection (an idle one that
// passes its check, a new one through the factory while the pool is below
// its limit, else it waits), sends the request packet and reads the
// response packet of the same packet id, all within the data time-out from
// the moment it holds the connection, and gives the connection back for
// reuse.
//
// Failures: an io::IoException (no server could be set up, a time-out, a
// socket error, an answer that cannot be decoded or exceeds maxPacketSize,
// a wrong frame kind) is a failed attempt; its connection is closed and the
// query tries again at once, at most retries + 1 attempts in all, and then
// throws the last attempt's exception, same class, its message now
// "Velocitor query failed: " and the previous message. An error frame that
// answers the request reaches the caller as serialize::ErrorResponse at
// once and its connection stays in service. Anything else (a fatal frame,
// OutOfSync, velocitor::UnexpectedId, a failure of the resolver other than
// an unknown name) closes the connection and reaches the caller unchanged.
// A failed query may leave the response partly filled.
//
// The connection limit follows the number of concurrent users, averaged
// over averageTime, starting at initialPoolSize, at least 1 and at most
// maxPoolSize (0: 4294967295). No connection is opened before the first
// query; idle connections are closed only when found dead, by flush() and
// by the destructor. Many threads may query at once; the pool's lock is
// never held while a connection is made, checked, used or closed.
#pragma once

#include "libio/IoException.h"
#include "libnet/SocketSharedPoolEvent.h"
#include "libserialize/ErrorResponse.h"
#include "libthread/SharedPool.h"
#include "libvelocitor/Client.h"
#include "libvelocitor/ClientFactory.h"
#include "libvelocitor/ClientPoolConfig.h"

#include <cstdint>

namespace tamrix {
namespace net {
class Resolver;
class SocketFactory;
} // namespace net

namespace velocitor {

class ClientPool {
public:
    // The factory and resolver must outlive the pool.
    ClientPool(net::SocketFactory& factory, net::Resolver& resolver, const ClientPoolConfig& config);
    ~ClientPool();
    ClientPool(const ClientPool&) = delete;
    ClientPool& operator=(const ClientPool&) = delete;

    template <class Request, class Response>
    void query(const Request& request, Response& response)
    {
        static_assert(Request::ID == Response::ID, "request and response of one packet id");
        std::uint32_t attempts = 0;
        for (;;) {
            ++attempts;
            base::SharedPtr<Client> client;
            try {
                client = m_pool.acquire();
                client->setTimeout(m_config.dataTimeout);
                client->setMaxPacketSize(m_config.maxPacketSize);
                client->send(request);
                client->receive(response);
                m_pool.reuse(client);
                return;
            } catch (const serialize::ErrorResponse&) {
                // The request was answered, and the connection is in step.
                if (!client.empty())
                    m_pool.reuse(client);
                throw;
            } catch (const io::IoException&) {
                client.reset();
                if (attempts > m_config.retries)
                    debug::rethrow("Velocitor query failed");
            }
        }
    }

    // Connections that exist: idle, handed out or being made.
    std::uint64_t size() const;
    // Closes every idle connection; no connection may be handed out
    // (assertion "m_size == 0" otherwise, after the idle ones are closed).
    void flush();

    const ClientPoolConfig& config() const { return m_config; }

private:
    ClientPoolConfig m_config;
    ClientFactory m_factory;
    net::SocketSharedPoolEvent m_event;
    thread::SharedPool<Client> m_pool;
};

} // namespace velocitor
} // namespace tamrix
