/*
 * Provides the accept overloads that take no peer: both forward to the pure virtual accept with a
 * null peer, so the peer address is not reported.
 */
#include "libnet/Listener.h"

#include "libbase/Timeout.h"
#include "libnet/Socket.h"

namespace tamrix {
namespace net {

Listener::Listener(Wait& wait) : Waitable(wait)
{
}

Listener::~Listener() = default;

base::SharedPtr<Socket> Listener::accept()
{
    return accept(base::Timeout(DEFAULT_ACCEPT_TIMEOUT), nullptr);
}

base::SharedPtr<Socket> Listener::accept(const base::Timeout& timeout)
{
    return accept(timeout, nullptr);
}

} // namespace net
} // namespace tamrix
