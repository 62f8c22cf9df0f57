// The daemon's MIB as an administrator's manager sees it: the test agent
// (a management module and an SnmpModule, driven by commands) asked with
// net-snmp's snmpget, snmpwalk, snmpbulkwalk and snmpset over UDP and TCP
// on 127.0.0.1. Every tool run is bounded by its own time-out and retries
// and by runCommand's limit.
#include "snmp/ObjectIds.h"

#include "libsnmp/tcp/ServerConfig.h"

#include "libbase/tests/support/ChildProcess.h"
#include "libsnmp/data/ObjectId.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace snmp {
namespace {

// The test agent binary, started as a child process for each test. SetUp passes it the transport,
// the engine text and the daemon id on its command line.
const std::string AGENT = std::string(TAMRIX_TEST_BINARY_DIR) + "/sorvane_snmp_test_agent";
// Passed to the agent on its command line. With these, the walk test expects three VCS id rows of
// three columns each.
const std::string ENGINE_TEXT = "spam-engine: 0123456789abcdef0123456789abcdef01234567\n"
                                "spam-rules: 89abcdef0123456789abcdef0123456789abcdef\n";
const std::string DAEMON_ID = "fedcba9876543210fedcba9876543210fedcba98";
// Numeric prefix of the public subtree, with the leading dot that the tools print under -On, so
// that ids can be built and compared as strings.
const std::string P = "." + tamrix::snmp::data::toString(OID_SORVANE_PUBLIC);

// The value types of a group's columns as net-snmp names them, octet
// strings as STRING whether printed as text or in hex.
const std::string G = "Gauge32", I = "INTEGER", S = "STRING", C = "Counter32", C64 = "Counter64", T = "Timeticks";

std::vector<std::string> repeat(const std::string& type, std::size_t times)
{
    return std::vector<std::string>(times, type);
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Column types per table in column order, starting with the index column. Example: SERVICE_COLUMNS
// holds 6 + 5 + 1 + 6 + 1 = 19 entries, which matches the 19 varbinds expected for each service
// row.
const std::vector<std::string> SERVICE_COLUMNS =
    join({{G, I, S, G, S, "OID"}, repeat(G, 5), {S}, repeat(C, 6), {S}});
// 23 columns: 4 + 6 + 1 + 6 + 6. The last six are the Counter64 columns.
const std::vector<std::string> SMTP_SERVICE_COLUMNS = join({{G, I, S, G}, repeat(C, 6), {S}, repeat(C, 6), repeat(C64, 6)});
// 25 columns: 6 + 6 + 1 + 6 + 6.
const std::vector<std::string> MAILTYPE_COLUMNS = join({{G, I, S, G, I, I}, repeat(C, 6), {S}, repeat(C, 6), repeat(C64, 6)});
const std::vector<std::string> SMTP_ERROR_COLUMNS = join({{G, I, S, G, S, I}, repeat(C, 6), {S}});
// 17 columns. The inbound and outbound connection tables share this list.
const std::vector<std::string> CONNECTION_COLUMNS = {G, I, S, G, I, S, G, S, S, S, I, S, C, C, C64, C, C};
// A scalar group rather than a table: 1 + 6 + 1 + 3 + 15 = 26 objects, indexed by arcs[1] in the
// walk test.
const std::vector<std::string> FRIDGE_COLUMNS = join({{S}, repeat(C, 6), {S}, repeat(T, 3), repeat(G, 15)});
// The index column followed by the two SnmpAdminString columns from VcsId.
const std::vector<std::string> VCSID_COLUMNS = {G, S, S};

// One varbind line of a tool's output.
struct Varbind {
    tamrix::snmp::data::ObjectId id;
    // parse folds Hex-STRING into STRING, so type comparisons ignore how the tool chose to print
    // an octet string.
    std::string type;
    std::string value;
};

// Splits a line of the form ".id = TYPE: value". Example: ".1.3.6 = Gauge32: 0" gives id 1.3.6,
// type Gauge32 and value 0. A line that is empty, lacks the leading dot or lacks either separator
// returns false.
bool parse(const std::string& line, Varbind& varbind)
{
    const std::string::size_type equals = line.find(" = ");
    const std::string::size_type colon = line.find(": ", equals);
    if (line.empty() || line[0] != '.' || equals == std::string::npos || colon == std::string::npos)
        return false;
    // Starting at 1 drops the leading dot, and equals - 1 is the length up to " = ".
    varbind.id = tamrix::snmp::data::toObjectId(line.substr(1, equals - 1));
    // The type runs from after " = " up to ": ", which gives the length colon - equals - 3.
    varbind.type = line.substr(equals + 3, colon - equals - 3);
    if (varbind.type == "Hex-STRING")
        varbind.type = S;
    varbind.value = line.substr(colon + 2);
    return true;
}

// The column types of group g (2 to 10) and whether it is a table.
const std::vector<std::string>& columnsOf(unsigned group)
{
    // Groups 7, 8 and 9 reuse the column lists of 2, 3 and 6. Group 1 is absent, and at() throws
    // for any group that is not listed.
    static const std::map<unsigned, const std::vector<std::string>*> groups = {
        {2, &SERVICE_COLUMNS},      {3, &SMTP_SERVICE_COLUMNS}, {4, &MAILTYPE_COLUMNS},
        {5, &SMTP_ERROR_COLUMNS},   {6, &CONNECTION_COLUMNS},   {7, &SERVICE_COLUMNS},
        {8, &SMTP_SERVICE_COLUMNS}, {9, &CONNECTION_COLUMNS},   {10, &FRIDGE_COLUMNS},
    };
    return *groups.at(group);
}

// One tool run's output, split into parsed varbinds and other lines, with the raw text kept for
// failure messages.
struct Walk {
    std::vector<Varbind> varbinds;
    std::vector<std::string> other; // lines that are no varbind
    std::string text;
};

// Parameterized by "udp" or "tcp". The same word also serves as the net-snmp transport prefix in
// each tool's address.
class SnmpAgentTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // Skips before any agent is started when a tool is missing, so TearDown then finds no
        // agent to stop.
        for (const char* tool : {"/usr/bin/snmpwalk", "/usr/bin/snmpbulkwalk", "/usr/bin/snmpget", "/usr/bin/snmpset"})
            if (access(tool, X_OK) != 0)
                GTEST_SKIP() << tool << " is not installed (Debian package snmp)";
        transport = GetParam();
        agent.reset(new test::ChildProcess({AGENT, transport, ENGINE_TEXT, DAEMON_ID}));
        // The agent reports its port on a line starting with "port ". An empty result means no
        // port was reported within 20 seconds.
        port = agent->waitForLine("port ", 20.0);
        ASSERT_FALSE(port.empty()) << agent->output();
    }

