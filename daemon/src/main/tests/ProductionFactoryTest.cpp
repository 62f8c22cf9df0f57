// Modules of the production factory in a generation, the rest fakes: a
// <velocitor> section of the configuration file builds the velocitor module,
// and every query of a kind the section names asks the service it names,
// recipients included while LDAP is on, while the kinds it leaves out answer
// from the configuration; the SMTP server of the <smtpserver> section
// serves Python's smtplib, and a successor generation takes its port over;
// the spam engine of a generation opens its sessions to the servers of the
// <spamengine> section with the keys and identity the section names.
#include "FakeModules.h"

#include "common/Product.h"
#include "config/Config.h"
#include "config/parser/ConfigShim.h"
#include "libio/InputStream.h"
#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libio/MemoryDevice.h"
#include "libio/SpoolDevice.h"
#include "libio/Spooler.h"
#include "libio/SpoolerConfig.h"
#include "libdebug/Exception.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpResponse.h"
#include "arbiter/ArbiterProxy.h"
#include "main/ArbiterKind.h"
#include "libnet/SocketAddress.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libsdkpp/SdkError.h"
#include "libsdkpp/Version.h"
#include "libsvproto/tests/FakeSvdbServer.h"
#include "libvelocitor/tests/FakeVelocitorServer.h"
#include "main/ProductionFactory.h"
#include "main/SorvaneModule.h"
#include "mgmt/MgmtModule.h"
#include "policy/FeatureQuery.h"
#include "policy/IpBlockQuery.h"
#include "policy/LocalDomainQuery.h"
#include "policy/MailActionQuery.h"
#include "policy/RecipientQuery.h"
#include "sdk/GenerationEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace {

using tamrix::velocitor::test::FakeVelocitorServer;

// The kinds named are built as the program builds them, the others are
// fakes.
class PartlyProduction : public test::FakeFactory {
public:
    explicit PartlyProduction(const std::set<std::string>& kinds) : m_kinds(kinds) {}

    base::SharedPtr<QueryKind> createVelocitor(const velocitor::VelocitorConfig& config, const log::Log& log,
                                               const policy::Features& features) override
    {
        if (m_kinds.count("velocitor"))
            return m_production.createVelocitor(config, log, features);
        return FakeFactory::createVelocitor(config, log, features);
    }

    base::SharedPtr<SmtpInKind> createSmtpIn(mgmt::MgmtModule& mgmt, const log::Log& log,
                                             const config::Config& config, const SmtpInKind* predecessor) override
    {
        if (m_kinds.count("smtpin"))
            return m_production.createSmtpIn(mgmt, log, config, predecessor);
        return FakeFactory::createSmtpIn(mgmt, log, config, predecessor);
    }

    base::SharedPtr<base::Virtual> createEngine(const sdkpp::Config& config, const log::Log& log) override
    {
        if (!m_kinds.count("engine"))
            return FakeFactory::createEngine(config, log);
        base::SharedPtr<base::Virtual> engine = m_production.createEngine(config, log);
        engines.push_back(engine);
        return engine;
    }

    base::SharedPtr<ArbiterKind> createArbiter(const Disposition& disposition) override
    {
        if (!m_kinds.count("arbiter"))
            return FakeFactory::createArbiter(disposition);
        arbiters.push_back(m_production.createArbiter(disposition));
        return arbiters.back();
    }

    base::SharedPtr<WorkerKind> createReprocess(::tamrix::fridge::ReprocessQueue& queue,
                                                const Disposition& disposition) override
    {
        if (!m_kinds.count("reprocess"))
            return FakeFactory::createReprocess(queue, disposition);
        return m_production.createReprocess(queue, disposition);
    }

    // The engines and arbiters made, oldest first.
    std::vector<base::SharedPtr<base::Virtual>> engines;
    std::vector<base::SharedPtr<ArbiterKind>> arbiters;

private:
    const std::set<std::string> m_kinds;
    ProductionFactory m_production;
};

