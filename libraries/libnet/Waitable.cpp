/*
 * Routes every wait on a waitable to the Wait it was bound to at construction. The two non-virtual
 * overloads funnel into the virtual pointer form, which a subclass may override.
 */
#include "libnet/Waitable.h"

#include "libnet/Wait.h"

namespace tamrix {
namespace net {

Waitable::Waitable(Wait& wait) : m_wait(wait)
{
}

Waitable::~Waitable() = default;

void Waitable::wait(IoFlags flags, base::Timeout* timeout)
{
    // The wait receives the caller's own time-out object, so any reduction it makes reaches the
    // caller.
    if (timeout)
        m_wait.wait(*this, flags, *timeout);
    else
        m_wait.wait(*this, flags);
}

void Waitable::wait(IoFlags flags)
{
    wait(flags, static_cast<base::Timeout*>(nullptr));
}

void Waitable::wait(IoFlags flags, base::Timeout& timeout)
{
    wait(flags, &timeout);
}

int Waitable::getHandle(const Waitable& waitable)
{
    return waitable.handle();
}

Wait& Waitable::getWait(const Waitable& waitable)
{
    return waitable.m_wait;
}

} // namespace net
} // namespace tamrix
