// A reload that cannot apply what the file changed: the listening sockets
// pass from generation to generation, so a new listen address needs a
// restart. The daemon keeps serving on the old port and its log names the
// setting.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace tamrix {
namespace sorvane {
namespace e2e {
namespace {

TEST(ReloadTest, AChangedListenAddressIsNamedAndTheOldPortServesOn)
{
    Ports ports = freePortsRelayingTo(freeLoopbackPort());
    Daemon daemon(shippedConfigWith(ports), ports.smtp);
    ASSERT_TRUE(daemon.start()) << daemon.failure();

    Ports moved = ports;
    moved.smtp = freeLoopbackPort();
    daemon.dir().write("sorvane.conf", shippedConfigWith(moved));
    daemon.signal(SIGHUP);
    const std::string warning = "Reconfigure cannot apply the changed <smtpserver> ListenAddress: the start-up "
                                "value stays in use until a restart";
    EXPECT_TRUE(test::PythonPeer::waitUntil(
        [&] { return daemon.output().find(warning) != std::string::npos; }, Daemon::START_SECONDS))
        << daemon.output();

    EXPECT_EQ(220, RawClient(ports.smtp).code());
    EXPECT_FALSE(RawClient(moved.smtp).connected());
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
