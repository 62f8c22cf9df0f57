// The antivirus client against the fake daemon: greetings, version and
// option replies, scan verdicts and their failures, detection settings,
// proxy settings (with the password kept out of exception texts), liveness.
#include "libantivirus/AntivirusEngineDead.h"
#include "libantivirus/AntivirusException.h"
#include "libantivirus/SavapiClient.h"
#include "libantivirus/tests/FakeSavapiDaemon.h"
#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libio/Path.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace tamrix;
using namespace tamrix::antivirus;
using antivirus::test::FakeSavapiDaemon;
using antivirus::test::eicar;

namespace {

// Long enough for a loaded machine; only the deadline tests wait them out.
const base::Timeout LONG_TIMEOUT(10.0);
const base::Timeout SHORT_TIMEOUT(0.3);

// Skips the test, instead of failing it, when the fake daemon could not start, and shows the
// daemon's failure text. GTEST_SKIP returns from the enclosing function, so the macro has to sit
// in the test body itself and not in a helper. The do/while(0) lets a call with a trailing
// semicolon stand as one statement.
#define REQUIRE_DAEMON(daemon)                  \
    do {                                        \
        if (!(daemon).started())                \
            GTEST_SKIP() << (daemon).failure(); \
    } while (0)

// Each call opens a new connection from any local address, and the connect may wait up to
// LONG_TIMEOUT, so every caller gets its own session with the fake.
base::SharedPtr<net::Socket> openSocket(const FakeSavapiDaemon& daemon)
{
    return net::DefaultSocketFactory::instance().open(daemon.address(), net::SocketAddress::ANY, LONG_TIMEOUT);
}

// Every client built here owns a separate socket, so tests that connect once per row see the
// fake's scripted greetings in the order of their connections.
base::SharedPtr<SavapiClient> connect(const FakeSavapiDaemon& daemon)
{
    return SavapiClient::create(openSocket(daemon), LONG_TIMEOUT);
}

// SUCCESS when the call returned, FAILURE for AntivirusException, DEAD for AntivirusEngineDead;
// any other exception leaves outcome() and fails the test through gtest.
enum class Outcome { SUCCESS, FAILURE, DEAD };

// Runs the call and tells how it ended; the message of a failure.
Outcome outcome(const std::function<void()>& call, std::string& message)
{
    // Cleared first, so a call that succeeds reports an empty message; the accepted-greeting row
    // compares it with "".
    message.clear();
    try {
        call();
        return Outcome::SUCCESS;
    } catch (const AntivirusException& e) {
        message = e.message();
        return Outcome::FAILURE;
    } catch (const AntivirusEngineDead& e) {
        message = e.message();
        return Outcome::DEAD;
    }
}

// One daemon serves all rows, and each row opens its own connection, so the order of the rows must
// match the order of the greetings in the script.
TEST(SavapiClient, GreetingDecidesWhetherTheClientIsUsable)
{
    struct Row {
        const char* greeting;
        double timeout;
        Outcome outcome;
        const char* message;  // null: not compared
    };
    // Code 100 with keyword SAVAPI is accepted. "200 SAVAPI:busy" fails with only the text after
    // the colon, while a wrong keyword or code 350 fails with the whole line after
    // "getResponse(SAVAPI) error: ". The "silent" row gets 0.3 s so its deadline passes quickly
    // and ends as DEAD, not FAILURE.
    const Row rows[] = {
        {R"j(["100 SAVAPI:4.0.0"])j", 10.0, Outcome::SUCCESS, ""},
        {R"j(["200 SAVAPI:busy"])j", 10.0, Outcome::FAILURE, "busy"},
        {R"j(["100 WELCOME:4.0.0"])j", 10.0, Outcome::FAILURE, "getResponse(SAVAPI) error: 100 WELCOME:4.0.0"},
        {R"j(["350 SAVAPI:broken"])j", 10.0, Outcome::FAILURE, "getResponse(SAVAPI) error: 350 SAVAPI:broken"},
        {R"j(["X00 SAVAPI:4.0.0"])j", 10.0, Outcome::FAILURE, "not a number"},
        {R"j([""])j", 10.0, Outcome::FAILURE, ""},
        {R"j([{"close": true}])j", 10.0, Outcome::FAILURE, nullptr},
        {R"j([{"silent": true}])j", 0.3, Outcome::DEAD, nullptr},
    };
    // Joins the greetings into one JSON list; only the first row, found by comparing its address
    // with the array start, gets no leading comma. Two rows give {"greetings": [[...],[...]]}.
    std::string script = R"j({"greetings": [)j";
    for (const Row& row : rows)
        script += std::string(&row == rows ? "" : ",") + row.greeting;
    FakeSavapiDaemon daemon(script + "]}");
    REQUIRE_DAEMON(daemon);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.greeting);
        std::string message;
        // The client is made and discarded at once; only how create ended and its message are
        // checked.
        EXPECT_EQ(row.outcome, outcome([&] { SavapiClient::create(openSocket(daemon), base::Timeout(row.timeout)); },
                                       message));
        // Rows with a null message pin only the outcome, not the text.
        if (row.message) {
            EXPECT_EQ(row.message, message);
        }
    }
}

