/*
 * Tests the parser of the <velocitor> configuration section: each body is wrapped in the section
 * tags, parsed by cfg::velocitor_section into a fresh ClientPoolConfig, and either the filled
 * record or the exact failure text is compared. The cases cover server lines grouped by priority,
 * keywords in any case, timeouts with and without a unit, quoted key/value setup blocks merged
 * into presets, and the wording of each parse error.
 */
#include "libconfig/VelocitorSection.h"
#include "libconfig/tests/ShimTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace tamrix;
namespace cfg = tamrix::config::input_shims;

namespace {

using PoolConfig = velocitor::ClientPoolConfig;

// "" on success, else the failure's message.
std::string parseVelocitor(PoolConfig& config, const std::string& body)
{
    return shim_table::failure("<velocitor>\n" + body + "</velocitor>\n",
                               cfg::velocitor_section(config, "Velocitor"));
}

// Copies the list into a vector so EXPECT_EQ can compare it with a braced vector literal.
std::vector<net::HostPort> serverList(const std::list<net::HostPort>& servers)
{
    return std::vector<net::HostPort>(servers.begin(), servers.end());
}

// Joins the pairs as "k=v" with commas, in iteration order; the expected strings list the keys
// sorted.
std::string showSetup(const PoolConfig::Setup& setup)
{
    std::string text;
    for (const auto& pair : setup)
        text += (text.empty() ? "" : ",") + pair.first + "=" + pair.second;
    return text;
}

} // namespace

TEST(VelocitorSection, FillsTheRecord)
{
    PoolConfig config;
    ASSERT_EQ("", parseVelocitor(config, "server v1.example.com\n"
                                         "Server v2.example.com:4000 PRIO 1\n"
                                         "server 192.0.2.7:0 prio 1\n"
                                         "datatimeout 500\n"
                                         "maxconnections 4\n"
                                         "MaxPoolSize 8\n"));
    ASSERT_EQ(2u, config.servers.size());
    EXPECT_EQ((std::vector<net::HostPort>{net::HostPort("v1.example.com", 11223)}), serverList(config.servers[0]));
    EXPECT_EQ((std::vector<net::HostPort>{net::HostPort("v2.example.com", 4000), net::HostPort("192.0.2.7", 11223)}),
              serverList(config.servers[1]));
    // A bare number is read as seconds, so 500 gives 500.0.
    EXPECT_EQ(500.0, config.dataTimeout.seconds());
    // MaxConnections and MaxPoolSize both set maxPoolSize and the later line wins: 4 then 8 gives
    // 8.
    EXPECT_EQ(8u, config.maxPoolSize);

    PoolConfig other;
    ASSERT_EQ("", parseVelocitor(other, "maxpoolsize 8\nmaxconnections 4\ndatatimeout 250ms\n"));
    // Same two keywords in the opposite order, so 4 is the value kept.
    EXPECT_EQ(4u, other.maxPoolSize);
    // The ms unit scales the value: 250ms gives 0.25 seconds.
    EXPECT_EQ(0.25, other.dataTimeout.seconds());

    // An empty section keeps the defaults.
    PoolConfig empty;
    ASSERT_EQ("", parseVelocitor(empty, ""));
    EXPECT_TRUE(empty.servers.empty());
    EXPECT_EQ(PoolConfig::DEFAULT_MAX_POOL_SIZE, empty.maxPoolSize);
    EXPECT_EQ(PoolConfig::DEFAULT_DATA_TIMEOUT, empty.dataTimeout.seconds());
    EXPECT_TRUE(empty.setup.empty());
}

