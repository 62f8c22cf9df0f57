// A reload that cannot apply what the file changed: the listening sockets
// pass from generation to generation, so a new listen address needs a
// restart; a daemon that changed its user keeps the user and the <tls>
// section it read at start. The daemon keeps serving and its log names each
// setting.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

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

// The daemon runs as the user running the test, so that changing to it
// works for root and for anybody else alike; a reload then adds the group.
TEST(ReloadTest, AfterAUserChangeEveryKeptSettingIsNamed)
{
    const passwd* const user = ::getpwuid(::getuid());
    const group* const primary = ::getgrgid(::getgid());
    ASSERT_TRUE(user != nullptr && primary != nullptr);
    Ports ports = freePortsRelayingTo(freeLoopbackPort());
    const std::string started = shippedConfigWith(ports) + "<general>\n  userid " + user->pw_name +
                                "\n</general>\n<tls>\n  <tlsverificationexception>\n    10.0.0.0/8\n"
                                "  </tlsverificationexception>\n</tls>\n";
    Daemon daemon(started, ports.smtp);
    ASSERT_TRUE(daemon.start()) << daemon.failure();

    daemon.dir().write("sorvane.conf", shippedConfigWith(ports) + "<general>\n  userid " + user->pw_name + ":" +
                                           primary->gr_name +
                                           "\n</general>\n<tls>\n"
                                           "  trustedcertificate \"ca.pem\"\n"
                                           "  <validation>\n    default\n    encryption enforced\n  </validation>\n"
                                           "  <policy>\n    domain example.test\n"
                                           "    <validation>\n      clientip 192.0.2.0/24\n"
                                           "      encryption enforced\n    </validation>\n  </policy>\n"
                                           "  <tlsverificationexception>\n    10.0.0.0/16\n"
                                           "  </tlsverificationexception>\n</tls>\n");
    daemon.signal(SIGHUP);
    const std::vector<std::string> settings = {"<general> UserId", "<tls> TrustedCertificate", "<tls> <Validation>",
                                               "<tls> <Policy>", "<tls> <TlsVerificationException>"};
    const auto warning = [](const std::string& setting) {
        return "Reconfigure cannot apply the changed " + setting + ": the start-up value stays in use until a restart";
    };
    EXPECT_TRUE(test::PythonPeer::waitUntil(
        [&] { return daemon.output().find(warning(settings.back())) != std::string::npos; }, Daemon::START_SECONDS))
        << daemon.output();
    for (const std::string& setting : settings)
        EXPECT_NE(std::string::npos, daemon.output().find(warning(setting))) << setting << "\n" << daemon.output();
    EXPECT_EQ(220, RawClient(ports.smtp).code());
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