TEST(SavapiClient, VersionsAreReadFromTheirDottedTexts)
{
    FakeSavapiDaemon daemon(R"j({"values": {"VDF": "7.11.2", "AVE": "7.11.2.153 (build)", "SAVAPI": "4.x"}})j");
    REQUIRE_DAEMON(daemon);
    const base::SharedPtr<SavapiClient> client = connect(daemon);

    // "7.11.2" has three parts, so the fourth number reads as 0.
    EXPECT_EQ(SavapiVersion(7, 11, 2, 0), client->getVdfVersion());
    // The text after the fourth number, " (build)", is not read.
    EXPECT_EQ(SavapiVersion(7, 11, 2, 153), client->getEngineVersion());
    // "4.x" has no number where the second part should be, so reading it throws.
    EXPECT_THROW(client->getProtocolVersion(), AntivirusException);
    // Each getter sends its own GET, in call order, even the one that fails.
    EXPECT_EQ((std::vector<std::string>{"GET VDF", "GET AVE", "GET SAVAPI"}), daemon.commands());
}

TEST(SavapiClient, OptionValuesAreReadAndWritten)
{
    FakeSavapiDaemon daemon(R"j({"values": {
        "SCAN_TEMP": "\"/var/tmp/scan dir\"", "CWD": "/", "CONF": "<none>", "TEXT_MODE": "UTF-8",
        "UPDATE_SERVERS": "a.example,b.example", "REPAIR": "1", "HEUR_MACRO": "2",
        "SCAN_TIMEOUT": "45", "ARCHIVE_MAX_COUNT": "4294967295", "HEUR_LEVEL": "70000"}})j");
    REQUIRE_DAEMON(daemon);
    const base::SharedPtr<SavapiClient> client = connect(daemon);

    // The double quotes around the value are removed; the space inside stays.
    EXPECT_EQ("/var/tmp/scan dir", client->getScanTempDir());
    EXPECT_EQ("/", client->getCurrWorkingDir());
    EXPECT_TRUE(client->getConfigFile().empty());
    EXPECT_EQ(TEXT_MODE_UTF8, client->getTextMode());
    std::vector<std::string> servers{"kept"};
    // Appends to the vector instead of replacing it, splitting the value at commas, so "kept"
    // stays first.
    client->getUpdateServers(servers);
    EXPECT_EQ((std::vector<std::string>{"kept", "a.example", "b.example"}), servers);
    EXPECT_TRUE(client->getAutoRepair());
    // "1" reads as true for REPAIR, but "2" reads as false here.
    EXPECT_FALSE(client->getHeurMacroDetect());
    EXPECT_EQ(45.0, client->getScanTimeout().seconds());
    // 4294967295 is 2^32 - 1 and is read without loss.
    EXPECT_EQ(4294967295u, client->getArcMaxFileCount());
    // The value 70000 is refused with an AntivirusException rather than being returned.
    EXPECT_THROW(client->getHeurDetectLevel(), AntivirusException);
}