// The first value of a key is kept: a later duplicate and a preset key both leave it unchanged.
// Later blocks merge in, empty values are allowed, "#" starts a comment and tags match in any
// case.
TEST(VelocitorSection, SetupBlock)
{
    // Each case starts from the presets name=P, version=1.
    const std::vector<shim_table::Case> cases = {
        {"", "name=P,version=1"},
        {"<setup>\n</setup>\n", "name=P,version=1"},
        {"<SETUP>\n  \"a\" \"1\"\n\"b\"\t\"two words\"  # note\n</Setup>\n", "a=1,b=two words,name=P,version=1"},
        {"<setup>\n\"a\" \"1\"\n\"a\" \"2\"\n</setup>\n", "a=1,name=P,version=1"},
        {"<setup>\n\"version\" \"9\"\n\"name\" \"X\"\n</setup>\n", "name=P,version=1"},
        {"<setup>\n\"a\" \"1\"\n</setup>\n<setup>\n\"a\" \"2\"\n\"c\" \"\"\n</setup>\n", "a=1,c=,name=P,version=1"},
        {"<setup>\na 1\n</setup>\n", "!Quote expected"},
        {"<setup>\n\"a\"\"1\"\n</setup>\n", "!whitespace expected"},
        {"<setup>\n\"a\" \"1\" \"2\"\n</setup>\n", "!newline expected"},
        {"<setup>\n\"a\" \"1\"\n", "!closing tag `</velocitor>' does not match <setup> opened at line 2"},
        {"<other>\n</other>\n", "!unknown section  `other' inside <velocitor> opened at line 1"},
        {"<setup>\n<inner>\n</inner>\n</setup>\n", "!Quote expected"},
    };
    for (const shim_table::Case& c : cases) {
        PoolConfig config;
        config.setup["name"] = "P";
        config.setup["version"] = "1";
        const std::string failure = parseVelocitor(config, c.input);
        // The "!" prefix tells a failure text apart from a setup listing.
        EXPECT_EQ(c.result, failure.empty() ? showSetup(config.setup) : "!" + failure) << c.input;
    }
}

// In shim_table::run output, the callback's text comes before "|" and the input left unconsumed
// comes after it; "?" marks a shim that did not match.
TEST(VelocitorSection, SetupShimsAlone)
{
    std::pair<std::string, std::string> pair;
    EXPECT_EQ("k=v|\n", shim_table::run("\"k\" \t \"v\"\n", cfg::velocitor_setup_kvp(pair),
                                        [&] { return pair.first + "=" + pair.second; }));
    EXPECT_EQ("?whitespace expected", shim_table::run("\"k\"\"v\"", cfg::velocitor_setup_kvp(pair)));

    // A mismatch inside the block is not committed by the block itself.
    PoolConfig::Setup setup;
    EXPECT_EQ("?Quote expected", shim_table::run("<setup>\nx\n</setup>\n", cfg::velocitor_setup_section(setup)));
    // The setup block stops after its closing tag, so "rest" is left unconsumed.
    EXPECT_EQ("x=y|rest", shim_table::run("<setup>\n\"x\" \"y\"\n</setup>\nrest",
                                          cfg::velocitor_setup_section(setup), [&] { return showSetup(setup); }));
}

// Each message starts with the command's canonical spelling; 2^64 overflows the count, and
// "timeout" and "query" are not commands of this section.
TEST(VelocitorSection, ErrorTexts)
{
    const std::vector<shim_table::Case> cases = {
        {"maxpoolsize x\n", "MaxPoolSize: Number expected"},
        {"maxconnections\n", "MaxConnections: whitespace expected"},
        {"maxconnections 18446744073709551616\n", "MaxConnections: Number overflow"},
        {"maxpoolsize 4 5\n", "MaxPoolSize: newline expected"},
        {"datatimeout 5x\n", "DataTimeout: timeout expected"},
        {"server -x\n", "Server: IP address or host name expected"},
        {"timeout 5\n", "unknown command  `timeout'"},
        {"query recipients on\n", "unknown command  `query'"},
    };
    for (const shim_table::Case& c : cases) {
        PoolConfig config;
        EXPECT_EQ(c.result, parseVelocitor(config, c.input)) << c.input;
    }
}
