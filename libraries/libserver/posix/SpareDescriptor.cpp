#include "libserver/posix/SpareDescriptor.h"

#include <sys/socket.h>
#include <unistd.h>

namespace tamrix {
namespace server {

SpareDescriptor::SpareDescriptor() : m_fd(-1) {}

SpareDescriptor::~SpareDescriptor()
{
    release();
}

void SpareDescriptor::release()
{
    if (m_fd < 0)
        return;
    // A descriptor that is closed stays closed whatever close reports.
    ::close(m_fd);
    m_fd = -1;
}

void SpareDescriptor::take()
{
    // A socket needs no file system, so a daemon that changed its root can
    // take one too.
    if (m_fd < 0)
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

} // namespace server
} // namespace tamrix