TEST(SavapiClient, SettersSendTheOptionsWords)
{
    FakeSavapiDaemon daemon;
    REQUIRE_DAEMON(daemon);
    const base::SharedPtr<SavapiClient> client = connect(daemon);
    struct Row {
        std::function<int()> set;
        const char* command;  // null: nothing is sent
    };
    // Each row expects exactly one command, or none. 30.9 s is sent as 30. Text mode 7 is sent as
    // ASCII_PRINT. Servers are joined with a comma after each one, and an empty list sends nothing
    // at all.
    const Row rows[] = {
        {[&] { return client->setScanTimeout(base::Timeout(30.9)); }, "SET SCAN_TIMEOUT 30"},
        {[&] { return client->setTextMode(TEXT_MODE_ANSI); }, "SET TEXT_MODE ANSI"},
        {[&] { return client->setTextMode(TextMode(7)); }, "SET TEXT_MODE ASCII_PRINT"},
        {[&] { return client->setUpdateServers({"a", "b"}); }, "SET UPDATE_SERVERS a,b,"},
        {[&] { return client->setUpdateServers({}); }, nullptr},
        {[&] { return client->setArcScan(false); }, "SET ARCHIVE_SCAN 0"},
        {[&] { return client->setArcMaxRatio(150); }, "SET ARCHIVE_MAX_RATIO 150"},
        {[&] { return client->setProductID(4000); }, "SET PRODUCT 4000"},
        {[&] { return client->setConfigFile(io::Path("/etc/scan.conf")); }, "SET CONF /etc/scan.conf"},
        {[&] { return client->setDetection(PHISH, true); }, "SET DETECT_PHISH 1"},
        {[&] { return client->resetConfig(); }, "RESET"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command ? row.command : "(nothing)");
        // The count is taken per row, so each row checks only what its own setter sent.
        const std::size_t before = daemon.commands().size();
        // The setter returns the reply code; the default fake answers 100.
        const int code = row.set();
        const std::vector<std::string> sent = daemon.commands();
        if (row.command) {
            EXPECT_EQ(100, code);
            // ASSERT stops the test here, because sent.back() would otherwise compare a command
            // from another row.
            ASSERT_EQ(before + 1, sent.size());
            EXPECT_EQ(row.command, sent.back());
        } else {
            EXPECT_EQ(before, sent.size());
        }
    }
    // The fake stored DETECT_PHISH 1 from the setter row, so reading it back gives true.
    EXPECT_TRUE(client->getDetection(PHISH));
}

