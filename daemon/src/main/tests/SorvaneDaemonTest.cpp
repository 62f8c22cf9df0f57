// The daemon's reload over fake modules: a reload that leaves no generation
// still tells the log why.
#include "FakeModules.h"

#include "config/Config.h"
#include "libbase/Signal.h"
#include "main/SorvaneDaemon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace {

TEST(SorvaneDaemonTest, ReloadLeavingNoGenerationIsLoggedThroughTheFormerLog)
{
    test::FakeFactory factory;
    const config::Config config;
    const std::vector<const char*> argv{"sorvane", "-w", "/w", "-e", "127.0.0.1:55555"};
    SorvaneDaemon daemon(factory, config, static_cast<int>(argv.size()), argv.data());
    daemon.afterChangeGidUid();
    // The new generation fails its start, and the restart after it cannot
    // even build its server.
    factory.startFailures["smtpin"] = "port gone";
    factory.createLimit["smtpin"] = 2;
    daemon.process(base::HUP);
    EXPECT_TRUE(factory.calls.contains("log Reconfigure failed with error \"port gone\""));
    EXPECT_TRUE(factory.calls.contains("log Invalid configuration: cannot build smtpin"));
}

} // namespace
} // namespace sorvane
} // namespace tamrix