    void TearDown() override
    {
        if (agent) {
            // quit plus end of input lets the agent exit. A non-zero status, or no exit within 20
            // seconds, fails the test.
            agent->write("quit\n");
            agent->closeInput();
            EXPECT_EQ(0, agent->finish(20.0)) << agent->output();
        }
    }

    // Acknowledgements count the commands sent, so the third command waits for "ok 3". A test
    // therefore never reads before its change has been applied.
    void command(const std::string& line)
    {
        agent->write(line + "\n");
        const std::string ok = "ok " + std::to_string(++commands) + "\n";
        ASSERT_TRUE(agent->waitFor(ok, 20.0)) << line << "\n" << agent->output();
    }

    // A tool run against the agent with numeric ids and no MIB files.
    test::CommandResult run(const std::string& tool, const std::vector<std::string>& arguments,
                            const std::string& version = "2c", const std::string& community = "t3st",
                            const std::string& over = "")
    {
        // MIBS= and a nonexistent MIBDIRS make the tools load no MIB files. -t 2 -r 1 limits each
        // request to two tries of two seconds, and runCommand ends the whole run after 90 seconds.
        std::vector<std::string> argv = {"/usr/bin/env", "MIBS=", "MIBDIRS=/nonexistent",
                                         std::string("SNMP_PERSISTENT_DIR=") + TAMRIX_TEST_BINARY_DIR + "/net-snmp",
                                         "/usr/bin/" + tool, "-v", version, "-c", community, "-On", "-t", "2", "-r", "1",
                                         (over.empty() ? transport : over) + ":127.0.0.1:" + port};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return test::runCommand(argv, std::string(), 90.0);
    }

