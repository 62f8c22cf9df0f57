// The agent as net-snmp's command-line tools see it: a test MIB served by an
// engine started in-process on a free port of 127.0.0.1, over UDP and TCP,
// asked with snmpwalk, snmpbulkwalk, snmpget and snmpset in SNMPv1 and
// SNMPv2c. Every tool run is bounded by timeout(1) and by the tools' own
// retry settings.
#include "libsnmp/engine/Engine.h"
#include "libsnmp/tcp/ServerConfig.h"
#include "libsnmp/udp/ServerConfig.h"

#include "AgentRunner.h"
#include "TestMib.h"

#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tamrix {
namespace snmp {
namespace {

// The outcome of one tool run. status is the tool's exit code, or -1 if the pipe could not be
// opened or the tool did not exit normally. lines is the non-empty output, with stderr merged in.
struct Tool {
    int status = -1;
    std::vector<std::string> lines;

    std::string text() const
    {
        std::string out;
        for (const std::string& line : lines)
            out += line + "\n";
        return out;
    }
};

struct Setup {
    bool tcp;
    const char* version;
};

// Google Test uses this to print a parameter in failure messages, as in "tcp v2c".
void PrintTo(const Setup& setup, std::ostream* out)
{
    *out << (setup.tcp ? "tcp" : "udp") << " v" << setup.version;
}

// Gives the instantiated tests readable names such as UdpV1 and TcpV2c.
std::string name(const ::testing::TestParamInfo<Setup>& info)
{
    return std::string(info.param.tcp ? "Tcp" : "Udp") + (std::string(info.param.version) == "1" ? "V1" : "V2c");
}

// The tools print each name followed by its value, in walk order. The first four lines come before
// the 99999.3 table, which is why the table walk below skips them.
const std::vector<std::string> WALK = {
    ".1.3.6.1.2.1.1.1.0 = STRING: \"Sorvane test agent\"",
    ".1.3.6.1.2.1.1.5.0 = STRING: \"gateway\"",
    ".1.3.6.1.4.1.99999.1.0 = INTEGER: 1",
    ".1.3.6.1.4.1.99999.2.0 = INTEGER: 2",
    ".1.3.6.1.4.1.99999.3.1.1.1 = INTEGER: 1",
    ".1.3.6.1.4.1.99999.3.1.1.2 = INTEGER: 2",
    ".1.3.6.1.4.1.99999.3.1.2.1 = STRING: \"one\"",
    ".1.3.6.1.4.1.99999.3.1.2.2 = STRING: \"two\"",
    ".1.3.6.1.4.1.99999.3.1.3.1 = Counter32: 10",
    ".1.3.6.1.4.1.99999.3.1.3.2 = Counter32: 20",
    // The walk ran into the end of the MIB view.
    ".1.3.6.1.4.1.99999.3.1.3.2 = No more variables left in this MIB View (It is past the end of the MIB tree)",
};

class NetSnmpTest : public ::testing::TestWithParam<Setup> {
protected:
    void SetUp() override
    {
        // Any missing tool skips the whole test rather than failing it.
        for (const char* tool : {"/usr/bin/snmpwalk", "/usr/bin/snmpbulkwalk", "/usr/bin/snmpget", "/usr/bin/snmpset"})
            if (access(tool, X_OK) != 0)
                GTEST_SKIP() << tool << " is not installed (Debian package snmp)";
        // Port 0 lets the system choose a free port, which listen returns.
        const net::SocketAddress loopback(net::IpAddress::LOCALHOST, 0);
        if (GetParam().tcp) {
            tcp::ServerConfig config;
            config.community = "public";
            engine = base::make_unique<engine::Engine>(config);
        } else {
            udp::ServerConfig config;
            config.community = "public";
            engine = base::make_unique<engine::Engine>(config);
        }
        // The MIB is registered before the engine starts running on its thread, so the first
        // request already sees every object.
        mib.registerIn(*engine);
        port = engine->listen(loopback).port();
        // The runner starts run() last, after listen has bound the socket the tools will use.
        runner = base::make_unique<test::AgentRunner>(*engine);
    }

