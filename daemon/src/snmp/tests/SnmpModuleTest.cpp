// The SNMP module's settings and its life as a generation drives it: the
// messages it logs, and the defaults it starts from.
#include "snmp/SnmpConfig.h"
#include "snmp/SnmpModule.h"

#include "common/Logging.h"
#include "common/tests/RecordingSink.h"
#include "liblog/Log.h"
#include "liblog/LogConfig.h"
#include "libbase/UniquePtr.h"
#include "libnet/IpAddress.h"
#include "mgmt/MgmtModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace snmp {
namespace {

using common::test::RecordingSink;

// Binds a socket of the type to 127.0.0.1 at the port (0: any) and closes
// it again; the port bound, or 0 when the port was taken.
uint16_t bindLoopbackOnce(int type, uint16_t port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

class SnmpModuleTest : public ::testing::Test {
protected:
    SnmpModuleTest()
    {
        for (const log::MessageName* message :
             {&common::INFO_SNMP_START, &common::INFO_SNMP_SHUTDOWN, &common::INFO_SNMP_SHUTDOWN_COMPLETE})
            logConfig.messages.set(*message);
        log = log::Log(sink, logConfig.messages, logConfig.sections);
        log.bindings().set(common::VAR_GENERAL_SVMODULEID, "3");
        config.listenAddress = net::SocketAddress(net::IpAddress::LOCALHOST, 0);
    }

    log::LogConfig logConfig;
    RecordingSink sink;
    log::Log log;
    mgmt::MgmtModule management{"", "0000000000000000000000000000000000000000"};
    SnmpConfig config;
};

TEST(SnmpConfigTest, ListensOnLoopbackPort161OverUdpByDefault)
{
    const SnmpConfig config;
    EXPECT_EQ(net::SocketAddress(net::IpAddress::LOCALHOST, 161), config.listenAddress);
    EXPECT_EQ("", config.community);
    EXPECT_FALSE(config.useTcp);
}

TEST_F(SnmpModuleTest, LogsStartShutdownAndWait)
{
    for (bool tcp : {false, true}) {
        sink.lines.clear();
        config.useTcp = tcp;
        SnmpModule module(config, log, management, nullptr);
        module.start();
        module.shutdown();
        module.shutdown(); // as a predecessor and again by its own generation
        module.wait();
        EXPECT_EQ((std::vector<std::string>{"Starting SNMP server (module #3)", "Stopping SNMP server (module #3)",
                                            "Stopping SNMP server (module #3)", "Shut down SNMP server (module #3)"}),
                  sink.lines)
            << (tcp ? "tcp" : "udp");
    }
}

// The successor's port shows whether it took the predecessor's socket over
// or listened itself: only a socket nobody holds leaves its port free.
TEST_F(SnmpModuleTest, SuccessorOnAnotherAddressListensThere)
{
    for (bool tcp : {false, true}) {
        const int type = tcp ? SOCK_STREAM : SOCK_DGRAM;
        const uint16_t first = bindLoopbackOnce(type, 0);
        uint16_t second = first;
        for (int tries = 0; tries < 10 && second == first; ++tries)
            second = bindLoopbackOnce(type, 0);
        ASSERT_NE(0, first);
        ASSERT_NE(0, second);
        ASSERT_NE(first, second);
        config.useTcp = tcp;
        config.listenAddress = net::SocketAddress(net::IpAddress::LOCALHOST, first);
        base::UniquePtr<SnmpModule> predecessor(new SnmpModule(config, log, management, nullptr));
        SnmpModule same(config, log, management, predecessor.get()); // the same address: taken over
        config.listenAddress = net::SocketAddress(net::IpAddress::LOCALHOST, second);
        SnmpModule moved(config, log, management, predecessor.get());
        predecessor.reset();
        EXPECT_EQ(0, bindLoopbackOnce(type, second)) << (tcp ? "tcp" : "udp");
    }
}

TEST_F(SnmpModuleTest, WaitWithoutStartOnlyLogs)
{
    SnmpModule module(config, log, management, nullptr);
    module.wait();
    EXPECT_EQ(std::vector<std::string>{"Shut down SNMP server (module #3)"}, sink.lines);
}

} // namespace
} // namespace snmp
} // namespace sorvane
} // namespace tamrix