    Walk walk(const std::string& tool, const std::vector<std::string>& arguments, const std::string& version = "2c")
    {
        const test::CommandResult result = run(tool, arguments, version);
        Walk walk;
        walk.text = result.output;
        EXPECT_EQ(0, result.status) << result.output;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            Varbind varbind;
            // The tools may report creating their persistent directory. That line is neither a
            // varbind nor a message the tests check, so it is dropped.
            if (parse(line, varbind))
                walk.varbinds.push_back(varbind);
            else if (line.compare(0, 18, "Created directory:") != 0)
                walk.other.push_back(line);
        }
        return walk;
    }

    // The one value the tool printed for the id.
    std::string get(const std::string& id)
    {
        // Returns the text after " = " with trailing newlines and spaces trimmed, for example
        // "Gauge32: 0". Without " = " it returns the whole output, so the failing assertion shows
        // the tool's error.
        const test::CommandResult result = run("snmpget", {id});
        EXPECT_EQ(0, result.status) << result.output;
        const std::string::size_type equals = result.output.find(" = ");
        if (equals == std::string::npos)
            return result.output;
        std::string value = result.output.substr(equals + 3);
        while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
            value.pop_back();
        return value;
    }

    // Two inbound services, one relay, an open connection, an error, a
    // mail and a frozen mail.
    void populate()
    {
        // The walk test's per-group counts depend on exactly these records.
        command("service-in 127.0.0.1:2525");
        command("service-in 127.0.0.1:2526");
        command("service-out 192.0.2.25:25");
        command("open-in 127.0.0.1:2525 192.0.2.7:40000");
        command("error 127.0.0.1:2525 1 rcpt");
        command("mail 127.0.0.1:2525 2 1000");
        command("fridge 1 3 4096");
    }

    std::string transport;
    std::string port;
    std::unique_ptr<test::ChildProcess> agent;
    // Commands sent so far. command() increments it first to form the expected acknowledgement.
    unsigned long commands = 0;
};

std::string name(const ::testing::TestParamInfo<const char*>& info)
{
    // Names the instantiations Udp and Tcp.
    return std::string(info.param) == "tcp" ? "Tcp" : "Udp";
}

TEST_P(SnmpAgentTest, GlobalGroupScalars)
{
    EXPECT_EQ("STRING: \"Sorvane\"", get(P + ".1.1.0"));
    EXPECT_EQ("STRING: \"4.0.0\"", get(P + ".1.2.0"));
    const std::string lastStart = get(P + ".1.4.0");
    EXPECT_EQ(0u, lastStart.find("Hex-STRING: ")) << lastStart;
    // "Hex-STRING: " is 12 characters. The 11 octets print as pairs separated by spaces, 11 * 3 -
    // 1 = 32 characters, so 44 in all.
    EXPECT_EQ(12u + 11 * 3 - 1, lastStart.size()) << lastStart; // 11 octets
    // The DateAndTime zone fields: '+' followed by zero hours and zero minutes.
    EXPECT_EQ("2B 00 00", lastStart.substr(lastStart.size() - 8)) << lastStart;
    // .1.1 is the object without its .0 instance, and .1.4.1 is a wrong instance.
    for (const char* absent : {".1.1", ".1.4.1"})
        EXPECT_EQ("No Such Instance currently exists at this OID", get(P + absent)) << absent;
}