TEST(SavapiClient, ScanRepliesGiveAlertsAndTerminationCodes)
{
    typedef SavapiClient::Alerts Alerts;
    struct Row {
        const char* name;
        const char* replies;
        double timeout;
        Outcome outcome;
        Alerts alerts;
        ScanTermSet termination;
        const char* message;  // null: not compared
    };
    // The space in the path is part of what the tests expect, both in alerts and in the SCAN
    // command.
    const char* const path = "/var/spool/part 1";
    // A 310 line "name <<< virus" adds an alert and the scan goes on. A 300 line without "<<<"
    // names the scanned path and ends the scan. 200/210 and 319 lines end it with their words as
    // termination flags, skipping unknown words and extra blanks. "310 " plus 65532 characters,
    // 65536 in all, is read; one more is refused. The limit counts alert lines, so 10000 repeats
    // of one name give one entry and 10001 lines fail.
    const Row rows[] = {
        {"two alerts", R"j(["310 a.exe <<< Virus.A", "310 b.exe <<< Virus.B", "200 OK"])j", 10.0,
         Outcome::SUCCESS, {{"a.exe", "Virus.A"}, {"b.exe", "Virus.B"}}, OK, nullptr},
        {"one alert about the file", R"j(["300 Eicar-Test-Signature"])j", 10.0, Outcome::SUCCESS,
         {{path, "Eicar-Test-Signature"}}, OK, nullptr},
        {"limits", R"j(["319 HIT_MAX_SIZE INCOMPLETE NO_SUCH_WORD"])j", 10.0, Outcome::SUCCESS, {},
         ScanTermSet(HIT_MAX_SIZE) | ScanTermSet(INCOMPLETE), nullptr},
        {"other codes are read over", R"j(["150 working", "210 OK  ENCRYPTED"])j", 10.0, Outcome::SUCCESS, {},
         ScanTermSet(OK) | ScanTermSet(ENCRYPTED), nullptr},
        {"same object twice", R"j(["310 x <<< First", "300 x <<< Second"])j", 10.0, Outcome::SUCCESS,
         {{"x", "Second"}}, OK, nullptr},
        {"longest line", R"j([{"line": "310 ", "pad": 65532}, "200 OK"])j", 10.0, Outcome::SUCCESS,
         {{path, std::string(65532, 'x')}}, OK, nullptr},
        {"most alerts", R"j([{"line": "310 x <<< V", "repeat": 10000}, "200 OK"])j", 10.0, Outcome::SUCCESS,
         {{"x", "V"}}, OK, nullptr},
        {"error reply", R"j(["350 cannot open"])j", 10.0, Outcome::FAILURE, {}, {},
         "getResponse() error: 350 cannot open"},
        {"short line", R"j([""])j", 10.0, Outcome::FAILURE, {}, {}, ""},
        {"line too long", R"j([{"line": "310 ", "pad": 65533}, "200 OK"])j", 10.0, Outcome::FAILURE, {}, {},
         "reply line too long"},
        {"too many alerts", R"j([{"line": "310 x <<< V", "repeat": 10001}, "200 OK"])j", 10.0, Outcome::FAILURE,
         {}, {}, "too many alerts"},
        {"connection closed", R"j(["310 a <<< V", {"close": true}])j", 10.0, Outcome::FAILURE, {}, {}, nullptr},
        {"silence", R"j([{"silent": true}])j", 0.3, Outcome::DEAD, {}, {}, nullptr},
        {"silence after an alert", R"j(["310 a <<< V", {"silent": true}])j", 0.3, Outcome::DEAD, {}, {}, nullptr},
    };
    // Each row's replies become one entry of "scans", joined the same way as the greetings above
    // and served in row order.
    std::string script = R"j({"scans": [)j";
    for (const Row& row : rows)
        script += std::string(&row == rows ? "" : ",") + row.replies;
    FakeSavapiDaemon daemon(script + "]}");
    REQUIRE_DAEMON(daemon);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The socket is kept so its deadline can be inspected after the scan.
        const base::SharedPtr<net::Socket> socket = openSocket(daemon);
        const base::SharedPtr<SavapiClient> client = SavapiClient::create(socket, LONG_TIMEOUT);
        // Seeded with a stale entry and TIMEOUT to show that a scan replaces both; the "two
        // alerts" row ends with only OK.
        Alerts alerts{{"stale", "entry"}};
        ScanTermSet termination(TIMEOUT);
        std::size_t count = 0;
        std::string message;
        // ASSERT, because the later checks mean something only for the expected outcome.
        ASSERT_EQ(row.outcome, outcome([&] {
                      count = client->scanFile(io::Path(path), alerts, termination, base::Timeout(row.timeout));
                  },
                                       message));
        if (row.outcome == Outcome::SUCCESS) {
            // The count is the number of distinct entries: 1 for the 10000 identical lines.
            EXPECT_EQ(row.alerts.size(), count);
            EXPECT_EQ(row.alerts, alerts);
            EXPECT_EQ(row.termination, termination);
            // A finished scan leaves no deadline behind.
            EXPECT_EQ(base::Timestamp(), socket->connectionTimeout());
        } else {
            // A scan that failed or went silent leaves its deadline set on the socket.
            EXPECT_NE(base::Timestamp(), socket->connectionTimeout());
        }
        if (row.message) {
            EXPECT_EQ(row.message, message);
        }
    }
    // Every row sent one SCAN command, the failing rows included.
    EXPECT_EQ(std::size(rows), daemon.commands().size());
}

TEST(SavapiClient, DaemonReportsTheEicarTestFile)
{
    FakeSavapiDaemon daemon;
    REQUIRE_DAEMON(daemon);
    // The files are written into the daemon's directory, and the returned paths are what it
    // reports alerts against.
    const std::string infected = daemon.dir().write("infected", "attachment: " + eicar() + "\n");
    const std::string clean = daemon.dir().write("clean", "nothing to see\n");
    const base::SharedPtr<SavapiClient> client = connect(daemon);

    SavapiClient::Alerts alerts;
    ScanTermSet termination;
    // The test signature is found even behind a prefix in the file.
    EXPECT_EQ(1u, client->scanFile(io::Path(infected), alerts, termination, LONG_TIMEOUT));
    EXPECT_EQ((SavapiClient::Alerts{{infected, "Eicar-Test-Signature"}}), alerts);
    EXPECT_EQ(ScanTermSet(OK), termination);

    // The second scan clears the alert from the first one.
    EXPECT_EQ(0u, client->scanFile(io::Path(clean), alerts, termination, LONG_TIMEOUT));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(ScanTermSet(OK), termination);
    EXPECT_EQ((std::vector<std::string>{"SCAN " + infected, "SCAN " + clean}), daemon.commands());
}

