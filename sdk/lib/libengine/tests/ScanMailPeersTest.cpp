// The scan of one mail and the noc reports against the fake
// classification-database server (the requests read back from its log,
// its report answer given as a file) and the fake antivirus daemon, both on
// 127.0.0.1.
#include "EngineScanSupport.h"

#include "libantivirus/tests/FakeSavapiDaemon.h"
#include "libbase/Regex.h"
#include "libbase/posix/Process.h"
#include "libsvproto/NocRequest.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::engine;
using antivirus::test::FakeSavapiDaemon;
using engine_test::PythonMails;

namespace {

// An engine over a pool of the fake server, which answers reports with
// what answer() last wrote.
class ServerKit {
public:
    // The server answers report requests, kind 2, from the file answer-2 in the work directory. If
    // the server did not start, the client points at a closed port, so construction still succeeds
    // and the test can skip.
    explicit ServerKit(EngineConfig settings = EngineConfig())
        : server({"--answer", "2=" + work.root.path("answer-2")}),
          client(net::DefaultSocketFactory::instance(), net::DefaultResolver::instance(),
                 engine_test::poolSettings(server.started() ? server.port() : svproto::test::closedPort())),
          config(engine_test::EngineKit::withDirectory(settings, work.path())),
          engine(client, config, engine_test::engineLog(sink))
    {
        // An empty response is written at once, so the answer file exists before the first report.
        answer(svproto::ReportResponse());
    }
    // On destruction, the work directory must hold no file named with "entity-". Every part the
    // engine dumped has to be removed by then.
    ~ServerKit() { EXPECT_EQ(std::vector<std::string>(), engine_test::filesNamed(work.path(), "entity-")); }

    void answer(const svproto::ReportResponse& response)
    {
        // Rewriting the file changes what the server answers to the next report.
        work.root.write("answer-2", engine_test::serialized(response));
    }

    // The number selects which logged request kind is decoded: 6 for noc requests, 2 for reports.
    std::vector<svproto::NocRequest> nocs() const { return server.decoded<svproto::NocRequest>(6); }
    std::size_t reports() const { return server.decoded<svproto::ReportRequest>(2).size(); }

    // Members are built in declaration order. work comes before the server that reads its path,
    // the server before the client that needs its port, and the sink before the engine that logs
    // to it.
    engine_test::WorkDirectory work;
    svproto::test::FakeSvdbServer server;
    engine::PoolDatabaseClient client;
    engine_test::RecordingSink sink;
    const EngineConfig config;
    Engine engine;
    sdkbase::MemoryManager manager;
};

// Fixed values that the noc tests read back: two recipients, an IPv4 client, a sender, spam rate
// 2213 and answer id 99.
ScanRequest frozenRequest()
{
    ScanRequest request;
    request.uniqueId = "gw1/1300000000-00003A2F-9C04B1E7";
    request.rcptTos = {net::EmailAddress("bob", "example.org"), net::EmailAddress("carol", "example.net")};
    request.clientAddress = net::SocketAddress(net::IpAddress("192.0.2.7"), 25);
    request.mailFrom = net::EmailAddress("alice", "example.com");
    request.spamRate = 2213;
    request.answerId = 99;
    return request;
}

// Must follow the kit's construction. Its last statement has no semicolon, so the use site
// supplies one.
#define REQUIRE_SERVER(kit)                                                                                          \
    if (!PythonMails::instance().ok())                                                                               \
        GTEST_SKIP() << "the mails of mails.py could not be written";                                                \
    if (!(kit).server.started())                                                                                     \
    GTEST_SKIP() << (kit).server.failure()

} // namespace