TEST_P(SnmpAgentTest, WalkVisitsEveryGroupInOrderWithTheColumnTypes)
{
    populate();
    const Walk all = walk("snmpwalk", {P});
    // net-snmp reports "OID not increasing" when an answer is not past the id it asked for, so the
    // absence of that message checks GETNEXT ordering.
    EXPECT_EQ(std::string::npos, all.text.find("OID not increasing")) << all.text;
    ASSERT_EQ(1u, all.other.size()) << all.text;
    EXPECT_NE(std::string::npos, all.other[0].find("No more variables left in this MIB View")) << all.other[0];

    const std::size_t prefix = OID_SORVANE_PUBLIC.size();
    std::map<unsigned, std::size_t> perGroup;
    for (std::size_t i = 0; i < all.varbinds.size(); ++i) {
        const Varbind& varbind = all.varbinds[i];
        const std::string id = tamrix::snmp::data::toString(varbind.id);
        if (i > 0) {
            EXPECT_LT(all.varbinds[i - 1].id, varbind.id) << id;
        }
        // Each id must reach at least two arcs below the prefix before arcs are indexed.
        ASSERT_GT(varbind.id.size(), prefix + 1) << id;
        ASSERT_TRUE(std::equal(OID_SORVANE_PUBLIC.begin(), OID_SORVANE_PUBLIC.end(), varbind.id.begin())) << id;
        const std::vector<unsigned> arcs(varbind.id.begin() + prefix, varbind.id.end());
        ++perGroup[arcs[0]];
        std::string expected;
        // In group 1, the VCS id table (1.3) is typed by arcs[3], and every other object is an
        // octet string, lastStart included. Tables take the column from arcs[2] and the fridge
        // group from arcs[1].
        if (arcs[0] == 1)
            expected = arcs[1] == 3 ? VCSID_COLUMNS.at(arcs.at(3) - 1) : S;
        else if (arcs[0] == 10)
            expected = FRIDGE_COLUMNS.at(arcs.at(1) - 1);
        else
            expected = columnsOf(arcs[0]).at(arcs.at(2) - 1);
        EXPECT_EQ(expected, varbind.type) << id << " = " << varbind.value;
    }
    // Group 1 is 2 scalars, 3 VCS rows of 3 columns, and lastStart. Group 2 is two services of 19
    // columns, and group 4 is 28 mail-type rows of 25. Group 9 is missing because populate opens
    // no outbound connection.
    const std::map<unsigned, std::size_t> expected = {
        {1, 2 + 3 * 3 + 1}, {2, 19 * 2}, {3, 23 * 2}, {4, 25 * 28}, {5, 13},
        {6, 17},            {7, 19},     {8, 23},     {10, 26},
    };
    EXPECT_EQ(expected, perGroup);

    // Bulk requests walk the same varbinds, one or many repetitions at a
    // time.
    for (const char* repetitions : {"-Cr1", "-Cr25"}) {
        const Walk bulk = walk("snmpbulkwalk", {repetitions, P});
        ASSERT_EQ(all.varbinds.size(), bulk.varbinds.size()) << repetitions << "\n" << bulk.text;
        for (std::size_t i = 0; i < all.varbinds.size(); ++i) {
            EXPECT_EQ(all.varbinds[i].id, bulk.varbinds[i].id) << repetitions;
            EXPECT_EQ(all.varbinds[i].type, bulk.varbinds[i].type) << repetitions;
        }
    }

    // An SNMPv1 walk visits the same instances but the Counter64 ones,
    // which SNMPv1 cannot carry, and ends with noSuchName.
    std::vector<Varbind> carried;
    for (const Varbind& varbind : all.varbinds) {
        if (varbind.type != C64)
            carried.push_back(varbind);
    }
    // Makes sure populate produced some Counter64 values, so that the v1 comparison really
    // exercises skipping them.
    ASSERT_LT(carried.size(), all.varbinds.size());
    const Walk v1 = walk("snmpwalk", {P}, "1");
    ASSERT_EQ(carried.size(), v1.varbinds.size()) << v1.text;
    for (std::size_t i = 0; i < carried.size(); ++i)
        EXPECT_EQ(carried[i].id, v1.varbinds[i].id);
    // net-snmp prints "End of MIB" when a v1 walk ends this way.
    EXPECT_EQ(std::vector<std::string>{"End of MIB"}, v1.other) << v1.text;
}

