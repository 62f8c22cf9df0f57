// The fake classification-database server and its keys, built into these
// tests too: the daemon scans against it.
#include "E2eSupport.h"

#include "libsvproto/tests/FakeSvdbServer.cpp"

namespace tamrix {
namespace sorvane {
namespace e2e {

void writeTestKeys(const Daemon& daemon)
{
    const svproto::SvdbClientConfig keys = svproto::test::TestKeys::instance().clientConfig();
    daemon.dir().write("client.der", keys.clientKey);
    daemon.dir().write("server.der", keys.serverKey);
}

} // namespace e2e
} // namespace sorvane
} // namespace tamrix
