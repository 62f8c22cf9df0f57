/*
 * Tests SvSdkProxy and GenerationEngine over an in-memory classification: recipient bookkeeping
 * and the exception for an unknown recipient, the freeze-id and detail-code parsing with traced
 * inputs, the round trip of a freeze id through the scan id, that a failed engine update ends a
 * scan with its own message, and that a GenerationEngine logs through the generation's log, makes
 * independent adapters and refuses a config without servers. ProxyEngine builds the engine each
 * test uses.
 */
#include "sdk/SvSdkProxy.h"

#include "libbase/tests/TempDir.h"
#include "libdebug/Exception.h"
#include "libengine/MemoryDatabaseClient.h"
#include "libnet/EmailAddress.h"
#include "libnet/HostPort.h"
#include "liblog/Log.h"
#include "liblog/Sections.h"
#include "liblog/Sink.h"
#include "liblog/SinkConfig.h"
#include "libsdkpp/SdkppLogging.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/Engine.h"
#include "libsdkpp/SdkError.h"
#include "libsmtp/SmtpEnvelope.h"
#include "sdk/GenerationEngine.h"
#include "sdk/ScanIds.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane;
using sorvane::sdk::SvSdkProxy;

namespace {

typedef base::BitFlags<policy::Feature, 32> PolicyFeatures;

// An engine over the in-memory classification, with the id prefix given;
// with a failure, every query of the classification fails from the start.
class ProxyEngine {
public:
    // failing() runs inside the engine's initializer. client is declared before engine, so it is
    // already built when its failure is set.
    explicit ProxyEngine(const std::string& idPrefix, const std::string& failure = std::string())
        : engine(config(dir, idPrefix), failing(client, failure))
    {
    }

    // Returns the same client so that the call can sit inline in the engine's initializer.
    static engine::MemoryDatabaseClient& failing(engine::MemoryDatabaseClient& client, const std::string& failure)
    {
        client.setFailure(failure);
        return client;
    }

    // Static, so the GenerationEngine tests can build a config without a ProxyEngine.
    static sdkpp::Config config(const base::test::TempDir& dir, const std::string& idPrefix)
    {
        sdkpp::Config config("Test Host");
        config.setWorkDirectory(io::Path(dir.path()));
        // Never dialled: the in-memory client answers instead.
        config.addSvdb(net::HostPort("127.0.0.1", 1), 10);
        config.setIdPrefix(idPrefix);
        return config;
    }

    base::test::TempDir dir{"tamrix-svsdkproxy"};
    engine::MemoryDatabaseClient client;
    sdkpp::Engine engine;
};

PolicyFeatures policyFeatures(std::initializer_list<policy::Feature> features)
{
    PolicyFeatures flags;
    for (policy::Feature feature : features)
        flags.set(feature);
    return flags;
}

class GenerationLogSink : public log::Sink {
public:
    // Accepts every level from DEBUG to EMERGENCY and keeps each line in order, so tests can
    // inspect what the engine logged.
    GenerationLogSink() : log::Sink(log::SinkConfig(log::Range(log::levels::DEBUG, log::levels::EMERGENCY))) {}