TEST(SavapiClient, DetectionSetIsOneCommandForAllTypesElseOnePerFeature)
{
    FakeSavapiDaemon daemon;
    REQUIRE_DAEMON(daemon);
    const base::SharedPtr<SavapiClient> client = connect(daemon);

    // All types at once is a single command.
    EXPECT_EQ(100, client->setDetection(AV_FEATURE_SET_ALLTYPES));
    EXPECT_EQ((std::vector<std::string>{"SET DETECT_ALLTYPES 1"}), daemon.commands());

    EXPECT_EQ(100, client->setDetection(DetectionSet(ADSPY) | DetectionSet(PHISH)));
    const std::vector<std::string> sent = daemon.commands();
    // Any other set sends one command per feature, in this fixed order, with 1 for each member and
    // 0 for the rest: ten commands after the first.
    EXPECT_EQ((std::vector<std::string>{"SET DETECT_ALLTYPES 1", "SET DETECT_ADSPY 1", "SET DETECT_BDC 0",
                                        "SET DETECT_DIAL 0", "SET DETECT_HIDDENEXT 0", "SET DETECT_PHISH 1",
                                        "SET DETECT_APPL 0", "SET DETECT_GAME 0", "SET DETECT_JOKE 0",
                                        "SET DETECT_PCK 0", "SET DETECT_SPR 0"}),
              sent);
}

TEST(SavapiClient, FeatureNumbersBeyondTheTableAreRefused)
{
    FakeSavapiDaemon daemon;
    REQUIRE_DAEMON(daemon);
    const base::SharedPtr<SavapiClient> client = connect(daemon);
    // AV_FEATURE_MAX is the first number past the table.
    const DetectionFeature beyond = static_cast<DetectionFeature>(AV_FEATURE_MAX);

    struct Row {
        std::function<void()> call;
        const char* message;
    };
    // The debug assertion throws AssertionFailed, and the check text differs between the two
    // detection methods and getDetectFeatureDesc.
    const Row rows[] = {
        {[&] { client->getDetection(beyond); }, "Assertion '(unsigned int)feature < AV_FEATURE_MAX' failed"},
        {[&] { client->setDetection(beyond, true); }, "Assertion '(unsigned int)feature < AV_FEATURE_MAX' failed"},
        {[&] { client->getDetectFeatureDesc(beyond); },
         "Assertion 'feature < (DetectionFeature)AV_FEATURE_MAX' failed"},
    };
    for (const Row& row : rows) {
        try {
            row.call();
            ADD_FAILURE() << "no assertion failure";
        } catch (const debug::AssertionFailed& e) {
            EXPECT_EQ(row.message, e.message());
        }
    }
    // The checks come before any command, so nothing reaches the daemon.
    EXPECT_TRUE(daemon.commands().empty());
}

TEST(SavapiClient, SelectableFeaturesAreTheCommaEndedWords)
{
    FakeSavapiDaemon daemon;
    REQUIRE_DAEMON(daemon);
    const base::SharedPtr<SavapiClient> client = connect(daemon);
    // The fake answers GET with what SET stored.
    client->setValue("SELECTABLE_DETECT", "ADSPY,DIAL,");
    // Only words followed by a comma count.
    EXPECT_EQ(DetectionSet(ADSPY) | DetectionSet(DIAL), client->getSelectableDetectionSet());
    client->setValue("SELECTABLE_DETECT", "ADSPY,DIAL");
    // "DIAL" has no trailing comma, so only ADSPY is read.
    EXPECT_EQ(DetectionSet(ADSPY), client->getSelectableDetectionSet());
    client->setValue("SELECTABLE_DETECT", "ADSPY,WORM,");
    std::string message;
    EXPECT_EQ(Outcome::FAILURE, outcome([&] { client->getSelectableDetectionSet(); }, message));
    // One unknown word fails the whole call.
    EXPECT_EQ("Feature WORM is unknown", message);
}

