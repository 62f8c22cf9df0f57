// The virus scan against the fake antivirus daemon on 127.0.0.1: which
// parts are named to it, the leaf limit, the virus names of a result, when
// no scan runs at all, and a daemon that deletes what it scanned.
#include "EngineScanSupport.h"

#include "libantivirus/tests/FakeSavapiDaemon.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::engine;
using antivirus::test::FakeSavapiDaemon;
using engine_test::EngineKit;
using engine_test::PythonMails;

namespace {

// Only names ending in .exe are chosen by extension; scanAlways decides whether the other parts
// are scanned too.
EngineConfig scanningConfig(const FakeSavapiDaemon& daemon, bool scanAlways)
{
    EngineConfig config;
    config.antivir.enabled = true;
    config.antivir.scanAlways = scanAlways;
    config.antivir.extensions = {".exe"};
    config.antivir.savapi.address = daemon.address();
    return config;
}

// One SCAN command reaches the daemon for each part sent to it.
std::size_t scanCommands(const FakeSavapiDaemon& daemon)
{
    std::size_t count = 0;
    for (const std::string& command : daemon.commands())
        if (command.compare(0, 5, "SCAN ") == 0)
            ++count;
    return count;
}

// The virus scan of a whole mail; its results.
Engine::Results virusScanned(EngineKit& kit, const std::string& mail)
{
    const mime::Email email = mime_test::parsed(PythonMails::instance().mail(mail));
    Engine::Results results;
    std::uint32_t counter = 0;
    kit.engine.virusScan(results, email, counter, kit.variables);
    // No file with the entity- prefix may be left in the work directory after a scan.
    EXPECT_EQ(std::vector<std::string>(), engine_test::filesNamed(kit.work.path(), "entity-")) << mail;
    return results;
}

#define REQUIRE_DAEMON_AND_MAILS(daemon)                                                                             \
    if (!PythonMails::instance().ok())                                                                               \
        GTEST_SKIP() << "the mails of mails.py could not be written";                                                \
    if (!(daemon).started())                                                                                         \
    GTEST_SKIP() << (daemon).failure()

} // namespace

TEST(VirusScanTest, PartsChosenByExtension)
{
    FakeSavapiDaemon daemon;
    REQUIRE_DAEMON_AND_MAILS(daemon);
    EngineKit kit(scanningConfig(daemon, false));
    // report.EXE (2) is scanned; the nameless part (3) and notes.txt (4)
    // hold the same bytes and are not.
    const Engine::Results results = virusScanned(kit, "virus-ext");
    // Extensions are matched without regard to case: .EXE matches ".exe", and exactly one SCAN
    // command is sent.
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ("2", results[0].mimeId);
    EXPECT_EQ("dangerous.virus", results[0].type.toString(base::STYLE_LOWERCASE));
    EXPECT_EQ(7, results[0].reasonId);
    EXPECT_EQ("Eicar-Test-Signature", results[0].detail);
    EXPECT_TRUE(results[0].certified);
    // The result carries the virus feature alone.
    EXPECT_TRUE(results[0].features == Engine::Features(sdkbase::types::SCAN_FEATURE_VIRUS));
    EXPECT_EQ(1u, scanCommands(daemon));
}

TEST(VirusScanTest, AtMostTheLeafLimit)
{
    FakeSavapiDaemon daemon;
    REQUIRE_DAEMON_AND_MAILS(daemon);
    EngineKit kit(scanningConfig(daemon, true));
    EXPECT_TRUE(virusScanned(kit, "sixty").empty());
    // scanAlways is set, and exactly 50 parts reach the daemon: the leaf limit.
    EXPECT_EQ(50u, scanCommands(daemon));
}

