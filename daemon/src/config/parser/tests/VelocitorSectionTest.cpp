// The velocitor query grammar alone, and the <velocitor> section through
// the daemon's root grammar into one Config.
#include "config/Config.h"
#include "config/parser/VelocitorQuery.h"
#include "config/parser/tests/ReadConfigText.h"
#include "libconfig/tests/ShimTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using tamrix::sorvane::config::Config;
namespace parser = tamrix::sorvane::config::parser;
namespace queries = tamrix::sorvane::velocitor::queries;

namespace {

// "" when the text parses into the configuration, else the failure.
std::string readVelocitor(Config& config, const std::string& text)
{
    return tamrix::sorvane::config::test::readConfigText(config, text, "v.conf");
}

// Lists the query kinds that are set in the configuration, in ascending id order.
std::vector<int> enabledKinds(const Config& config)
{
    std::vector<int> kinds;
    // Only ids below 128 are probed, which covers the largest kind used here, 102.
    for (int id = 0; id < 128; ++id) {
        if (config.velocitor.queries.isSet(static_cast<queries::PacketId>(id)))
            kinds.push_back(id);
    }
    return kinds;
}

} // namespace

TEST(VelocitorGrammar, QueryKinds)
{
    // The shim writes into these two variables and show reads them back after each read, so both
    // are captured by reference.
    queries::PacketId kind = queries::LOCAL_DOMAIN;
    bool enabled = false;
    const auto show = [&] { return std::to_string(kind) + (enabled ? " on" : " off"); };
    // The rows show that the keyword matches regardless of case, that "yes", "1" and "true" count
    // as on, and that a tab may separate the words. Text after the value stays unread, so
    // "MailActions on x" prints "8 on| x". Every failure here starts with "!", a hard failure
    // rather than a mismatch.
    shim_table::table<parser::velocitor_query>({{"localdomains on", "1 on"},
                                                {"Recipients yes", "2 on"},
                                                {"BLACKLISTS off", "3 off"},
                                                {"batv 1", "4 on"},
                                                {"tlspolicy\ttrue", "5 on"},
                                                {"certificates on", "6 on"},
                                                {"features on", "7 on"},
                                                {"MailActions on x", "8 on| x"},
                                                {"ipblock on", "102 on"},
                                                {"mailaction on", "!Velocitor query type"},
                                                {"spam on", "!Velocitor query type"},
                                                {"", "!Velocitor query expected"},
                                                {"-x on", "!Velocitor query expected"},
                                                {"recipients", "!whitespace expected"}},
                                               show, [&] {
                                                   // These are reset before each case so that a kind or
                                                   // flag stored by an earlier row cannot show through;
                                                   // "BLACKLISTS off" must print "3 off" from its own
                                                   // read.
                                                   kind = queries::LOCAL_DOMAIN;
                                                   enabled = false;
                                                   return parser::velocitor_query(kind, enabled);
                                               });
}

TEST(VelocitorGrammar, SectionThroughTheRoot)
{
    Config config;
    // The opening tag "<Velocitor>" and the closing "</velocitor>" differ in case and still match.
    ASSERT_EQ("", readVelocitor(config, "<Velocitor>\n"
                                        "  server v1.example.com\n"
                                        "  server v2.example.com:4000 prio 2\n"
                                        "  datatimeout 500\n"
                                        "  maxconnections 4\n"
                                        "  maxpoolsize 8\n"
                                        "  query Recipients on\n"
                                        "  query features on\n"
                                        "  query ipblock yes\n"
                                        "  query recipients off\n"
                                        "  <setup>\n"
                                        "    \"version\" \"9.9\"\n"
                                        "    \"site\" \"a\"\n"
                                        "    \"site\" \"b\"\n"
                                        "  </setup>\n"
                                        "</velocitor>\n"));
    const sorvane::velocitor::ClientPoolConfig& pool = config.velocitor.clientPool;
    // Two entries are looked up with the keys 0 and 2, so servers are grouped by prio, and a
    // server given without prio lands under 0.
    ASSERT_EQ(2u, pool.servers.size());
    // No port is given for this server, so the expected 11223 is the default.
    EXPECT_EQ(net::HostPort("v1.example.com", 11223), pool.servers.at(0).front());
    EXPECT_EQ(net::HostPort("v2.example.com", 4000), pool.servers.at(2).front());
    EXPECT_EQ(500.0, pool.dataTimeout.seconds());
    EXPECT_EQ(8u, pool.maxPoolSize);
    // Query lines apply in order. "recipients off" clears kind 2, which "Recipients on" had set,
    // leaving 7 and 102.
    EXPECT_EQ((std::vector<int>{7, 102}), enabledKinds(config));
    // The test expects a name and a version that the pool supplies, not the section's "9.9". For
    // the repeated key "site" it expects the first value, "a".
    EXPECT_EQ("Sorvane", pool.setup.at("name"));
    EXPECT_EQ("4.0.0", pool.setup.at("version"));
    EXPECT_EQ("a", pool.setup.at("site"));

    // Without a velocitor section nothing is asked of the service, with two
    // connections by default.
    Config defaults;
    // An empty section still parses and must leave every default in place.
    ASSERT_EQ("", readVelocitor(defaults, "<velocitor>\n</velocitor>\n"));
    EXPECT_TRUE(defaults.velocitor.queries.empty());
    EXPECT_EQ(2u, defaults.velocitor.clientPool.maxPoolSize);
}

TEST(VelocitorGrammar, PositionedErrors)
{
    const std::vector<shim_table::Case> cases = {
        {"<velocitor>\nquery spam on\n</velocitor>\n", "Query: Velocitor query type, in 'v.conf' line 2"},
        {"<velocitor>\n\nquery 1 on\n</velocitor>\n", "Query: Velocitor query type, in 'v.conf' line 3"},
        {"<velocitor>\nquery -x on\n</velocitor>\n", "Query: Velocitor query expected, in 'v.conf' line 2"},
        {"<velocitor>\nmaxpoolsize many\n</velocitor>\n", "MaxPoolSize: Number expected, in 'v.conf' line 2"},
        {"<velocitor>\n<servers>\n</servers>\n</velocitor>\n",
         "unknown section  `servers' inside <velocitor> opened at line 1, in 'v.conf' line 2"},
        {"<velocitor>\nenable yes\n</velocitor>\n", "unknown command  `enable', in 'v.conf' line 2"},
    };
    for (const shim_table::Case& c : cases) {
        // A new Config for each case keeps what one input stored out of the next.
        Config config;
        EXPECT_EQ(c.result, readVelocitor(config, c.input)) << c.input;
    }
}
