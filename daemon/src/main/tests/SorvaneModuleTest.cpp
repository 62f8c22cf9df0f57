// One generation over fake modules: the start, hand-over and stop orders,
// the choice of the policy queries, the fridge lent along the chain, the
// module numbers and the health answers.
#include "FakeModules.h"

#include "common/Product.h"
#include "config/Config.h"
#include "libdebug/Exception.h"
#include "libmime/Email.h"
#include "libsdkpp/Version.h"
#include "libsmtp/SmtpEnvelope.h"
#include "main/SorvaneModule.h"
#include "mgmt/MgmtModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace {

using test::FakeFactory;
using test::FakeState;
namespace queries = velocitor::queries;

// Each prefix ends in a space, so "start " matches the start of a module but not the "log
// Starting" line. moduleCalls uses these prefixes to filter the shared record down to the
// lifecycle calls that order tests compare whole.
const std::vector<std::string> MODULE_CALLS = {"start ", "shutdown ", "wait ", "drain "};

// Each flag feeds the matching config.isSet field. A default Switches, with all flags off and no
// velocitor kinds, gives the minimal generation of relay, arbiter and server only.
struct Switches {
    bool snmp = false;
    bool freezing = false;
    bool ldap = false;
    std::vector<queries::PacketId> velocitor;
};

config::Config configWith(const Switches& switches)
{
    config::Config config;
    config.isSet.snmp = switches.snmp;
    config.isSet.freezing = switches.freezing;
    config.isSet.ldap = switches.ldap;
    // Every listed kind is set on the velocitor query set; an empty list sets none.
    for (const queries::PacketId kind : switches.velocitor)
        config.velocitor.queries.set(kind);
    return config;
}

// One velocitor kind is enough to bring velocitor into the generation, as the start order in
// FirstGenerationStartsAndStopsInFixedOrders shows; FEATURE is the one used here.
Switches everything()
{
    Switches switches;
    switches.snmp = switches.freezing = switches.ldap = true;
    switches.velocitor = {queries::FEATURE};
    return switches;
}

// One factory and one mgmt serve every generation a test builds, so successive generations write
// into a single call record and share the fridge statistics record.
class GenerationTest : public ::testing::Test {
protected:
    // Constructs and inits but does not start. A construction failure leaves here as an exception,
    // which the failing-successor tests rely on. previous is the running generation the new one
    // takes over from.
    std::unique_ptr<SorvaneModule> build(const Switches& switches, SorvaneModule* previous = nullptr)
    {
        std::unique_ptr<SorvaneModule> generation(new SorvaneModule(factory, mgmt, configWith(switches), previous));
        generation->init();
        return generation;
    }
    // Gives the suffix the fake modules carry in their names: number 3 gives "#3", so the server
    // is "smtpin#3".
    std::string id(const SorvaneModule& generation) const { return "#" + std::to_string(generation.number()); }
    std::vector<std::string> moduleCalls() const { return factory.calls.only(MODULE_CALLS); }

    FakeFactory factory;
    mgmt::MgmtModule mgmt{sdkpp::vcsid(), common::SORVANE_VCSID};
};

TEST_F(GenerationTest, FirstGenerationStartsAndStopsInFixedOrders)
{
    std::unique_ptr<SorvaneModule> generation = build(everything());
    const std::string n = id(*generation);
    // Clearing after build drops the construction calls, so the first line left is the start log.
    factory.calls.clear();
    generation->start();
    EXPECT_EQ(factory.calls.lines().front(), "log Starting Sorvane module " + n);
    EXPECT_EQ(moduleCalls(), (std::vector<std::string>{"start snmp" + n, "start velocitor" + n, "start smtpout" + n,
                                                        "start arbiter" + n, "start reprocess" + n, "start fridge" + n,
                                                        "start ldap" + n, "start smtpin" + n}));
    factory.calls.clear();
    generation->shutdown();
    std::vector<std::string> expected;
    // Each module is shut down and then waited for before the next, with the server first and snmp
    // last.
    for (const char* kind : {"smtpin", "ldap", "arbiter", "reprocess", "velocitor", "smtpout", "fridge", "snmp"}) {
        expected.push_back(std::string("shutdown ") + kind + n);
        expected.push_back(std::string("wait ") + kind + n);
    }
    EXPECT_EQ(moduleCalls(), expected);
    EXPECT_EQ(factory.calls.lines().front(), "log Stopping Sorvane module " + n);
    EXPECT_EQ(factory.calls.lines().back(), "log Stopped Sorvane module " + n);
    EXPECT_EQ(generation->errors(), 0u);
    EXPECT_FALSE(generation->isAlive());
}

