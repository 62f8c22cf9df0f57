// Modules of the production factory in a generation, the rest fakes: a
// <velocitor> section of the configuration file builds the velocitor module,
// and every query of a kind the section names asks the service it names,
// recipients included while LDAP is on, while the kinds it leaves out answer
// from the configuration; the SMTP server of the <smtpserver> section
// serves Python's smtplib, and a successor generation takes its port over.
#include "FakeModules.h"

#include "common/Product.h"
#include "config/Config.h"
#include "config/parser/ConfigShim.h"
#include "libio/InputStream.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libio/MemoryDevice.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libsdkpp/Version.h"
#include "libvelocitor/tests/FakeVelocitorServer.h"
#include "main/ProductionFactory.h"
#include "main/SorvaneModule.h"
#include "mgmt/MgmtModule.h"
#include "policy/FeatureQuery.h"
#include "policy/IpBlockQuery.h"
#include "policy/LocalDomainQuery.h"
#include "policy/MailActionQuery.h"
#include "policy/RecipientQuery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>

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

} // namespace
} // namespace sorvane
} // namespace tamrix