TEST(SavapiClient, UpdateProxyIsWrittenAndReadBack)
{
    struct Row {
        const char* user;
        const char* password;
        const char* host;
        std::uint16_t port;
        const char* value;
        const char* readUser;
        const char* readPassword;
    };
    // The value sent is [user[:password]@]host:port. A password without a user is dropped, as in
    // the last row, and reads back empty.
    const Row rows[] = {
        {"", "", "proxy", 3128, "proxy:3128", "", ""},
        {"user", "", "proxy", 3128, "user@proxy:3128", "user", ""},
        {"user", "secret", "proxy", 8080, "user:secret@proxy:8080", "user", "secret"},
        {"", "secret", "proxy", 1, "proxy:1", "", ""},
    };
    FakeSavapiDaemon daemon;
    REQUIRE_DAEMON(daemon);
    const base::SharedPtr<SavapiClient> client = connect(daemon);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(100, client->setUpdateProxy(row.user, row.password, row.host, row.port));
        EXPECT_EQ(std::string("SET UPDATE_PROXY_SETTINGS ") + row.value, daemon.commands().back());
        // Seeded with "x" and 9 to show getUpdateProxy writes every output, including empty user
        // and password.
        std::string user = "x", password = "x", host = "x";
        std::uint16_t port = 9;
        client->getUpdateProxy(user, password, host, port);
        EXPECT_EQ(row.readUser, user);
        EXPECT_EQ(row.readPassword, password);
        EXPECT_EQ(row.host, host);
        EXPECT_EQ(row.port, port);
    }

    const std::size_t sent = daemon.commands().size();
    std::string message;
    EXPECT_EQ(Outcome::FAILURE, outcome([&] { client->setUpdateProxy("user", "secret", "", 3128); }, message));
    EXPECT_EQ("setUpdateProxy(): host name is missing.", message);
    // An empty host is refused before anything is sent.
    EXPECT_EQ(sent, daemon.commands().size());

    // Text after a second ":" is not read; an empty value reads as nothing.
    client->setValue("UPDATE_PROXY_SETTINGS", "u:p@h:1:rest");
    std::string user, password, host;
    std::uint16_t port = 0;
    client->getUpdateProxy(user, password, host, port);
    EXPECT_EQ("u/p/h/1", user + "/" + password + "/" + host + "/" + std::to_string(port));
    client->setValue("UPDATE_PROXY_SETTINGS", "");
    client->getUpdateProxy(user, password, host, port);
    EXPECT_EQ("///0", user + "/" + password + "/" + host + "/" + std::to_string(port));
    client->setValue("UPDATE_PROXY_SETTINGS", "h:port");
    // A port that is not a number throws.
    EXPECT_THROW(client->getUpdateProxy(user, password, host, port), AntivirusException);
}

TEST(SavapiClient, ExceptionTextsHideTheProxyPassword)
{
    // The fake answers these commands with the scripted lines, which echo the settings back.
    FakeSavapiDaemon daemon(R"j({"replies": {
        "SET UPDATE_PROXY_SETTINGS user:secret@proxy:3128": ["350 UPDATE_PROXY_SETTINGS:user:secret@proxy:3128 refused"],
        "SET UPDATE_PROXY_SETTINGS user:secret@proxy:3129": ["200 no proxy user:secret@proxy:3129"],
        "SET UPDATE_PROXY_SETTINGS admin@proxy:3130": ["350 UPDATE_PROXY_SETTINGS:admin@proxy:3130 refused"]}})j");
    REQUIRE_DAEMON(daemon);
    struct Row {
        const char* user;
        const char* password;
        std::uint16_t port;
        const char* message;
    };
    // The password in the echoed line shows as "***". For "admin", with no password, the text
    // still shows "admin:***", so the length of the password is not shown either. A password with
    // a line break fails before sending, with the command text masked.
    const Row rows[] = {
        {"user", "secret", 3128,
         "getResponse(UPDATE_PROXY_SETTINGS) error: 350 UPDATE_PROXY_SETTINGS:user:***@proxy:3128 refused"},
        {"user", "secret", 3129, "getResponse(UPDATE_PROXY_SETTINGS) error: 200 no proxy user:***@proxy:3129"},
        {"admin", "", 3130,
         "getResponse(UPDATE_PROXY_SETTINGS) error: 350 UPDATE_PROXY_SETTINGS:admin:***@proxy:3130 refused"},
        {"user", "sec\nret", 3131,
         "sendRequest() error: SET UPDATE_PROXY_SETTINGS user:***@proxy:3131: line break in the command"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        // A new connection per row, since each row ends in an exception.
        const base::SharedPtr<SavapiClient> client = connect(daemon);
        std::string message;
        EXPECT_EQ(Outcome::FAILURE,
                  outcome([&] { client->setUpdateProxy(row.user, row.password, "proxy", row.port); }, message));
        EXPECT_EQ(row.message, message);
    }
    // The command with a line break was not sent.
    EXPECT_EQ(3u, daemon.commands().size());
}