TEST_F(GenerationTest, MinimalGenerationHoldsRelayArbiterAndServerOnly)
{
    std::unique_ptr<SorvaneModule> generation = build(Switches());
    const std::string n = id(*generation);
    generation->start();
    generation->shutdown();
    EXPECT_EQ(moduleCalls(),
              (std::vector<std::string>{"start smtpout" + n, "start arbiter" + n, "start smtpin" + n,
                                        "shutdown smtpin" + n, "wait smtpin" + n, "shutdown arbiter" + n,
                                        "wait arbiter" + n, "shutdown smtpout" + n, "wait smtpout" + n}));
}

TEST_F(GenerationTest, HandOverStopsOldSnmpWaitsForOldReprocessorAndDrainsOldServer)
{
    std::unique_ptr<SorvaneModule> old = build(everything());
    old->start();
    std::unique_ptr<SorvaneModule> next = build(everything(), old.get());
    const std::string o = id(*old);
    const std::string n = id(*next);
    // The new snmp and server learn of their predecessors during construction, before anything
    // starts.
    EXPECT_TRUE(factory.calls.contains("new snmp" + n + " taking over"));
    EXPECT_TRUE(factory.calls.contains("new smtpin" + n + " taking over"));
    EXPECT_FALSE(old->isCurrent());
    factory.calls.clear();
    next->start();
    // Each old module is released just before its replacement starts. Snmp and ldap are only shut
    // down, the reprocessor is shut down and waited for, and the old server is drained rather than
    // stopped.
    EXPECT_EQ(moduleCalls(),
              (std::vector<std::string>{"shutdown snmp" + o, "start snmp" + n, "start velocitor" + n,
                                        "start smtpout" + n, "shutdown reprocess" + o, "wait reprocess" + o,
                                        "start reprocess" + n, "start arbiter" + n, "shutdown ldap" + o,
                                        "start ldap" + n, "drain smtpin" + o, "start smtpin" + n}));

    // The lent fridge keeps running when the old generation stops; the
    // reprocessor released at the hand-over is not stopped again.
    factory.calls.clear();
    // The old generation still has its server to stop, but neither the fridge it lent on nor the
    // reprocessor it already released.
    old->shutdown();
    const std::vector<std::string> calls = moduleCalls();
    EXPECT_EQ(calls.front(), "shutdown smtpin" + o);
    for (const std::string& call : calls) {
        EXPECT_EQ(call.find("fridge"), std::string::npos) << call;
        EXPECT_EQ(call.find("reprocess"), std::string::npos) << call;
    }
}

TEST_F(GenerationTest, NewFridgeStartsRightAfterSnmpWhenFreezingIsSwitchedOn)
{
    Switches before = everything();
    before.freezing = false;
    std::unique_ptr<SorvaneModule> old = build(before);
    old->start();
    std::unique_ptr<SorvaneModule> next = build(everything(), old.get());
    const std::string n = id(*next);
    factory.calls.clear();
    next->start();
    const std::vector<std::string> calls = moduleCalls();
    // calls[0] is the old snmp's shutdown, so indexes 1 and 2 hold the new snmp and the new
    // fridge.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1], "start snmp" + n);
    EXPECT_EQ(calls[2], "start fridge" + n);
}

