// The chain the factory builds for one connection: which listeners, in
// which order the engine asks them, for each switch of the settings.
#include "SmtpInHarness.h"

#include "libbase/Timeout.h"
#include "libdns/tests/LocalPorts.h"
#include "libio/Spooler.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/Socket.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsmtp/SmtpEventLog.h"
#include "libsmtp/SmtpProtocol.h"
#include "smtpin/AclCheck.h"
#include "smtpin/AddressValidator.h"
#include "smtpin/AuthCheck.h"
#include "smtpin/BatvCheck.h"
#include "smtpin/BlacklistCheck.h"
#include "smtpin/ConnectionTable.h"
#include "smtpin/DataCollector.h"
#include "smtpin/DnsBlacklistCheck.h"
#include "smtpin/GuardlineCheck.h"
#include "smtpin/ProtocolFactory.h"
#include "smtpin/RecipientCheck.h"
#include "smtpin/RelayAddressCheck.h"
#include "smtpin/SpfCheck.h"
#include "smtpin/TlsRecipientCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane;
using namespace tamrix::sorvane::smtpin::test;

namespace {

// Every listener the factory may register, in the order it must.
const std::vector<std::pair<std::type_index, std::string>> FULL_CHAIN = {
    {typeid(smtpin::AclCheck), "AclCheck"},
    {typeid(smtpin::BlacklistCheck), "BlacklistCheck"},
    {typeid(smtpin::DnsBlacklistCheck), "DnsBlacklistCheck"},
    {typeid(smtpin::SpfCheck), "SpfCheck"},
    {typeid(smtpin::BatvCheck), "BatvCheck"},
    {typeid(smtpin::RecipientCheck), "RecipientCheck"},
    {typeid(smtpin::AuthCheck), "AuthCheck"},
    {typeid(smtpin::RelayAddressCheck), "RelayAddressCheck"},
    {typeid(smtpin::AddressValidator), "AddressValidator"},
    {typeid(smtpin::TlsRecipientCheck), "TlsRecipientCheck"},
    {typeid(smtpin::GuardlineCheck), "GuardlineCheck"},
    {typeid(smtp::SmtpEventLog), "SmtpEventLog"},
    {typeid(smtpin::ConnectionTable), "ConnectionTable"},
    {typeid(smtpin::DataCollector), "DataCollector"},
};

// These five listeners are registered whatever the switches say. With minimalOptions they are the
// whole chain.
const std::vector<std::string> ALWAYS_THERE = {"AclCheck", "BlacklistCheck", "TlsRecipientCheck", "SmtpEventLog",
                                         "DataCollector"};

// Matches the exact dynamic type, so a subclass of a known listener is not matched. Any type not
// listed comes back as "unknown" plus its implementation name, which makes the chain comparison
// fail visibly.
std::string listenerName(const smtp::SmtpEventListener& listener)
{
    for (const auto& known : FULL_CHAIN)
        if (known.first == std::type_index(typeid(listener)))
            return known.second;
    return std::string("unknown ") + typeid(listener).name();
}

// Every switch off: only the listeners that are always there.
SmtpInHarness::Options minimalOptions()
{
    // Relay addresses are allowed and SNMP is off. switchOn reverses these two settings to add
    // RelayAddressCheck and ConnectionTable.
    SmtpInHarness::Options options;
    options.settings.allowRelayAddresses = true;
    options.settings.snmpEnabled = false;
    return options;
}

// Switches the listener of that name on.
void switchOn(SmtpInHarness::Options& options, const std::string& name)
{
    smtpin::SmtpInConfig& settings = options.settings;
    // Each name sets only the setting that adds its listener. A DNS blacklist needs a zone and a
    // score, and BATV needs a key. Names of the always-there listeners, and unknown names, change
    // nothing.
    if (name == "DnsBlacklistCheck") {
        smtpin::DnsBlacklistSettings::Blacklist blacklist;
        blacklist.config.zones = {"bl.test.example"};
        blacklist.score = 1;
        settings.dnsbl.blacklists = {blacklist};
    } else if (name == "SpfCheck") {
        settings.spf.enable = true;
    } else if (name == "BatvCheck") {
        settings.batv.enable = true;
        settings.batv.keys = {"s3cret"};
    } else if (name == "RecipientCheck") {
        options.recipients = base::make_shared<FakeRecipients>();
    } else if (name == "AuthCheck") {
        settings.protocol.extensions.set(smtp::EXTENSION_AUTH);
    } else if (name == "RelayAddressCheck") {
        settings.allowRelayAddresses = false;
    } else if (name == "AddressValidator") {
        settings.validateAddresses = true;
    } else if (name == "GuardlineCheck") {
        settings.guardlineEnabled = true;
    } else if (name == "ConnectionTable") {
        settings.snmpEnabled = true;
    }
}

// The names of the listeners that the factory, wired as a generation does,
// registers for one accepted connection; the session is never run.
std::vector<std::string> chainOf(const SmtpInHarness::Options& options)
{
    // Every object lives only for this call, so no state carries from one case to the next.
    KeepingSink sink;
    const log::Log log = harnessLog(sink);
    sorvane::mgmt::MgmtModule mgmt("engine test", "daemon test");
    FakeArbiter arbiter;
    dns::test::LocalResolverFiles resolverFiles;
    io::Spooler spooler(options.settings.spooler);
    smtpin::ProtocolFactory factory(spooler, mgmt, options.settings, options.settings.server.maxConnections, true,
                                    log, nullptr,
                                    localResolverSettings(resolverFiles, 0));
    ServiceWiring wiring;
    // Wired as ModuleHarness wires a module.
    wiring.wire(factory, options, arbiter);

    // Listens on a free localhost port with a backlog of 1. A service record is created for that
    // address before the accepted socket is handed to the factory.
    const base::SharedPtr<net::Listener> listener =
        net::DefaultListenerFactory::instance().listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 1);
    mgmt.createServiceIn(listener->localAddress());
    // The client connects before accept, so accept returns at once. The client stays open until
    // the function returns.
    const base::SharedPtr<net::Socket> client = net::DefaultSocketFactory::instance().open(
        listener->localAddress(), net::SocketAddress::ANY, base::Timeout(HARNESS_WAIT));
    const base::SharedPtr<server::Protocol> made = factory.create(listener->accept(base::Timeout(HARNESS_WAIT)));
    const auto* protocol = dynamic_cast<const smtp::SmtpProtocol*>(made.get());
    // A protocol of another type yields a one-item list that never equals an expected chain.
    if (protocol == nullptr)
        return {"not an SMTP engine"};
    std::vector<std::string> names;
    for (const base::SharedPtr<smtp::SmtpEventListener>& each : protocol->listeners())
        names.push_back(listenerName(*each));
    return names;
}

} // namespace

