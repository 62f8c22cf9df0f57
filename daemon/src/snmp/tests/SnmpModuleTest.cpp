// The SNMP module's settings and its life as a generation drives it: the
// messages it logs, and the defaults it starts from.
#include "snmp/SnmpConfig.h"
#include "snmp/SnmpModule.h"

#include "common/Logging.h"
#include "common/tests/RecordingSink.h"
#include "liblog/Log.h"
#include "liblog/LogConfig.h"
#include "libnet/IpAddress.h"
#include "mgmt/MgmtModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace snmp {
namespace {

using common::test::RecordingSink;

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
