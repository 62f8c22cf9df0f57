// The real sorvane's statistics as a manager reads them with net-snmp, on
// the shipped configuration with its ports replaced: every refusal counted
// once under its own reason, and every row keeping its number across a
// reload, so a monitoring system's history stays with its row.
#include "E2eSupport.h"

#include "snmp/ObjectIds.h"

#include "libbase/tests/support/PythonPeer.h"
#include "libsnmp/data/ObjectId.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace e2e {
namespace {

// The shipped configuration's community.
const std::string COMMUNITY = "sorvane-local";

std::string oid(const tamrix::snmp::data::ObjectId& id)
{
    return "." + tamrix::snmp::data::toString(id);
}

class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"/usr/bin/snmpwalk", "/usr/bin/snmpget"})
            if (::access(tool, X_OK) != 0)
                GTEST_SKIP() << tool << " is not installed (Debian package snmp)";
        ports = freePortsRelayingTo(freeLoopbackPort());
        daemon.emplace(shippedConfigWith(ports), ports.smtp);
        ASSERT_TRUE(daemon->start()) << daemon->failure();
    }

    test::CommandResult ask(const std::string& tool, const std::string& id)
    {
        return test::runCommand({"/usr/bin/env", "MIBS=", "MIBDIRS=/nonexistent",
                                 "SNMP_PERSISTENT_DIR=" + daemon->dir().path("net-snmp"), "/usr/bin/" + tool, "-v2c",
                                 "-c", COMMUNITY, "-On", "-t", "2", "-r", "1",
                                 "udp:127.0.0.1:" + std::to_string(ports.snmp), id},
                                std::string(), 60.0);
    }

    // The error table's rows by number, each as its command, its reason
    // and its count ("\"RCPT\" 4 1").
    std::map<unsigned, std::string> errorRows()
    {
        const test::CommandResult walk = ask("snmpwalk", oid(snmp::OID_SMTP_ERROR_IN));
        EXPECT_EQ(0, walk.status) << walk.output;
        const std::string entry = oid(snmp::OID_SMTP_ERROR_IN) + ".1.";
        std::map<unsigned, std::string> rows;
        std::istringstream lines(walk.output);
        for (std::string line; std::getline(lines, line);) {
            const std::string::size_type equals = line.find(" = ");
            const std::string::size_type colon = line.find(": ", equals);
            if (line.compare(0, entry.size(), entry) != 0 || equals == std::string::npos ||
                colon == std::string::npos)
                continue;
            std::istringstream cell(line.substr(entry.size(), equals - entry.size()));
            unsigned column = 0, row = 0;
            char dot = 0;
            cell >> column >> dot >> row;
            if (column < 5 || column > 7)
                continue;
            std::string& shown = rows[row];
            shown += (shown.empty() ? "" : " ") + line.substr(colon + 2);
        }
        return rows;
    }

    // The error count of the listening address's row in the service table.
    std::string serviceErrors()
    {
        const test::CommandResult get = ask("snmpget", oid(snmp::OID_SERVICE_IN) + ".1.13.1");
        EXPECT_EQ(0, get.status) << get.output;
        const std::string::size_type equals = get.output.find(" = ");
        const std::string::size_type end = get.output.find('\n');
        return equals == std::string::npos ? get.output : get.output.substr(equals + 3, end - equals - 3);
    }

    // One session that names each recipient in turn; the codes of their
    // replies.
    std::vector<int> recipientCodes(const std::vector<std::string>& recipients)
    {
        RawClient client(ports.smtp);
        EXPECT_EQ(220, client.code());
        client.send("EHLO client.test\r\n");
        EXPECT_EQ(250, client.code());
        client.send("MAIL FROM:<alice@sender.test>\r\n");
        EXPECT_EQ(250, client.code());
        std::vector<int> codes;
        for (const std::string& recipient : recipients) {
            client.send("RCPT TO:<" + recipient + ">\r\n");
            codes.push_back(client.code());
        }
        client.send("QUIT\r\n");
        EXPECT_EQ(221, client.code());
        return codes;
    }

    Ports ports;
    std::optional<Daemon> daemon;
};

// A route through another domain is the relay-address check's refusal, a
// foreign domain the access list's, both "Relaying denied" and counted
// under their own reasons (4 and 1 as SNMP shows them); an unknown local
// recipient is counted nowhere. The relay-address row comes first, though
// it sorts after the access-list row: after the reload both rows keep
// their numbers and go on counting.
TEST_F(StatisticsTest, RefusalsCountUnderTheirOwnReasonInRowsThatOutliveAReload)
{
    const std::string relayRoute = "user%host.example@example.test";
    const std::string foreign = "bob@example.org";
    const std::string unknown = "bob@sub.example.test";
    EXPECT_EQ((std::vector<int>{550, 550, 550}), recipientCodes({relayRoute, foreign, unknown}));
    const std::map<unsigned, std::string> before = {{1, "\"RCPT\" 4 1"}, {2, "\"RCPT\" 1 1"}};
    EXPECT_EQ(before, errorRows());
    EXPECT_EQ("Counter32: 2", serviceErrors());

    daemon->signal(SIGHUP);
    ASSERT_TRUE(test::PythonPeer::waitUntil(
        [&] { return daemon->output().find("Stopped Sorvane module #1") != std::string::npos; }, 30.0))
        << daemon->output();
    EXPECT_EQ(before, errorRows());

    EXPECT_EQ((std::vector<int>{550, 550}), recipientCodes({foreign, unknown}));
    EXPECT_EQ((std::map<unsigned, std::string>{{1, "\"RCPT\" 4 1"}, {2, "\"RCPT\" 1 2"}}), errorRows());
    EXPECT_EQ("Counter32: 3", serviceErrors());
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