    void TearDown() override
    {
        // The engine is stopped before the injected failures are cleared. A test that stopped with
        // failures still set therefore cannot pass them to the next test.
        runner.reset();
        test::SlotAssignment::failures().clear();
    }

    // Runs a net-snmp tool against the agent with numeric names and no MIB
    // files; standard error is kept with the output.
    Tool run(const std::string& tool, const std::string& arguments, const std::string& community = "public",
             const char* version = nullptr)
    {
        std::ostringstream command;
        // Empty MIBS and a missing MIBDIRS keep the tools from loading MIB files, and -On prints
        // numeric OIDs, so the output matches the expected lines. timeout ends a hung tool after
        // 60 s and kills it 5 s later, while -t 2 -r 1 bounds each request to two tries of two
        // seconds.
        command << "MIBS= MIBDIRS=/nonexistent SNMP_PERSISTENT_DIR=" << TAMRIX_TEST_BINARY_DIR << "/net-snmp timeout -k 5 60 /usr/bin/" << tool << " -v"
                << (version ? version : GetParam().version) << " -c " << community << " -On -t 2 -r 1 "
                << (GetParam().tcp ? "tcp:" : "udp:") << "127.0.0.1:" << port << " " << arguments << " 2>&1";
        Tool result;
        FILE* pipe = popen(command.str().c_str(), "r");
        if (!pipe)
            return result;
        std::string output;
        char buffer[4096];
        std::size_t count = 0;
        // The whole output is read before pclose, so the tool is never blocked writing to a full
        // pipe.
        while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, count);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream text(output);
        for (std::string line; std::getline(text, line);)
            if (!line.empty() && line.compare(0, 18, "Created directory:") != 0)
                result.lines.push_back(line);
        return result;
    }

    bool v1() const { return std::string(GetParam().version) == "1"; }

    // SNMPv1 has no endOfMibView: the agent's noSuchName ends the walk.
    std::vector<std::string> walk() const
    {
        std::vector<std::string> lines = WALK;
        if (v1())
            lines.back() = "End of MIB";
        return lines;
    }