TEST(ScanMailPeersTest, NocInsertReasonsAndMembers)
{
    ServerKit kit;
    REQUIRE_SERVER(kit);
    ScanRequest request = frozenRequest();
    // The "" entry becomes the noc's simcodeId. The "2" entry goes into nestedIds with its value
    // as the string "5".
    request.partAnswerIds = {{"", 77}, {"2", 5}};
    kit.engine.nocInsert(request, sdkbase::types::FREEZING_REASON_STRUCTURE_COUNT, "held");
    kit.engine.nocInsert(request, sdkbase::types::FREEZING_REASON_SPAMTRAP, "trap");
    try {
        // 11 is outside the named reasons. The call must throw and send nothing, which leaves
        // three nocs in all.
        kit.engine.nocInsert(request, static_cast<sdkbase::types::FreezingReason>(11), "none");
        ADD_FAILURE() << "reason 11 was accepted";
    } catch (const debug::Exception& failure) {
        EXPECT_NE(std::string::npos, failure.message().find("invalid freezing reason")) << failure.message();
    }
    request.rcptTos.clear();
    request.partAnswerIds.clear();
    // Without recipients or part ids the noc is still sent, with count 0, empty recipient fields
    // and simcodeId 0.
    kit.engine.nocInsert(request, sdkbase::types::FREEZING_REASON_UNKNOWN, "");

    const std::vector<svproto::NocRequest> nocs = kit.nocs();
    ASSERT_EQ(3u, nocs.size());
    const svproto::NocRequest& first = nocs[0];
    EXPECT_TRUE(first.displayFlags == svproto::NocDisplayFlags(svproto::NOC_DISPLAY_FROZEN));
    EXPECT_EQ("gw1/1300000000-00003A2F-9C04B1E7", first.requestId);
    // STRUCTURE_COUNT is sent as 8, and SPAMTRAP, below, as 7.
    EXPECT_EQ(8u, first.freezingReason);
    EXPECT_EQ("held", first.freezingText);
    // Only the first recipient is sent in full, while the count says there were two.
    EXPECT_EQ(2u, first.recipientCount);
    EXPECT_EQ("bob", first.recipientLocalpart);
    EXPECT_EQ("example.org", first.recipientDomain);
    EXPECT_EQ(net::IpAddress("192.0.2.7"), first.clientIp);
    EXPECT_EQ(svproto::MailAddress("alice", "example.com"), first.sender);
    EXPECT_EQ(99u, first.mailId);
    EXPECT_EQ(77u, first.simcodeId);
    EXPECT_EQ((std::map<std::string, std::string>{{"2", "5"}}), first.nestedIds);
    ASSERT_EQ(1u, first.testResults.size());
    // The spam rate travels as a single test result with an empty name and the text spamRate.
    EXPECT_EQ("", first.testResults.front().name);
    EXPECT_EQ("spamRate", first.testResults.front().text);
    EXPECT_EQ(2213u, first.testResults.front().value);
    EXPECT_EQ(7u, nocs[1].freezingReason);
    EXPECT_EQ(0u, nocs[2].recipientCount);
    EXPECT_EQ("", nocs[2].recipientLocalpart);
    EXPECT_EQ("", nocs[2].recipientDomain);
    EXPECT_EQ(0u, nocs[2].simcodeId);
}

