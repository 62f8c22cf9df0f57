#include "libserver/posix/SpareDescriptor.h"

#include <sys/socket.h>
#include <unistd.h>

namespace tamrix {
namespace server {

namespace {

// A socket needs no file system, so a daemon that changed its root can
// take one too.
int takeOne()
{
    return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

} // namespace

SpareDescriptor::SpareDescriptor() : m_fd(takeOne()) {}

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

void SpareDescriptor::restore()
{
    if (m_fd < 0)
        m_fd = takeOne();
}

} // namespace server
} // namespace tamrix
