// The velocitor module as a generation runs it: the setup exchange with the
// daemon's name and version, two workers over at most two connections, its
// three log lines, and an empty pool after wait().
#include "common/Logging.h"
#include "libfridge/tests/FridgeTestSupport.h"
#include "liblog/LogConfig.h"
#include "libthread/FutureCanceled.h"
#include "velocitor/VelocitorModule.h"
#include "velocitor/tests/FakeServerSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace velocitor {
namespace {

using tamrix::velocitor::test::FakeVelocitorServer;

// Five askers wait at once on answers delayed by 0.3 seconds, so the pool has to open a second
// connection, but it may open no more than its size of two.
TEST(VelocitorModule, RunsAsAGeneration)
{
    // Every answer waits, so that all askers are in flight at once.
    FakeVelocitorServer server(R"({"kinds": {"2": [{"delay": 0.3, "answer": {"0": true}}]}})");
    if (!server.started())
        GTEST_SKIP() << server.failure();
    fridge_test::RecordingSink sink;
    log::LogConfig catalogue;
    // Only the module's three messages and the relay section are enabled, so the sink records
    // those three lines and nothing else.
    for (const log::MessageName* m : {&common::INFO_VELOCITOR_START, &common::INFO_VELOCITOR_SHUTDOWN,
                                      &common::INFO_VELOCITOR_SHUTDOWN_COMPLETE})
        catalogue.messages.set(*m);
    catalogue.sections.set(common::LOG_SECTION_RELAY);
    log::Log log(sink, catalogue.messages, catalogue.sections);
    // The module id 7 bound here appears as "module #7" in each log line.
    log.bindings().set(common::VAR_GENERAL_SVMODULEID, "7");

    VelocitorConfig config;
    config.clientPool = test::fakeServerSettings(server);
    // A setup parameter "name" of "Other" is added, yet the setup lines below still carry
    // "Sorvane".
    config.clientPool.setup.insert(std::make_pair("name", "Other"));
    // Only the recipient query is enabled in this configuration.
    config.queries.set(queries::RECIPIENT);
    // The default pool size of two is what limits the connections checked below.
    EXPECT_EQ(2u, VelocitorConfig().clientPool.maxPoolSize);
    VelocitorModule module(config, log);
    EXPECT_FALSE(module.isAlive());
    module.start();
    EXPECT_TRUE(module.isAlive());

    base::SharedPtr<policy::RecipientQuery> query = module.factory().createRecipientQuery();
    std::vector<std::thread> askers;
    for (int i = 0; i < 5; ++i)
        askers.emplace_back(
            [&, i] { EXPECT_TRUE(query->isValidRecipient(net::EmailAddress("r" + std::to_string(i) + "@x.org"))); });
    for (std::thread& asker : askers)
        asker.join();
    EXPECT_EQ(5u, server.requests(2));
    // Five concurrent askers, but only two connections, each opened with its own setup exchange.
    EXPECT_EQ(2u, server.connections());
    const std::vector<std::string> setups = server.lines("SETUP ");
    ASSERT_EQ(2u, setups.size());
    EXPECT_NE(std::string::npos, setups[0].find(R"(name="sorvane")")) << setups[0];
    EXPECT_NE(std::string::npos, setups[0].find(R"(parameters={"name": "Sorvane", "version": "4.0.0"})"))
        << setups[0];
    // Answers are cached while the module runs.
    EXPECT_GT(module.clientPool().cached(), 0u);

    module.shutdown();
    module.wait();
    EXPECT_FALSE(module.isAlive());
    // After wait() the cache is empty and every connection is closed.
    EXPECT_EQ(0u, module.clientPool().cached());
    EXPECT_EQ(0u, module.clientPool().connections());
    // Even r0, answered before, is now canceled: the cache was emptied and the stopped workers
    // take no more questions.
    EXPECT_THROW(query->isValidRecipient(net::EmailAddress("r0@x.org")), thread::FutureCanceled);
    EXPECT_EQ((std::vector<std::string>{"Starting Velocitor module (module #7)",
                                        "Stopping Velocitor module (module #7)",
                                        "Shut down Velocitor module (module #7)"}),
              sink.lines());
}

} // namespace
} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