TEST_F(GenerationTest, FailingWaitIsLoggedAndTheRestStillStops)
{
    std::unique_ptr<SorvaneModule> generation = build(Switches());
    const std::string n = id(*generation);
    // The arbiter's wait fails; shutdown must log it and still wait for smtpout after it.
    factory.state("arbiter" + n).failWait = "worker crashed";
    generation->start();
    factory.calls.clear();
    generation->shutdown();
    EXPECT_TRUE(factory.calls.contains("log Arbiter has aborted, error was \"worker crashed\" (module " + n + ")"));
    EXPECT_TRUE(factory.calls.contains("wait smtpout" + n));
    EXPECT_EQ(factory.calls.lines().back(), "log Stopped Sorvane module " + n);
}

TEST_F(GenerationTest, EachQueryComesFromVelocitorOnlyWhenItsKindIsSet)
{
    const struct {
        queries::PacketId kind;
        const char* query;
    } rows[] = {
        {queries::LOCAL_DOMAIN, "localdomains"}, {queries::RECIPIENT, "recipients"},
        {queries::BLACKLIST, "blacklists"},      {queries::BATV_POLICY, "batv"},
        {queries::TLS_POLICY, "tlspolicy"},      {queries::CERTIFICATE, "certificates"},
        {queries::FEATURE, "features"},          {queries::MAIL_ACTION, "mailactions"},
        {queries::IP_BLOCK, "ipblock"},
    };
    // Each row gets a fresh generation with only that kind set, and exactly one query must name
    // velocitor as its source.
    for (const auto& row : rows) {
        factory.calls.clear();
        Switches switches;
        switches.velocitor = {row.kind};
        std::unique_ptr<SorvaneModule> generation = build(switches);
        EXPECT_EQ(factory.calls.only({"query "}),
                  std::vector<std::string>{std::string("query ") + row.query + " from velocitor" + id(*generation)})
            << row.query;
    }
    // Over all the rows, velocitor is handed exactly this fixed feature combination.
    EXPECT_EQ(factory.velocitorFeatures, policy::Features(policy::FEATURE_SPAM) | policy::FEATURE_VIRUS |
                                             policy::FEATURE_OUTBREAK | policy::FEATURE_FREEZING |
                                             policy::FEATURE_HI);
}

TEST_F(GenerationTest, RecipientsComeFromLdapUnlessVelocitorAnswersThem)
{
    Switches switches;
    switches.ldap = true;
    // With ldap on and no velocitor kinds, ldap answers recipients.
    std::unique_ptr<SorvaneModule> generation = build(switches);
    EXPECT_EQ(factory.calls.only({"query "}),
              std::vector<std::string>{"query recipients from ldap" + id(*generation)});

    factory.calls.clear();
    switches.velocitor = {queries::RECIPIENT};
    // Assigning the new generation destroys the first only after the second is built; both have no
    // predecessor.
    generation = build(switches);
    EXPECT_EQ(factory.calls.only({"query "}),
              std::vector<std::string>{"query recipients from velocitor" + id(*generation)});
}

TEST_F(GenerationTest, FridgeIsLentAcrossThreeGenerationsAndKeepsItsRecord)
{
    Switches freezing;
    freezing.freezing = true;
    // Only the first freezing generation builds a fridge; its statistics record comes from mgmt.
    std::unique_ptr<SorvaneModule> first = build(freezing);
    const std::string fridge = "fridge" + id(*first);
    const base::SharedPtr<mgmt::FridgeRecord> record = mgmt.getFridge();
    EXPECT_EQ(factory.fridgeRecords[fridge], record);
    first->start();
    std::unique_ptr<SorvaneModule> second = build(freezing, first.get());
    second->start();
    std::unique_ptr<SorvaneModule> third = build(freezing, second.get());
    third->start();
    // One construction and two reconfigurations: the second and third generations each reuse the
    // fridge they are lent.
    EXPECT_EQ(factory.calls.only({"new fridge"}), std::vector<std::string>{"new " + fridge});
    EXPECT_EQ(factory.calls.only({"reconfigure "}),
              (std::vector<std::string>{"reconfigure " + fridge, "reconfigure " + fridge}));
    // A lent fridge makes no new statistics record: its freezes and thaws
    // keep counting on the one it was built with.
    EXPECT_EQ(mgmt.getFridge(), record);

    first->shutdown();
    first.reset();
    second->shutdown();
    second.reset();
    // Stopping the two lenders neither starts the fridge again nor stops it; only the first start
    // remains.
    EXPECT_EQ(factory.calls.only({"start fridge", "shutdown fridge"}), std::vector<std::string>{"start " + fridge});
    third->shutdown();
    // Only the last holder stops and waits for the fridge, and only once.
    EXPECT_EQ(factory.calls.only({"shutdown fridge", "wait fridge"}),
              (std::vector<std::string>{"shutdown " + fridge, "wait " + fridge}));
}