// A generation built, initialised and started, and shut down on every way
// out of the test: dropping a running server would wait for its thread.
class Started {
public:
    Started(ModuleFactory& factory, mgmt::MgmtModule& mgmt, const config::Config& config,
            Started* previous = nullptr)
        : m_generation(new SorvaneModule(factory, mgmt, config, previous ? previous->m_generation.get() : nullptr))
    {
        m_generation->init();
        m_generation->start();
    }
    ~Started() { stop(); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    SorvaneModule* operator->() const { return m_generation.get(); }
    void stop()
    {
        if (!m_generation)
            return;
        m_generation->shutdown();
        m_generation.reset();
    }

private:
    std::unique_ptr<SorvaneModule> m_generation;
};

// The <spamengine> section of a generation whose engine opens its sessions
// to the server with the keys, written to dir, of the fake server.
std::string spamengineSection(const svproto::test::FakeSvdbServer& server, const base::test::TempDir& dir)
{
    const svproto::SvdbClientConfig keys = svproto::test::TestKeys::instance().clientConfig();
    return "<general>\n"
           "  workingdirectory \"" + dir.path() + "\"\n"
           "</general>\n"
           "<spamengine>\n"
           "  server 127.0.0.1:" + std::to_string(server.port()) + "\n"
           "  clientkeyfile \"" + dir.write("client.der", keys.clientKey) + "\"\n"
           "  serverkeyfile \"" + dir.write("server.der", keys.serverKey) + "\"\n"
           "  clientidentity \"installation-7\"\n"
           "</spamengine>\n";
}

// The configuration as the program completes it from its file.
config::Config configFromText(const std::string& text)
{
    config::Config config;
    io::MemoryDevice device(text);
    io::InputStream stream(device);
    config::parser::config_shim(config).parseFile(stream, io::Path("sorvane.conf"));
    config.startup();
    return config;
}

TEST(ProductionFactory, VelocitorSectionBuildsTheModuleWhoseQueriesAskTheService)
{
    // Features 4 and 5 are the service's own: the generation never acts on them.
    FakeVelocitorServer server(R"({"kinds": {"2": [{"answer": {"0": true}}], )"
                               R"("7": [{"answer": {"0": [0, 4, 5, 6]}}], )"
                               R"("102": [{"answer": {"0": true, "1": "listed"}}]}})");
    if (!server.started())
        GTEST_SKIP() << server.failure();
    const config::Config config = configFromText("<smtpserver>\n"
                                                 "  <localdomains>\n"
                                                 "    example.com\n"
                                                 "  </localdomains>\n"
                                                 "</smtpserver>\n"
                                                 "<velocitor>\n"
                                                 "  server " + server.address() + "\n"
                                                 "  query recipients on\n"
                                                 "  query features on\n"
                                                 "  query ipblock on\n"
                                                 "</velocitor>\n"
                                                 "<ldap>\n"
                                                 "  enable yes\n"
                                                 "  server ldap.example.com:389\n"
                                                 "</ldap>\n");
    ASSERT_TRUE(config.isSet.ldap);

    PartlyProduction factory({"velocitor"});
    mgmt::MgmtModule mgmt{sdkpp::vcsid(), common::SORVANE_VCSID};
    Started generation(factory, mgmt, config);
    const std::string n = "#" + std::to_string(generation->number());
    const test::FakeState& inbound = factory.state("smtpin" + n);
    const test::FakeState& arbiter = factory.state("arbiter" + n);
    ASSERT_TRUE(inbound.recipients.get() && inbound.localDomains.get());
    ASSERT_TRUE(arbiter.features.get() && arbiter.mailActions.get() && arbiter.ipBlocks.get());

    const net::EmailAddress recipient("r@example.org");
    EXPECT_TRUE(inbound.recipients->isValidRecipient(recipient));
    EXPECT_EQ("Features(FEATURE_SPAM | FEATURE_HI)", policy::toString(arbiter.features->getFeatures(recipient)));
    std::string detail;
    EXPECT_TRUE(arbiter.ipBlocks->isBlocked(net::IpAddress("192.0.2.1"), detail));
    EXPECT_EQ("listed", detail);
    for (const std::uint32_t kind : {2u, 7u, 102u})
        EXPECT_EQ(1u, server.requests(kind)) << kind;

    EXPECT_TRUE(inbound.localDomains->isLocalDomain(net::DomainName("example.com")));
    EXPECT_EQ("configuration", inbound.localDomains->source());
    EXPECT_EQ("configuration", arbiter.mailActions->source());
    EXPECT_EQ(3u, server.requests());

    // Stopping the generation stops the module, which closes its connections.
    generation.stop();
    EXPECT_TRUE(server.waitFor("CLOSED ", server.connections()));
}

// The EHLO reply code smtplib gets at the port, or what went wrong.
std::string ehloAt(std::uint16_t port)
{
    const tamrix::test::CommandResult client = tamrix::test::runCommand(
        {"/usr/bin/python3", "-c",
         "import smtplib, sys\n"
         "with smtplib.SMTP('127.0.0.1', int(sys.argv[1]), timeout=5) as client:\n"
         "    print(client.ehlo('client.example')[0])\n",
         std::to_string(port)});
    return client.status == 0 ? client.output : "failed: " + client.output;
}

TEST(ProductionFactory, SmtpServerServesItsListenAddressAndASuccessorTakesItOver)
{
    const std::uint16_t port = tamrix::velocitor::test::closedPort();
    const config::Config config =
        configFromText("<smtpserver>\n  listenaddress 127.0.0.1:" + std::to_string(port) + "\n</smtpserver>\n");
    PartlyProduction factory({"smtpin"});
    mgmt::MgmtModule mgmt{sdkpp::vcsid(), common::SORVANE_VCSID};

    Started first(factory, mgmt, config);
    EXPECT_EQ("250\n", ehloAt(port));
    EXPECT_TRUE(first->monitor());

    // A successor that bound the port itself would fail: it is still open.
    Started second(factory, mgmt, config, &first);
    EXPECT_EQ("250\n", ehloAt(port));
    // Without open sessions the drained server ends soon.
    for (int i = 0; i < 500 && first->isAlive(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(first->isAlive());
    first.stop();
    EXPECT_EQ("250\n", ehloAt(port));
    EXPECT_TRUE(second->monitor());

    second.stop();
    EXPECT_NE("250\n", ehloAt(port));
}

TEST(ProductionFactory, EachGenerationUpdatesItsOwnEngineFromTheSpamengineSection)
{
    // Without the keys the server does not start either.
    svproto::test::FakeSvdbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    base::test::TempDir dir("sorvane-generation-engine");
    const config::Config config = configFromText(spamengineSection(server, dir));

    PartlyProduction factory({"engine"});
    mgmt::MgmtModule mgmt{sdkpp::vcsid(), common::SORVANE_VCSID};
    Started first(factory, mgmt, config);
    Started second(factory, mgmt, config, &first);
    ASSERT_EQ(2u, factory.engines.size());
    EXPECT_NE(factory.engines[0].get(), factory.engines[1].get());

    sdk::GenerationEngine& engine = dynamic_cast<sdk::GenerationEngine&>(*factory.engines[1]);
    // The fake's answer to the update need not be data the engine takes:
    // what counts here is that the update reached it.
    try {
        engine.engine().update();
    } catch (const sdkpp::SdkError&) {
    }
    ASSERT_TRUE(server.waitFor("REQUEST ", 1));
    const std::vector<std::string> connects = server.lines("CONNECT ");
    ASSERT_FALSE(connects.empty());
    // "installation-7" in hexadecimal.
    EXPECT_NE(std::string::npos, connects.front().find(" identity=696e7374616c6c6174696f6e2d37 "))
        << connects.front();
    EXPECT_TRUE(engine.proxyFactory()().get() != nullptr);
}

// The requests the server got besides the engine's updates (type 18).
std::size_t scanRequests(const svproto::test::FakeSvdbServer& server)
{
    std::size_t count = 0;
    for (const std::string& line : server.lines("REQUEST "))
        if (line.find(" 18 raw=") == std::string::npos)
            ++count;
    return count;
}

// The workers of the arbiter and of the reprocessor scan through adapters
// on their generation's engine: a mail handed to the arbiter reaches the
// classification server the engine was configured with.
TEST(ProductionFactory, ArbiterWorkersScanThroughTheGenerationsEngine)
{
    // Without the keys the server does not start either.
    svproto::test::FakeSvdbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    base::test::TempDir dir("sorvane-generation-arbiter");
    const config::Config config = configFromText(spamengineSection(server, dir) +
                                                 "<freezing>\n"
                                                 "  enable yes\n"
                                                 "  fridgedirectory \"" + dir.path() + "\"\n"
                                                 "</freezing>\n");
    ASSERT_TRUE(config.isSet.freezing);

    PartlyProduction factory({"engine", "arbiter", "reprocess"});
    mgmt::MgmtModule mgmt{sdkpp::vcsid(), common::SORVANE_VCSID};
    Started generation(factory, mgmt, config);
    ASSERT_EQ(1u, factory.arbiters.size());
    EXPECT_TRUE(generation->monitor()) << "the arbiter's and the reprocessor's workers run";
    EXPECT_EQ(0u, scanRequests(server));

    io::Spooler spooler(io::SpoolerConfig(1u << 20, io::Path(dir.path()), "spool-",
                                          io::SpoolerConfig::DEFAULT_FILE_PERMISSIONS));
    const base::SharedPtr<io::SpoolDevice> spool = spooler.spool();
    const std::string mail = "From: s@example.org\r\nTo: r@example.com\r\nSubject: x\r\n\r\nBody\r\n";
    spool->write(mail.data(), mail.size());
    spool->flush();
    spool->seek(0, io::FROM_BEGIN);
    smtp::SmtpEnvelope envelope;
    envelope.connectionId = "C1";
    envelope.messageNumber = 1;
    envelope.mailfrom = net::EmailAddress("s@example.org");
    envelope.recipients.insert(net::EmailAddress("r@example.com"));
    envelope.peer = net::SocketAddress(net::IpAddress("192.0.2.9"), 4321);
    envelope.local = net::SocketAddress(net::IpAddress("127.0.0.1"), 25);
    envelope.helo = "client.example";
    envelope.messageSize = mail.size();
    smtp::SmtpResponse response;
    // The fakes have no relay: what the arbiter decides in the end does
    // not matter here, only that the scan asked the server.
    try {
        factory.arbiters.front()->proxy().process(envelope, *spool, response);
    } catch (const debug::Exception&) {
    }
    EXPECT_LT(0u, scanRequests(server));
}

} // namespace
} // namespace sorvane
} // namespace tamrix
