// The only way the rest of the system talks to the classification
// database: given one request and an empty response of the matching kind,
// query() borrows a session (reusing an idle one, oldest first, or opening
// one through the priority connect), exchanges request and response within
// the data time-out and gives the session back for reuse. An exchange that
// fails at the transport level (io::IoException: no server, time-outs, lost
// connections, undecodable responses) closes its session and is retried at
// once on another, up to `retries` times; the last failure reaches the
// caller as the same exception with "Svdb server query failed: " in front of
// its message. Other exceptions pass unchanged, without a retry. The
// response's status is not looked at here (see SvdbClientPool).
//
// Sessions are opened up to a floating average of the concurrent queries
// (5 at start, at least 1); further callers wait for a returned session on
// an event made from the caller's socket factory, so a waiting fiber parks
// like one blocked on a socket. No thread of its own: every query runs on
// the caller's thread, and any number of threads may share one pool. The
// socket factory and resolver must outlive the pool; sessions still lent
// must be returned before it is destroyed.
#pragma once

#include "libbase/UniquePtr.h"
#include "libbase/Virtual.h"

#include <cstdint>

namespace tamrix {
namespace net {
class Resolver;
class SocketFactory;
} // namespace net

namespace svproto {

class Request;
class Response;
struct SvdbClientPoolConfig;

class SvdbClientPoolBase : public base::Virtual {
public:
    // Opens no connection. An empty server map is an assertion failure.
    SvdbClientPoolBase(net::SocketFactory& socketFactory, net::Resolver& resolver,
                       const SvdbClientPoolConfig& config);
    ~SvdbClientPoolBase() override;

    SvdbClientPoolBase(const SvdbClientPoolBase&) = delete;
    SvdbClientPoolBase& operator=(const SvdbClientPoolBase&) = delete;

    // One exchange with retries; the response is filled in place.
    void query(const Request& request, Response& response);
    // A ping exchange; SvdbException when its status is not OK.
    void ping();
    // Closes the idle sessions; those lent now close when they come back.
    // May be called while queries run.
    void flush();
    // Open sessions, idle and lent.
    std::uint32_t connections() const;
    // Queries in progress, waiting for a session or holding one.
    std::uint32_t requests() const;

protected:
    const SvdbClientPoolConfig& config() const;

private:
    class Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace svproto
} // namespace tamrix