TEST_P(SnmpAgentTest, RecordsShowInTheirTables)
{
    command("service-in 127.0.0.1:2525");
    // Column 7 tracks open connections and starts at 0. The error and connection tables have no
    // row yet.
    EXPECT_EQ("Gauge32: 0", get(P + ".2.1.7.1"));
    EXPECT_EQ("No Such Instance currently exists at this OID", get(P + ".5.1.7.1"));
    EXPECT_EQ("No Such Instance currently exists at this OID", get(P + ".6.1.1.1"));

    command("open-in 127.0.0.1:2525 192.0.2.7:40000");
    EXPECT_EQ("Gauge32: 1", get(P + ".2.1.7.1"));
    EXPECT_EQ("Hex-STRING: 7F 00 00 01", get(P + ".6.1.3.1")); // the local address, from the id
    EXPECT_EQ("Gauge32: 2525", get(P + ".6.1.4.1"));
    // The peer's address in column 6.
    EXPECT_EQ("Hex-STRING: C0 00 02 07", get(P + ".6.1.6.1"));
    EXPECT_EQ("STRING: \"ESMTP\"", get(P + ".6.1.10.1"));

    command("mail 127.0.0.1:2525 3 4000");
    command("mail 127.0.0.1:2525 2 1000");
    // Two mails give 2 in column 5 and 3 + 2 = 5 in column 12. Column 18 is 4000 + 1000 = 5000 as
    // a Counter64.
    EXPECT_EQ("Counter32: 2", get(P + ".3.1.5.1"));
    EXPECT_EQ("Counter32: 5", get(P + ".3.1.12.1"));
    EXPECT_EQ("Counter64: 5000", get(P + ".3.1.18.1"));

    command("error 127.0.0.1:2525 1 rcpt");
    // The error's command is published in upper case. Reason 1 becomes INTEGER 2, the reason's
    // number plus one.
    EXPECT_EQ("STRING: \"RCPT\"", get(P + ".5.1.5.1"));
    EXPECT_EQ("INTEGER: 2", get(P + ".5.1.6.1"));
    EXPECT_EQ("Counter32: 1", get(P + ".5.1.7.1"));
    // The same error also counts in the inbound service's row.
    EXPECT_EQ("Counter32: 1", get(P + ".2.1.13.1"));

    // Closing removes the connection row and brings the gauge back to 0.
    command("close-in");
    EXPECT_EQ("Gauge32: 0", get(P + ".2.1.7.1"));
    EXPECT_EQ("No Such Instance currently exists at this OID", get(P + ".6.1.1.1"));
}

TEST_P(SnmpAgentTest, NothingIsWritableAndAWrongCommunityIsIgnored)
{
    populate();
    // A scalar, a table cell, an index column and a fridge object. Setting each one with type u
    // must fail with notWritable.
    for (const char* id : {".1.1.0", ".2.1.7.1", ".2.1.1.1", ".10.2.0"}) {
        const test::CommandResult set = run("snmpset", {P + id, "u", "1"});
        EXPECT_NE(0, set.status) << id;
        EXPECT_NE(std::string::npos, set.output.find("notWritable")) << id << "\n" << set.output;
    }
    // With the wrong community the tool gets no value and a non-zero status. The get that follows
    // shows the agent still serves the right community.
    const test::CommandResult wrong = run("snmpget", {P + ".1.1.0"}, "2c", "public");
    EXPECT_NE(0, wrong.status) << wrong.output;
    EXPECT_EQ(std::string::npos, wrong.output.find("Sorvane")) << wrong.output;
    EXPECT_EQ("STRING: \"Sorvane\"", get(P + ".1.1.0"));
}