TEST(SavapiClient, CommandsWithLineBreaksAreNotSent)
{
    FakeSavapiDaemon daemon;
    REQUIRE_DAEMON(daemon);
    const base::SharedPtr<SavapiClient> client = connect(daemon);
    SavapiClient::Alerts alerts;
    ScanTermSet termination;
    std::string message;
    EXPECT_EQ(Outcome::FAILURE,
              outcome([&] { client->scanFile(io::Path("/tmp/a\nRESTART"), alerts, termination, LONG_TIMEOUT); },
                      message));
    // The line feed appears escaped as a backslash and "n" in the message.
    EXPECT_EQ("sendRequest() error: SCAN /tmp/a\\nRESTART: line break in the command", message);
    // A NUL byte in the value is refused the same way; the six-character string keeps the NUL and
    // the x after it.
    EXPECT_EQ(Outcome::FAILURE, outcome([&] { client->setScanTempDir(std::string("/tmp\0x", 6)); }, message));
    EXPECT_TRUE(daemon.commands().empty());
}

TEST(SavapiClient, ControlCommandsAreSentWithoutReply)
{
    FakeSavapiDaemon daemon;
    REQUIRE_DAEMON(daemon);
    const base::SharedPtr<SavapiClient> client = connect(daemon);
    // Neither call waits for a reply.
    client->scanAbort();
    client->restartRemoteEngine();
    // Waits until the fake has recorded RESTART, because the client returns before the daemon has
    // read it.
    EXPECT_TRUE(daemon.waitFor(1, "RESTART"));
    EXPECT_EQ((std::vector<std::string>{"SCAN_ABORT", "RESTART"}), daemon.commands());
    // Nothing was answered, so the connection is still idle.
    EXPECT_TRUE(client->isAlive());
}

TEST(SavapiClient, IsAliveOnlyWhileTheDaemonKeepsQuiet)
{
    // Three sessions in connection order: one stays quiet, one is closed after the greeting, and
    // one sends a line nobody asked for.
    FakeSavapiDaemon daemon(R"j({"greetings": [["100 SAVAPI:4.0.0"],
                                              ["100 SAVAPI:4.0.0", {"close": true}],
                                              ["100 SAVAPI:4.0.0", "100 unasked"]]})j");
    REQUIRE_DAEMON(daemon);
    const base::SharedPtr<SavapiClient> idle = connect(daemon);
    EXPECT_TRUE(idle->isAlive());
    // A second check still sees true, so checking does not disturb an idle connection.
    EXPECT_TRUE(idle->isAlive());

    const base::SharedPtr<SavapiClient> closed = connect(daemon);
    // Waits for the fake to record the close before checking, so the result does not depend on
    // timing.
    ASSERT_TRUE(daemon.waitFor(2, "+CLOSED"));
    EXPECT_FALSE(closed->isAlive());

    const base::SharedPtr<SavapiClient> talkative = connect(daemon);
    // The extra line may come with the greeting or a moment after it.
    for (int i = 0; i < 1000 && talkative->isAlive(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop allows up to 1000 × 10 ms = 10 s for the extra line to arrive.
    EXPECT_FALSE(talkative->isAlive());
}

} // namespace