    void check() override {}
    void write(log::levels::Level, const std::string& text) override { m_lines.push_back(text); }
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

smtp::SmtpEnvelope envelopeFrom(const std::string& peer)
{
    smtp::SmtpEnvelope envelope;
    envelope.peer = net::SocketAddress(peer);
    envelope.mailfrom = net::EmailAddress("sender@example.org");
    return envelope;
}

} // namespace

TEST(SvSdkProxy, RecipientsAndTheirFeatures)
{
    ProxyEngine setup("gw");
    SvSdkProxy proxy(setup.engine);
    const net::EmailAddress a("a@b.example");
    try {
        // Before any addRecipient the lookup throws, and the message names the address in angle
        // brackets.
        proxy.getFeatures(a);
        ADD_FAILURE() << "no exception";
    } catch (const debug::Exception& e) {
        EXPECT_EQ("SDK proxy: no features added for <a@b.example>", e.message());
    }
    proxy.addRecipient(a, policyFeatures({policy::FEATURE_SPAM, policy::FEATURE_VIRUS}));
    // The second add for the same address replaces the first set of features rather than merging
    // them.
    proxy.addRecipient(a, policyFeatures({policy::FEATURE_HI, policy::FEATURE_NOC}));
    EXPECT_TRUE(proxy.hasRecipient(a));
    EXPECT_EQ(policyFeatures({policy::FEATURE_HI, policy::FEATURE_NOC}), proxy.getFeatures(a));

    proxy.clear();
    EXPECT_FALSE(proxy.hasRecipient(a));
    // After clear() every per-recipient getter throws, since each one goes through getFeatures.
    EXPECT_THROW(proxy.mailType(a), debug::Exception);
    EXPECT_THROW(proxy.sorvaneId(a), debug::Exception);
    EXPECT_THROW(proxy.detail(a), debug::Exception);
}

TEST(SvSdkProxy, FreezeIdsFromScanIds)
{
    // Traced: "17::abc" has no "/", so it is cut after "::". "a/b/c" does not begin with "pfx/",
    // so it is cut after the first "/". With prefix "" the origin is "/", which "/abc" begins
    // with. "gw/10/abc" does not begin with "gw/1/", so it is cut after its first "/", leaving
    // "10/abc".
    const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases = {
        {{"pfx/abc-1", "pfx"}, "abc-1"},
        {{"17::abc", "pfx"}, "abc"},
        {{"a/b/c", "pfx"}, "b/c"},
        {{"abc", "pfx"}, "abc"},
        {{"/abc", ""}, "abc"},
        // The prefix holds "/": the whole of it goes.
        {{"gw/1/abc-1", "gw/1"}, "abc-1"},
        {{"other/abc-1", "gw/1"}, "abc-1"},
        {{"gw/10/abc", "gw/1"}, "10/abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, sorvane::sdk::freezeIdFromScanId(c.first.first, c.first.second)) << c.first.first;
}

TEST(SvSdkProxy, FreezeIdComesBackAsSet)
{
    // The empty prefix gives the scan id "/abc-1", and freezeId() still returns "abc-1".
    for (const std::string prefix : {"", "pfx", "gw/1"}) {
        ProxyEngine setup(prefix);
        SvSdkProxy proxy(setup.engine);
        proxy.setFreezeId("abc-1");
        EXPECT_EQ(prefix + "/abc-1", proxy.scanId());
        EXPECT_EQ("abc-1", proxy.freezeId()) << prefix;
    }
}

TEST(SvSdkProxy, DetailsOfCompositeIds)
{
    // Traced: "U/0-0/D-17" gives the fields "0-0/D-17", whose pieces "0", "0" and "D" yield "D".
    // "U/0-0" has one "/", so the result is empty. In "U//0--7/" the last two "/" enclose "0--7",
    // so the pieces "0", "" and "7" yield "7".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"U/0-0/D-17", "D"}, {"U/0-0/0-4", "4"}, {"U/0-0/0-0", ""},  {"U/0-0", ""},
        {"pfx/U/12-0/0-2", "12"}, {"/x", ""},   {"", ""},            {"U//0--7/", "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, sorvane::sdk::detailFromId(c.first)) << c.first;
}

TEST(SvSdkProxy, FailedUpdateEndsTheScanFirst)
{
    // Every query to the in-memory client fails, so the engine's update throws. Its message is
    // taken first, to compare with the scan's.
    ProxyEngine setup("gw", "database down");
    SvSdkProxy proxy(setup.engine);
    std::string updateFailure;
    try {
        setup.engine.update();
    } catch (const sdkpp::SdkError& e) {
        updateFailure = e.message();
    }
    ASSERT_FALSE(updateFailure.empty());
    const std::string mail = "Subject: x\r\n\r\nbody\r\n";
    try {
        // The scan must throw the update's own failure, which shows that the update runs before
        // the mail is read.
        proxy.scan(envelopeFrom("192.0.2.1:25"), mail.data(), mail.size());
        ADD_FAILURE() << "no exception";
    } catch (const sdkpp::SdkError& e) {
        EXPECT_EQ(updateFailure, e.message());
    }
}

// The generation's engine logs into the generation's log, and its factory
// gives every worker an adapter of its own on that one engine.
TEST(GenerationEngine, LogsIntoTheGenerationAndMakesAdapters)
{
    base::test::TempDir dir("tamrix-generation-engine");
    GenerationLogSink sink;
    // Only the sdkpp warning message and the general section are put in the catalogues the log is
    // made from.
    log::MessageCatalogue messages;
    messages.set(sdkpp::LOG_SDKPP_WARNING);
    log::SectionCatalogue sections;
    sections.set(log::sections::LOG_SECTION_GENERAL);
    const log::Log log(sink, messages, sections);
    // The config has no database keys, so the engine logs a warning while it is being built.
    sorvane::sdk::GenerationEngine generation(ProxyEngine::config(dir, "gw"), log);
    // Made without keys: the engine says so once.
    ASSERT_FALSE(sink.lines().empty());
    EXPECT_EQ("There are no Svdb keys configured", sink.lines().front());

    const auto factory = generation.proxyFactory();
    base::UniquePtr<sorvane::sdk::SdkProxy> first = factory();
    base::UniquePtr<sorvane::sdk::SdkProxy> second = factory();
    // Both adapters share the engine but hold separate requests, so each keeps its own scan id.
    first->setFreezeId("one");
    second->setFreezeId("two");
    EXPECT_EQ("gw/one", first->scanId());
    EXPECT_EQ("gw/two", second->scanId());
}

TEST(GenerationEngine, WithoutServersCreationFails)
{
    base::test::TempDir dir("tamrix-generation-engine");
    sdkpp::Config config("Test Host");
    config.setWorkDirectory(io::Path(dir.path()));
    // The config names no database server, so building the engine throws SdkError, even with a
    // default log.
    EXPECT_THROW(sorvane::sdk::GenerationEngine(config, log::Log()), sdkpp::SdkError);
}