// Rows made out of key order keep their numbers in the successor, so a
// manager's history stays with its row.
TEST_P(SnmpAgentTest, SuccessorKeepsThePortAnsweringAndTheRowNumbers)
{
    command("service-in 127.0.0.1:2525");
    command("service-in 127.0.0.1:25"); // sorts first, numbered second
    command("error 127.0.0.1:2525 1 rcpt");
    command("error 127.0.0.1:2525 0 -"); // "" sorts before "RCPT"
    command("service-out 192.0.2.25:25"); // numbered in its own table
    // Before the restart, row 1 is the first record made of each kind, not the first in key order.
    EXPECT_EQ("Gauge32: 2525", get(P + ".2.1.4.1"));
    EXPECT_EQ("STRING: \"RCPT\"", get(P + ".5.1.5.1"));

    // Asks continually while the agent restarts, counting every failed or wrong answer and keeping
    // the first failure's output.
    std::atomic<bool> done(false);
    std::atomic<int> asked(0), failed(0);
    std::string failure;
    std::thread asker([&] {
        while (!done) {
            const test::CommandResult result = run("snmpget", {P + ".1.1.0"});
            ++asked;
            if (result.status != 0 || result.output.find("Sorvane") == std::string::npos) {
                if (failed++ == 0)
                    failure = result.output;
            }
        }
    });
    // Waits for at least two answers before the restart and three more after it, so the requests
    // span the takeover.
    while (asked < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    command(std::string("restart ") + transport);
    const int before = asked;
    while (asked < before + 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    asker.join();
    // Zero means every request, within the tools' retries, was answered correctly across the
    // switch.
    EXPECT_EQ(0, failed.load()) << failure;

    // 2525 stays row 1 and 25 stays row 2 in the successor, and the outbound service is still row
    // 1 of its own table.
    EXPECT_EQ("Gauge32: 2525", get(P + ".2.1.4.1"));
    EXPECT_EQ("Gauge32: 25", get(P + ".2.1.4.2"));
    EXPECT_EQ("Gauge32: 25", get(P + ".7.1.4.1"));
    EXPECT_EQ("STRING: \"RCPT\"", get(P + ".5.1.5.1"));
    // The "-" error, reason 0, stays row 2 and is published as INTEGER 1.
    EXPECT_EQ("INTEGER: 2", get(P + ".5.1.6.1"));
    EXPECT_EQ("INTEGER: 1", get(P + ".5.1.6.2"));
    EXPECT_EQ("Gauge32: 2525", get(P + ".4.1.4.1")); // the mail types of the first service
    EXPECT_EQ("Gauge32: 25", get(P + ".4.1.4.15"));
    // A key first recorded after the restart gets the next number, 3.
    command("error 127.0.0.1:25 1 rcpt");
    EXPECT_EQ("Gauge32: 25", get(P + ".5.1.4.3"));
}

TEST_P(SnmpAgentTest, SuccessorOverTheOtherTransportListensItself)
{
    // Over the other transport the successor cannot take over the socket, so the request uses over
    // to reach the new listener.
    const std::string other = transport == "udp" ? "tcp" : "udp";
    command("restart " + other);
    const test::CommandResult result = run("snmpget", {P + ".1.2.0"}, "2c", "t3st", other);
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("\"4.0.0\"")) << result.output;
}

// Over TCP the agent keeps its own bound on connections: idle peers
// holding them all cannot make it open more (and each is dropped when
// idle), so the next manager waits until one is gone.
TEST_P(SnmpAgentTest, IdleTcpPeersHoldNoMoreThanTheConnectionLimit)
{
    if (transport != "tcp")
        GTEST_SKIP() << "a TCP limit";
    std::vector<int> idle;
    // Raw loopback connections to the agent's port, one for each connection the TCP server allows,
    // all left idle.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    for (uint32_t n = 0; n < tamrix::snmp::tcp::ServerConfig::DEFAULT_MAX_CONNECTIONS; ++n) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_LE(0, fd);
        idle.push_back(fd);
        ASSERT_EQ(0, ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    }
    // Gives the agent time to accept the idle connections before the probe.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // One second and no retry: with every slot held, the probe must not receive the version.
    const test::CommandResult refused = run("snmpget", {"-t", "1", "-r", "0", P + ".1.2.0"});
    EXPECT_EQ(std::string::npos, refused.output.find("\"4.0.0\"")) << refused.output;
    // Closing the idle sockets frees the slots, and after a pause an ordinary get must succeed
    // again.
    for (int fd : idle)
        ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ("STRING: \"4.0.0\"", get(P + ".1.2.0"));
}

// Runs every test once over UDP and once over TCP.
INSTANTIATE_TEST_SUITE_P(Transports, SnmpAgentTest, ::testing::Values("udp", "tcp"), name);

} // namespace
} // namespace snmp
} // namespace sorvane
} // namespace tamrix
