/*
 * Each constructor picks the Wait the descriptor is waited on through: the process-wide
 * DefaultWait instance, a given Wait, or the one another waitable uses, obtained with getWait.
 */
#include "libnet/DefaultWaitable.h"

#include "libnet/posix/DefaultWait.h"

namespace tamrix {
namespace net {

DefaultWaitable::DefaultWaitable() : Waitable(DefaultWait::instance()), m_fd(-1)
{
}

DefaultWaitable::DefaultWaitable(int fd) : Waitable(DefaultWait::instance()), m_fd(fd)
{
}

DefaultWaitable::DefaultWaitable(int fd, Wait& wait) : Waitable(wait), m_fd(fd)
{
}

DefaultWaitable::DefaultWaitable(int fd, Waitable& other) : Waitable(getWait(other)), m_fd(fd)
{
}

DefaultWaitable::~DefaultWaitable() = default;

} // namespace net
} // namespace tamrix