TEST_F(GenerationTest, GenerationBetweenTwoFreezingOnesLendsTheOldestFridgeOn)
{
    Switches freezing;
    freezing.freezing = true;
    std::unique_ptr<SorvaneModule> first = build(freezing);
    // The middle generation does not freeze, yet it still carries the first one's fridge on to the
    // third.
    std::unique_ptr<SorvaneModule> second = build(Switches(), first.get());
    std::unique_ptr<SorvaneModule> third = build(freezing, second.get());
    EXPECT_EQ(factory.calls.only({"new fridge"}), std::vector<std::string>{"new fridge" + id(*first)});
    EXPECT_TRUE(factory.calls.contains("reconfigure fridge" + id(*first)));
    EXPECT_EQ(factory.calls.only({"new reprocess"}).size(), 0u);

    // Without a fridge in the chain the newest builds its own.
    third.reset();
    first.reset();
    third = build(freezing, second.get());
    EXPECT_TRUE(factory.calls.contains("new fridge" + id(*third)));
}

// The lent fridge still serves the running generation: a successor that
// fails to build must leave it with the configuration it has.
TEST_F(GenerationTest, FailedSuccessorLeavesTheLentFridgeUnconfigured)
{
    Switches freezing;
    freezing.freezing = true;
    std::unique_ptr<SorvaneModule> first = build(freezing);
    // The arbiter is built after the point where a lent fridge would be reconfigured, so a
    // reconfigure done before the failure would show in the record.
    factory.failCreate.insert("arbiter");
    EXPECT_ANY_THROW(build(freezing, first.get()));
    EXPECT_EQ(factory.calls.only({"reconfigure "}), std::vector<std::string>{});
}

// A generation without freezing still hands its arbiter a fridge proxy; freezing through it throws
// rather than doing nothing.
TEST_F(GenerationTest, ArbiterWithoutFridgeFailsEveryFreeze)
{
    std::unique_ptr<SorvaneModule> generation = build(Switches());
    fridge::FridgeProxy* proxy = factory.arbiterFridges["arbiter" + id(*generation)];
    ASSERT_NE(proxy, nullptr);
    smtp::SmtpEnvelope envelope;
    mime::Email mail;
    try {
        // The envelope and mail are default-constructed; only the exception text matters here.
        proxy->freeze("id", envelope, mail, base::Timeout(1.0));
        FAIL() << "froze without a fridge";
    } catch (const debug::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("no fridge, no freeze"), std::string::npos) << e.what();
    }
}

// Numbers come from a counter that a failed construction also advances. With first numbered k, the
// failed successor takes k+1 and the next takes k+2, which also appears in the log bindings.
TEST_F(GenerationTest, EveryConstructionTakesTheNextNumberFailedOrNot)
{
    std::unique_ptr<SorvaneModule> first = build(Switches());
    factory.failCreate.insert("smtpin");
    EXPECT_ANY_THROW(build(Switches(), first.get()));
    // A failed successor leaves the running generation current.
    EXPECT_TRUE(first->isCurrent());
    factory.failCreate.clear();
    std::unique_ptr<SorvaneModule> third = build(Switches(), first.get());
    EXPECT_EQ(third->number(), first->number() + 2);
    EXPECT_EQ(third->log().bindings().get("sorvane-module-id"), std::to_string(first->number() + 2));
    EXPECT_EQ(third->log().bindings().get("version"), "4.0.0");
}

