// Connects to one of a set of equivalent servers, each given as host name
// and port under a priority. Groups are tried by ascending priority number,
// the servers of a group and the addresses of a host in a fresh random
// order on every call; an address whose connection or product failed is
// skipped without traffic for failedTimeout. The first socket that opens
// is handed, with the attempt's time-out, to the Helper, a copyable
// function object that makes the product (a greeted client, say) or
// throws; its product is the result of connect. A Helper that also takes
// a HostPort is given the server the socket was opened for (a TLS client
// checks the certificate against that name).
//
// Fails with io::IoException "No server available", followed by ": " and
// the last failure's text when there was one. A name that does not resolve
// (NameNotFound, debug::InvalidArgumentException) only moves on to the next
// server; any other failure of the resolver ends connect at once.
//
// connect may run on many threads and fibers at once: the lock covers only
// the failed-address memory and the walk over the servers, never name
// resolution, connecting or the Helper. setServers, add and the two public
// time-outs are set by the owner before first use. The socket factory and
// the resolver are held by reference and must outlive this object.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/StdRandom.h"
#include "libbase/Timeout.h"
#include "libbase/TimeoutMap.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libnet/Apply.h"
#include "libnet/HostPort.h"
#include "libnet/IpAddress.h"
#include "libnet/NameNotFound.h"
#include "libnet/Resolver.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/SocketDecorator.h"
#include "libnet/SocketFactory.h"
#include "libthread/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tamrix {
namespace net {

template <class Helper>
class PrioritySocketFactory {
public:
    typedef std::map<std::uint32_t, std::list<HostPort>> Servers;
    static constexpr bool HELPER_TAKES_HOST =
        std::is_invocable_v<Helper&, base::SharedPtr<Socket>, const base::Timeout&, const HostPort&>;
    typedef typename std::conditional_t<
        HELPER_TAKES_HOST,
        std::invoke_result<Helper&, base::SharedPtr<Socket>, const base::Timeout&, const HostPort&>,
        std::invoke_result<Helper&, base::SharedPtr<Socket>, const base::Timeout&>>::type Product;

    // Seconds.
    static constexpr double DEFAULT_CONNECT_TIMEOUT = 30.0;
    static constexpr double DEFAULT_FAILED_TIMEOUT = 5.0;

    PrioritySocketFactory(SocketFactory& factory, Resolver& resolver, Helper maker)
        : connectTimeout(DEFAULT_CONNECT_TIMEOUT),
          failedTimeout(DEFAULT_FAILED_TIMEOUT),
          m_socketFactory(base::fake_shared(factory)),
          m_resolver(base::fake_shared(resolver)),
          m_maker(maker),
          m_failed(base::Timeout(DEFAULT_FAILED_TIMEOUT))
    {
    }

    PrioritySocketFactory(const PrioritySocketFactory&) = delete;
    PrioritySocketFactory& operator=(const PrioritySocketFactory&) = delete;

    void setServers(const Servers& servers) { m_servers = servers; }

    // Laid around every socket opened from now on, outside those added
    // before.
    void add(base::SharedPtr<SocketDecorator> decorator) { m_socketFactory = apply(decorator, m_socketFactory); }

    Product connect(const base::Timeout& timeout)
    {
        std::unique_lock<thread::Mutex> lock(m_mutex);
        std::string lastError;
        // The only place where parked addresses are released; those that
        // fail below are stamped with this call's start.
        m_failed.setTimeout(failedTimeout);
        m_failed.update();
        for (typename Servers::const_iterator group = m_servers.begin(); group != m_servers.end(); ++group) {
            std::vector<HostPort> hosts(group->second.begin(), group->second.end());
            shuffle(hosts);
            for (const HostPort& host : hosts) {
                std::vector<IpAddress> addresses;
                lock.unlock();
                try {
                    m_resolver->lookup(host.host(), &addresses);
                } catch (const NameNotFound& e) {
                    lastError = e.message();
                    addresses.clear();
                } catch (const debug::InvalidArgumentException& e) {
                    lastError = e.message();
                    addresses.clear();
                }
                shuffle(addresses);
                lock.lock();
                for (const IpAddress& ip : addresses) {
                    const SocketAddress address(ip, host.port());
                    const typename Failures::iterator parked = m_failed.find(address);
                    if (parked != m_failed.end()) {
                        lastError = parked->second.second;
                        continue;
                    }
                    lock.unlock();
                    std::string error;
                    try {
                        base::SharedPtr<Socket> socket = m_socketFactory->open(address, SocketAddress(), timeout);
                        if constexpr (HELPER_TAKES_HOST)
                            return m_maker(socket, timeout, host);
                        else
                            return m_maker(socket, timeout);
                    } catch (const debug::Exception& e) {
                        error = e.message();
                    } catch (...) {
                        error = debug::what();
                    }
                    lock.lock();
                    m_failed.insert(std::make_pair(address, error));
                    lastError = error;
                }
            }
        }
        lock.unlock();
        throw io::IoException(lastError.empty() ? std::string(NO_SERVER) : NO_SERVER + (": " + lastError),
                              __FILE__, __LINE__);
    }

    // The time-out the owner passes to connect.
    base::Timeout connectTimeout;
    // How long a failed address is skipped.
    base::Timeout failedTimeout;

private:
    typedef base::TimeoutMap<SocketAddress, std::string> Failures;

    static constexpr const char* NO_SERVER = "No server available";

    // Every order equally likely.
    template <class T>
    static void shuffle(std::vector<T>& items)
    {
        base::StdRandom& random = base::StdRandom::instance();
        for (std::size_t i = 1; i < items.size(); ++i)
            std::swap(items[i], items[random.get() % (i + 1)]);
    }

    base::SharedPtr<SocketFactory> m_socketFactory;
    base::SharedPtr<Resolver> m_resolver;
    Helper m_maker;
    Servers m_servers;
    Failures m_failed;
    thread::Mutex m_mutex;
};

} // namespace net
} // namespace tamrix