// The first nocRemove carries only the withdrawn flag and the id. Statistics for a request without
// results report a clean mail.
TEST(ScanMailPeersTest, NocRemoveAndStatistics)
{
    ServerKit kit;
    REQUIRE_SERVER(kit);
    ScanRequest request = frozenRequest();
    kit.engine.nocRemove(request);
    request.features = Engine::Features(sdkbase::types::SCAN_FEATURE_SPAM);
    // 0x100000010 is 2^32 + 16, and the noc keeps only the low 32 bits, 0x10.
    request.mailSize = 0x100000010ull;
    kit.engine.reportStatistics(request, Engine::Simcodes());

    // A certified outbreak: taught while the database has no verdict on
    // its code, not once it rated the code clean.
    request.features.set(sdkbase::types::SCAN_FEATURE_OUTBREAK);
    ScanResult outbreak;
    outbreak.features = request.features;
    outbreak.mimeId = "3";
    outbreak.type = base::MailType(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_VIRUS_OUTBREAK);
    outbreak.reasonId = 3;
    outbreak.detail = "123";
    outbreak.certified = true;
    request.results = {outbreak};
    Engine::Simcodes simcodes;
    simcodes["3"].id = 123;
    // The same outbreak is reported twice: first while its code has no state, then after the
    // database rated it clean. Only the first report sets the statistics flag and the code id.
    kit.engine.reportStatistics(request, simcodes);
    simcodes["3"].state = svproto::MAILTYPE_CLEAN;
    kit.engine.reportStatistics(request, simcodes);
    // With results present, this withdrawal carries the outbreak's mail type and result text,
    // unlike the first one.
    kit.engine.nocRemove(request);

    const std::vector<svproto::NocRequest> nocs = kit.nocs();
    ASSERT_EQ(5u, nocs.size());
    // Only the flags and the id.
    EXPECT_TRUE(nocs[0].displayFlags == svproto::NocDisplayFlags(svproto::NOC_DISPLAY_WITHDRAWN));
    EXPECT_EQ(frozenRequest().uniqueId, nocs[0].requestId);
    EXPECT_EQ(svproto::MAILTYPE_UNKNOWN, nocs[0].mailType);
    EXPECT_EQ(0u, nocs[0].recipientCount);
    EXPECT_EQ(0u, nocs[0].mailId);
    // Clean without a result; the recipient's local part never goes.
    EXPECT_TRUE(nocs[1].displayFlags.empty());
    EXPECT_EQ(svproto::MAILTYPE_CLEAN, nocs[1].mailType);
    EXPECT_EQ(0u, nocs[1].resultCode);
    EXPECT_EQ(0x10u, nocs[1].mailSize);
    EXPECT_EQ(2u, nocs[1].recipientCount);
    // Statistics send the first recipient's domain but an empty local part.
    EXPECT_EQ("", nocs[1].recipientLocalpart);
    EXPECT_EQ("example.org", nocs[1].recipientDomain);
    EXPECT_EQ(svproto::MAILTYPE_DANGEROUS_VIRUS_OUTBREAK, nocs[2].mailType);
    EXPECT_EQ(3u, nocs[2].resultCode);
    EXPECT_EQ("123", nocs[2].resultText);
    EXPECT_TRUE(nocs[2].statisticsFlag);
    EXPECT_EQ(123u, nocs[2].simcodeId);
    EXPECT_FALSE(nocs[3].statisticsFlag);
    EXPECT_EQ(0u, nocs[3].simcodeId);
    EXPECT_EQ(svproto::MAILTYPE_DANGEROUS_VIRUS_OUTBREAK, nocs[4].mailType);
    EXPECT_EQ("123", nocs[4].resultText);
}

TEST(ScanMailPeersTest, UniqueIds)
{
    // Generating an id needs no database, so this test runs without REQUIRE_SERVER.
    EngineConfig prefixed;
    prefixed.idPrefix = "gw1";
    ServerKit kit(prefixed);
    ServerKit bare;
    const std::string pid = [] {
        char text[16];
        // %08X gives the pid as eight upper-case hex digits, so pid 4660 becomes 00001234.
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned int>(base::Process::self().pid()));
        return std::string(text);
    }();
    // A prefixed id is the prefix and a slash, decimal digits, the pid, then eight hex digits.
    // frozenRequest's id has this shape.
    const base::Regex shape("^gw1/[0-9]+-" + pid + "-[0-9A-F]{8}$");
    const std::string first = kit.engine.generateUniqueId();
    EXPECT_TRUE(shape.match(first)) << first;
    // Two ids from the same engine must differ.
    EXPECT_NE(first, kit.engine.generateUniqueId());
    // Without a prefix, the id starts with the digits and has no slash.
    const base::Regex bareShape("^[0-9]+-" + pid + "-[0-9A-F]{8}$");
    EXPECT_TRUE(bareShape.match(bare.engine.generateUniqueId()));
}

TEST(ScanMailPeersTest, ScanWithoutSpamFeatureOrOverSizeOnlyIdsAndVirusScan)
{
    FakeSavapiDaemon daemon;
    EngineConfig config;
    config.antivir.enabled = true;
    // scanAlways is on and the daemon's address is used, so each row's parts go to the fake
    // antivirus daemon.
    config.antivir.scanAlways = true;
    config.antivir.savapi.address = daemon.address();
    ServerKit kit(config);
    REQUIRE_SERVER(kit);
    if (!daemon.started())
        GTEST_SKIP() << daemon.failure();
    const mime::Email email = mime_test::parsed(PythonMails::instance().mail("virus-ext"));
    struct Row {
        const char* name;
        bool spam;
        std::uint64_t size;
    } rows[] = {{"virus feature only", false, 100}, {"over the size limit", true, 2000001}};
    for (const Row& row : rows) {
        ScanRequest request;
        request.memoryManager = &kit.manager;
        request.features.set(sdkbase::types::SCAN_FEATURE_VIRUS);
        if (row.spam)
            request.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
        request.scanners.set(SCANNER_VIRUS);
        // The second row asks for spam as well, but its size of 2000001 is what this test treats
        // as over the limit.
        request.mailSize = row.size;
        kit.engine.scanEmail(&email, &request, "");
        // The engine fills in an id, although the request gave none.
        EXPECT_FALSE(request.uniqueId.empty()) << row.name;
        ASSERT_EQ(3u, request.results.size()) << row.name;
        for (const ScanResult& result : request.results)
            EXPECT_EQ("dangerous.virus", result.type.toString(base::STYLE_LOWERCASE)) << row.name;
    }
    // Neither row sends a report to the database. Each sends one noc, and the second carries the
    // virus type and its full size.
    EXPECT_EQ(0u, kit.reports());
    const std::vector<svproto::NocRequest> nocs = kit.nocs();
    ASSERT_EQ(2u, nocs.size());
    EXPECT_EQ(svproto::MAILTYPE_DANGEROUS_VIRUS, nocs[1].mailType);
    EXPECT_EQ(2000001u, nocs[1].mailSize);
}