TEST_F(GenerationTest, FirstGenerationOfTheProcessIsModuleOne)
{
    // The threadsafe style runs the test body in a freshly started process, where no generation
    // has been built yet, so the counter begins at one there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::unique_ptr<SorvaneModule> first = build(Switches());
            std::unique_ptr<SorvaneModule> second = build(Switches(), first.get());
            std::exit(first->number() == 1 && second->number() == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GenerationTest, ConstructionFailsWhenTheOldServerHasEnded)
{
    std::unique_ptr<SorvaneModule> old = build(Switches());
    // The old server already ended, so there is nothing to take over and construction must throw.
    factory.state("smtpin" + id(*old)).alive = false;
    EXPECT_ANY_THROW(build(Switches(), old.get()));
    EXPECT_TRUE(old->isCurrent());
}

TEST_F(GenerationTest, DestroyingTheNewestMakesThePreviousCurrent)
{
    std::unique_ptr<SorvaneModule> first = build(Switches());
    std::unique_ptr<SorvaneModule> second = build(Switches(), first.get());
    std::unique_ptr<SorvaneModule> third = build(Switches(), second.get());
    EXPECT_FALSE(second->isCurrent());
    // Destroying the newest hands "current" back to its predecessor, one step at a time.
    third.reset();
    EXPECT_TRUE(second->isCurrent());
    second.reset();
    EXPECT_TRUE(first->isCurrent());
}

TEST_F(GenerationTest, ErrorTotalAbove1024IsBrokenAndNoNewErrorIsHealthyAgain)
{
    std::unique_ptr<SorvaneModule> generation = build(Switches());
    const std::string n = id(*generation);
    FakeState& server = factory.state("smtpin" + n);
    server.errors = 3;
    // Three errors are logged but leave the generation healthy.
    EXPECT_TRUE(generation->monitor());
    EXPECT_TRUE(factory.calls.contains("log SMTP server encountered 3 errors (module " + n + ")"));
    server.errors = 1021;
    // The total is now 3 + 1021 = 1024, not yet above the limit.
    EXPECT_TRUE(generation->monitor());
    server.errors = 1;
    // One more error brings the total to 1025, above 1024, so monitor reports broken and the count
    // is still logged.
    EXPECT_FALSE(generation->monitor());
    EXPECT_TRUE(factory.calls.contains("log SMTP server encountered 1 errors (module " + n + ")"));
    // The call after the breaking one is expected to be healthy again.
    EXPECT_TRUE(generation->monitor());
}

TEST_F(GenerationTest, DeadWorkersAreUnhealthyAndDeadFridgeIsNotAlive)
{
    Switches freezing;
    freezing.freezing = true;
    std::unique_ptr<SorvaneModule> generation = build(freezing);
    const std::string n = id(*generation);
    EXPECT_TRUE(generation->monitor());
    factory.state("arbiter" + n).alive = false;
    // A dead arbiter makes the generation unhealthy but leaves it alive.
    EXPECT_FALSE(generation->monitor());
    EXPECT_TRUE(generation->isAlive());
    factory.state("arbiter" + n).alive = true;
    factory.state("reprocess" + n).alive = false;
    EXPECT_FALSE(generation->monitor());
    factory.state("reprocess" + n).alive = true;
    factory.state("fridge" + n).alive = false;
    // A dead fridge, unlike a dead worker, makes the whole generation not alive, and unhealthy as
    // well.
    EXPECT_FALSE(generation->isAlive());
    EXPECT_FALSE(generation->monitor());
}

} // namespace
} // namespace sorvane
} // namespace tamrix
