/*
 * Turns a refused protocol version into a SetupFailed whose reason names the local version first
 * and the server's second, so 1.0 against 1.1 reads "Version here 1.0, there 1.1.".
 */
#include "libvelocitor/VersionMismatch.h"

#include "libvelocitor/ProtocolVersion.h"

namespace tamrix {
namespace velocitor {

VersionMismatch::VersionMismatch(const ProtocolVersion& local, const ProtocolVersion& server,
                                 const net::SocketAddress& peer, const char* file, unsigned int line)
    : SetupFailed("Version here " + local.toString() + ", there " + server.toString() + ".", peer, file, line)
{
}

VersionMismatch::~VersionMismatch() = default;

} // namespace velocitor
} // namespace tamrix