TEST(ScanMailPeersTest, ScanOfAMailEndToEnd)
{
    EngineConfig config;
    config.enableGtube = true;
    config.dangerousExtensions = {".exe"};
    ServerKit kit(config);
    REQUIRE_SERVER(kit);
    const mime::Email gtube = mime_test::parsed(PythonMails::instance().mail("gtube"));
    ScanRequest request;
    request.memoryManager = &kit.manager;
    request.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
    request.rcptTos = {net::EmailAddress("bob", "example.org")};
    svproto::ReportResponse answer;
    answer.mailId = 4711;
    // The report answer's mailId of 4711 becomes the request's answerId.
    kit.answer(answer);
    kit.engine.scanEmail(&gtube, &request, "");
    ASSERT_FALSE(request.results.empty());
    // The GTUBE finding is the last result, with reason 18 and the spam type.
    EXPECT_EQ("GTUBE", request.results.back().detail);
    EXPECT_EQ(18, request.results.back().reasonId);
    EXPECT_EQ("spam", request.results.back().type.toString(base::STYLE_LOWERCASE));
    EXPECT_EQ(4711u, request.answerId);
    ASSERT_EQ(1u, kit.reports());
    const std::vector<svproto::ReportRequest> reports = kit.server.decoded<svproto::ReportRequest>(2);
    EXPECT_EQ(request.uniqueId, reports[0].requestId);
    const std::vector<svproto::NocRequest> nocs = kit.nocs();
    ASSERT_EQ(1u, nocs.size());
    EXPECT_EQ(request.uniqueId, nocs[0].requestId);
    EXPECT_EQ(svproto::MAILTYPE_SPAM, nocs[0].mailType);
    EXPECT_EQ("GTUBE", nocs[0].resultText);

    // A caller's id is kept as it is and gets no statistics.
    ScanRequest again;
    again.memoryManager = &kit.manager;
    again.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
    // A caller-supplied id is kept as given, lower case included. The report is still sent, but no
    // noc follows.
    kit.engine.scanEmail(&gtube, &again, "gw1/lower-case-id");
    EXPECT_EQ("gw1/lower-case-id", again.uniqueId);
    EXPECT_EQ(2u, kit.reports());
    EXPECT_EQ(1u, kit.nocs().size());

    // Without the database the scan fails with its id set.
    kit.server.stop();
    ScanRequest failed;
    failed.memoryManager = &kit.manager;
    failed.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
    // With the server stopped the scan throws, yet the id it generated is already stored in the
    // request.
    EXPECT_THROW(kit.engine.scanEmail(&gtube, &failed, ""), debug::Exception);
    EXPECT_FALSE(failed.uniqueId.empty());
}

// The default config leaves GTUBE off, so even the GTUBE mail yields no GTUBE result.
TEST(ScanMailPeersTest, GtubeOnlyWhenEnabled)
{
    ServerKit kit;
    REQUIRE_SERVER(kit);
    const mime::Email gtube = mime_test::parsed(PythonMails::instance().mail("gtube"));
    ScanRequest request;
    request.memoryManager = &kit.manager;
    request.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
    kit.engine.scanEmail(&gtube, &request, "id");
    for (const ScanResult& result : request.results)
        EXPECT_NE("GTUBE", result.detail);
}