// The cases are: the empty case, each of the 9 optional listeners on its own (14 minus 5), and all
// 9 together, which makes 11 cases.
TEST(SmtpInProtocolFactory, EachSwitchAddsItsListenerInPlace)
{
    // The always-there listeners alone, then each switch by itself (a
    // switch that turned on the wrong listener would show here), then all.
    std::vector<std::vector<std::string>> cases = {{}};
    for (const auto& known : FULL_CHAIN)
        if (std::find(ALWAYS_THERE.begin(), ALWAYS_THERE.end(), known.second) == ALWAYS_THERE.end())
            cases.push_back({known.second});
    std::vector<std::string> all;
    for (const std::vector<std::string>& single : cases)
        all.insert(all.end(), single.begin(), single.end());
    cases.push_back(all);

    for (const std::vector<std::string>& switched : cases) {
        SmtpInHarness::Options options = minimalOptions();
        // The minimal case runs without a relay; every other case gets a free port that no one
        // listens on.
        if (!switched.empty())
            // Call-outs and AUTH need the relay pool; nothing connects to it.
            options.relay = net::SocketAddress(net::IpAddress::LOCALHOST, dns::test::freePort());
        for (const std::string& name : switched)
            switchOn(options, name);
        // The expected chain is built in FULL_CHAIN order, so a listener registered in the wrong
        // place fails even when the set of listeners is right.
        std::vector<std::string> expected;
        for (const auto& known : FULL_CHAIN)
            if (std::find(ALWAYS_THERE.begin(), ALWAYS_THERE.end(), known.second) != ALWAYS_THERE.end() ||
                std::find(switched.begin(), switched.end(), known.second) != switched.end())
                expected.push_back(known.second);
        EXPECT_EQ(expected, chainOf(options)) << ::testing::PrintToString(switched);
    }
    // Pins both table sizes, so a change to either list is noticed together with the test.
    EXPECT_EQ(5u, ALWAYS_THERE.size());
    EXPECT_EQ(14u, FULL_CHAIN.size());
}
