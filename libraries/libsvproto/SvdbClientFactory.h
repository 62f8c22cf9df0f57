// How the client pool makes and checks its sessions. create() connects to
// one of the configured servers by priority (groups in ascending order,
// servers and addresses in random order, a failed address parked for the
// fail time-out) and runs the session's handshake on the new socket within
// the connect time-out counted afresh; it fails with io::IoException "No
// server available" and the last failure's text when no server could be
// set up. check() tells whether an idle session may be lent again. The
// socket factory and resolver are used, not owned. Both operations may run
// on several threads at once.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libnet/PrioritySocketFactory.h"
#include "libsvproto/SvdbClient.h"
#include "libsvproto/SvdbClientConfig.h"
#include "libthread/SharedPoolFactory.h"

#include <atomic>
#include <cstdint>

namespace tamrix {
namespace net {
class Resolver;
class Socket;
class SocketFactory;
} // namespace net

namespace svproto {

struct SvdbClientPoolConfig;

class SvdbClientFactory : public thread::SharedPoolFactory<SvdbClient> {
public:
    // Turns a connected socket into a ready session.
    class Helper {
    public:
        explicit Helper(const SvdbClientConfig& config) : m_config(config) {}
        // The deadline of the handshake is the time-out from now.
        base::SharedPtr<SvdbClient> operator()(base::SharedPtr<net::Socket> socket, const base::Timeout& timeout);

    private:
        SvdbClientConfig m_config;
    };

    SvdbClientFactory(net::SocketFactory& socketFactory, net::Resolver& resolver, const SvdbClientPoolConfig& config);
    ~SvdbClientFactory() override;

    base::SharedPtr<SvdbClient> create() override;
    // The session is alive and was made after the last retire().
    bool check(SvdbClient& client) override;

    // Sessions made until now are no longer lent again.
    void retire();
    // Whether the session was made after the last retire().
    bool isCurrent(const SvdbClient& client) const;

private:
    net::PrioritySocketFactory<Helper> m_connector;
    // Serial of the first session that counts as current.
    std::atomic<std::uint64_t> m_firstCurrent;
};

} // namespace svproto
} // namespace tamrix