TEST(VirusScanTest, VirusNamesOfAllAlerts)
{
    // The daemon answers with two alerts before its OK.
    FakeSavapiDaemon daemon(R"j({"scan": ["310 a <<< W32/Alpha;extra", "310 b <<<  W32/Beta ", "200 OK"]})j");
    REQUIRE_DAEMON_AND_MAILS(daemon);
    EngineKit kit(scanningConfig(daemon, true));
    const Engine::Results results = virusScanned(kit, "plain");
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ("1", results[0].mimeId);
    // Each name is the text after "<<<", cut at ';' and trimmed of spaces; names are joined by
    // ';': "W32/Alpha;extra" gives W32/Alpha, "  W32/Beta " gives W32/Beta.
    EXPECT_EQ("W32/Alpha;W32/Beta", results[0].detail);
}

TEST(VirusScanTest, DeletedByTheDaemonCountsAsRemoved)
{
    // The daemon deletes the scanned file before it reports the alert.
    FakeSavapiDaemon daemon(R"j({"scan": [{"delete": true}, "310 %PATH% <<< Eicar-Test-Signature", "200 OK"]})j");
    REQUIRE_DAEMON_AND_MAILS(daemon);
    EngineKit kit(scanningConfig(daemon, true));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(1u, virusScanned(kit, "plain").size());
    // The removal is not retried for ten seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(VirusScanTest, FailingDaemonLeavesNoFile)
{
    // The daemon closes the connection when the scan is asked for.
    FakeSavapiDaemon daemon(R"j({"scan": [{"close": true}]})j");
    REQUIRE_DAEMON_AND_MAILS(daemon);
    EngineKit kit(scanningConfig(daemon, true));
    const mime::Email email = mime_test::parsed(PythonMails::instance().mail("plain"));
    Engine::Results results;
    std::uint32_t counter = 0;
    // virusScan throws, and its part's file is still removed.
    EXPECT_THROW(kit.engine.virusScan(results, email, counter, kit.variables), debug::Exception);
    EXPECT_EQ(std::vector<std::string>(), engine_test::filesNamed(kit.work.path(), "entity-"));
}

TEST(VirusScanTest, WhenAScanIsRequired)
{
    ScanResult virus;
    virus.features = Engine::Features(sdkbase::types::SCAN_FEATURE_VIRUS);
    virus.type = base::MailType(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_VIRUS);
    ScanResult spamAndVirus = virus;
    spamAndVirus.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
    struct Row {
        const char* name;
        bool enabled;
        bool scanAlways;
        std::set<std::string> extensions;
        bool virusFeature;
        bool virusScanner;
        std::vector<ScanResult> results;
        // Going by the rows, a scan is required only when the scan is enabled, the virus feature
        // is requested, the virus scanner is chosen, scanAlways is set or extensions are given,
        // and no earlier result has the virus feature alone.
        bool required;
    } rows[] = {
        {"all set", true, false, {".exe"}, true, true, {}, true},
        {"scan always", true, true, {}, true, true, {}, true},
        {"no extension", true, false, {}, true, true, {}, false},
        {"disabled", false, true, {".exe"}, true, true, {}, false},
        {"no virus feature", true, true, {".exe"}, false, true, {}, false},
        {"no virus scanner", true, true, {".exe"}, true, false, {}, false},
        {"database virus verdict", true, true, {".exe"}, true, true, {virus}, false},
        {"verdict beyond the virus feature", true, true, {".exe"}, true, true, {spamAndVirus}, true},
    };
    for (const Row& row : rows) {
        EngineConfig config;
        config.antivir.enabled = row.enabled;
        config.antivir.scanAlways = row.scanAlways;
        config.antivir.extensions = row.extensions;
        EngineKit kit(config);
        ScanRequest request;
        request.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
        if (row.virusFeature)
            request.features.set(sdkbase::types::SCAN_FEATURE_VIRUS);
        // Every request asks for the content scanner; the virus scanner is added only when the row
        // says so.
        request.scanners = base::BitFlags<Scanner, 32>(SCANNER_CONTENT);
        if (row.virusScanner)
            request.scanners.set(SCANNER_VIRUS);
        request.results = row.results;
        EXPECT_EQ(row.required, kit.engine.virusScanRequired(request)) << row.name;
    }
}