    test::TestMib mib;
    base::UniquePtr<engine::Engine> engine;
    base::UniquePtr<test::AgentRunner> runner;
    unsigned short port = 0;
};

TEST_P(NetSnmpTest, WalkVisitsEveryInstanceInOrder)
{
    const std::vector<std::string> expected = walk();
    const Tool all = run("snmpwalk", ".1.3.6.1");
    EXPECT_EQ(all.status, 0) << all.text();
    EXPECT_EQ(all.lines, expected) << all.text();

    const Tool table = run("snmpwalk", ".1.3.6.1.4.1.99999.3");
    // Walking only the table subtree must give exactly the tail of the full walk, end marker
    // included.
    EXPECT_EQ(table.lines, std::vector<std::string>(expected.begin() + 4, expected.end())) << table.text();
}

// GetBulk and InformRequest are SNMPv2c PDUs: this suite runs in version
// 2c only.
class NetSnmpBulkTest : public NetSnmpTest {
};

TEST_P(NetSnmpBulkTest, BulkWalk)
{
    // The same walk must come out whatever the number of repetitions per GetBulk: one, a few, or
    // more than the MIB holds.
    for (const char* repetitions : {"-Cr1", "-Cr3", "-Cr50"}) {
        const Tool walk = run("snmpbulkwalk", std::string(repetitions) + " .1.3.6.1");
        EXPECT_EQ(walk.status, 0) << walk.text();
        EXPECT_EQ(walk.lines, WALK) << repetitions << "\n" << walk.text();
    }
}

TEST_P(NetSnmpBulkTest, InformIsNotAnswered)
{
    // The agent takes no notifications: an InformRequest gets no reply (over
    // TCP the connection ends), where an answer would be an InformRequest
    // again.
    const Tool inform = run("snmpinform", "\"\" .1.3.6.1.6.3.1.1.5.1 .1.3.6.1.2.1.1.5.0 s hello");
    EXPECT_NE(inform.status, 0);
    EXPECT_NE(inform.text().find(GetParam().tcp ? "Session abort failure" : "Timeout"), std::string::npos)
        << inform.text();
    // After the unanswered inform, the agent still answers a plain get.
    EXPECT_EQ(run("snmpget", ".1.3.6.1.2.1.1.5.0").lines, std::vector<std::string>{".1.3.6.1.2.1.1.5.0 = STRING: \"gateway\""});
}

TEST_P(NetSnmpTest, GetWithMissingObjectsAndInstances)
{
    // The names are a present instance, a name under no registered object, a wrong instance of a
    // present object and a missing table row.
    const Tool get = run("snmpget", ".1.3.6.1.2.1.1.5.0 .1.3.6.1.9.9.0 .1.3.6.1.2.1.1.5.1 .1.3.6.1.4.1.99999.3.1.2.7");
    if (v1()) {
        // No exception values in SNMPv1: noSuchName names one missing
        // variable at a time, and the tool asks again without it.
        EXPECT_EQ(get.status, 2) << get.text();
        std::vector<std::string> expected;
        for (const char* missing : {".1.3.6.1.9.9.0", ".1.3.6.1.2.1.1.5.1", ".1.3.6.1.4.1.99999.3.1.2.7"}) {
            expected.push_back("Error in packet");
            expected.push_back("Reason: (noSuchName) There is no such variable name in this MIB.");
            expected.push_back(std::string("Failed object: ") + missing);
        }
        expected.push_back(".1.3.6.1.2.1.1.5.0 = STRING: \"gateway\"");
        EXPECT_EQ(get.lines, expected) << get.text();
        return;
    }
    EXPECT_EQ(get.status, 0) << get.text();
    ASSERT_EQ(get.lines.size(), 4u) << get.text();
    EXPECT_EQ(get.lines[0], ".1.3.6.1.2.1.1.5.0 = STRING: \"gateway\"");
    // A name under no object gets noSuchObject. A name under an existing object or column gets
    // noSuchInstance.
    EXPECT_EQ(get.lines[1], ".1.3.6.1.9.9.0 = No Such Object available on this agent at this OID");
    EXPECT_EQ(get.lines[2], ".1.3.6.1.2.1.1.5.1 = No Such Instance currently exists at this OID");
    EXPECT_EQ(get.lines[3], ".1.3.6.1.4.1.99999.3.1.2.7 = No Such Instance currently exists at this OID");
}

TEST_P(NetSnmpTest, SetCommitsRollsBackAndRefuses)
{
    // Three writes in one request, to a scalar, a table cell and a standard object. All of them
    // must be committed together.
    Tool set = run("snmpset", ".1.3.6.1.4.1.99999.1.0 i 42 .1.3.6.1.4.1.99999.3.1.2.1 s uno .1.3.6.1.2.1.1.5.0 s mail");
    EXPECT_EQ(set.status, 0) << set.text();
    EXPECT_EQ(mib.first->get().get<int>(), 42);
    EXPECT_TRUE(mib.table->name(1) == test::octets("uno"));
    EXPECT_EQ(run("snmpget", ".1.3.6.1.2.1.1.5.0").lines, std::vector<std::string>{".1.3.6.1.2.1.1.5.0 = STRING: \"mail\""});
    // take empties the journal, so the next check sees only the entries from the failing request.
    mib.journal.take();

    // The table's write fails when applied: what ran before it is taken
    // back, in reverse order.
    test::SlotAssignment::failures() = {"row 2"};
    set = run("snmpset", ".1.3.6.1.4.1.99999.1.0 i 7 .1.3.6.1.4.1.99999.2.0 i 8 .1.3.6.1.4.1.99999.3.1.2.2 s zwei");
    test::SlotAssignment::failures().clear();
    EXPECT_NE(set.status, 0);
    EXPECT_NE(set.text().find(v1() ? "(genError)" : "commitFailed"), std::string::npos) << set.text();
    EXPECT_EQ(mib.first->get().get<int>(), 42);
    EXPECT_EQ(mib.second->get().get<int>(), 2);
    EXPECT_TRUE(mib.table->name(2) == test::octets("two"));
    const std::vector<std::string> journal = mib.journal.take();
    std::vector<std::string> done;
    std::vector<std::string> undone;
    for (const std::string& entry : journal)
        (entry.compare(0, 4, "set ") == 0 ? done : undone).push_back(entry.substr(entry.find(' ') + 1));
    // The undo entries must be the write entries in reverse order.
    EXPECT_EQ(std::vector<std::string>(done.rbegin(), done.rend()), undone) << set.text();

    // Read-only objects and a wrong type are refused before anything runs.
    set = run("snmpset", ".1.3.6.1.4.1.99999.1.0 i 9 .1.3.6.1.2.1.1.1.0 s other");
    EXPECT_NE(set.status, 0);
    EXPECT_NE(set.text().find(v1() ? "(noSuchName)" : "notWritable"), std::string::npos) << set.text();
    EXPECT_NE(set.text().find("Failed object: .1.3.6.1.2.1.1.1.0"), std::string::npos) << set.text();
    // The table's index column cannot be written.
    set = run("snmpset", ".1.3.6.1.4.1.99999.3.1.1.1 i 5");
    EXPECT_NE(set.status, 0);
    EXPECT_NE(set.text().find(v1() ? "(noSuchName)" : "notWritable"), std::string::npos) << set.text();
    // A string sent to an integer object is refused as the wrong type.
    set = run("snmpset", ".1.3.6.1.4.1.99999.1.0 s text");
    EXPECT_NE(set.status, 0);
    EXPECT_NE(set.text().find(v1() ? "(badValue)" : "wrongType"), std::string::npos) << set.text();
    EXPECT_EQ(mib.first->get().get<int>(), 42);
    // None of the three refused requests wrote or undid anything.
    EXPECT_TRUE(mib.journal.take().empty());
}

TEST_P(NetSnmpTest, WrongCommunityAndSnmpV3GetNoAnswer)
{
    // A request with the wrong community gets no reply, so the output holds neither the value nor
    // the community that was sent.
    const Tool wrong = run("snmpget", ".1.3.6.1.2.1.1.5.0", "private");
    EXPECT_NE(wrong.status, 0);
    EXPECT_EQ(wrong.text().find("gateway"), std::string::npos) << wrong.text();
    EXPECT_EQ(wrong.text().find("private"), std::string::npos) << wrong.text();

    std::ostringstream v3;
    // An SNMPv3 request, with one try and a one-second time-out, must fail. Its output is thrown
    // away.
    v3 << "SNMP_PERSISTENT_DIR=" << TAMRIX_TEST_BINARY_DIR << "/net-snmp timeout -k 5 60 /usr/bin/snmpget -v3 -l noAuthNoPriv -u someone -On -t 1 -r 0 "
       << (GetParam().tcp ? "tcp:" : "udp:") << "127.0.0.1:" << port << " .1.3.6.1.2.1.1.5.0 >/dev/null 2>&1";
    EXPECT_NE(std::system(v3.str().c_str()), 0);

    // The agent still answers a correct request afterwards.
    const Tool good = run("snmpget", ".1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(good.lines, std::vector<std::string>{".1.3.6.1.2.1.1.5.0 = STRING: \"gateway\""}) << good.text();
}

// The main suite runs on both transports with both versions.
INSTANTIATE_TEST_SUITE_P(Transports, NetSnmpTest,
                         ::testing::Values(Setup{false, "1"}, Setup{false, "2c"}, Setup{true, "1"}, Setup{true, "2c"}),
                         name);
// The bulk suite runs in version 2c only, on both transports.
INSTANTIATE_TEST_SUITE_P(Transports, NetSnmpBulkTest, ::testing::Values(Setup{false, "2c"}, Setup{true, "2c"}), name);

} // namespace
} // namespace snmp
} // namespace tamrix
