// The engine's own checks, run by whole scans of mails written by Python's
// email package over the in-memory database (which answers nothing), and
// the outbreak check called with a clock of the test's choosing.
#include "EngineScanSupport.h"

#include "libqrl/RuleFactory.h"
#include "libqrl/RuleSet.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::engine;
using engine_test::DrivenMail;
using engine_test::EngineKit;
using engine_test::PythonMails;

namespace {

// Each test calls this first, so it is reported as skipped rather than failed when PythonMails
// says its mails could not be written, before any kit is built.
#define REQUIRE_CHECK_MAILS()                                                                                        \
    if (!PythonMails::instance().ok())                                                                               \
    GTEST_SKIP() << "the mails of mails.py could not be written"

// Owns every EngineKit a test builds. After the test it checks that no kit's working directory
// still holds a file whose name begins with "entity-".
class LocalChecksTest : public ::testing::Test {
protected:
    // No scan leaves a dumped part behind, passed or failed.
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the kits that m_kits points
        // at are still alive here.
        for (const EngineKit* kit : m_kits)
            EXPECT_EQ(std::vector<std::string>(), engine_test::filesNamed(kit->work.path(), "entity-"));
    }

    // Tests that compare configurations call this once per configuration. Each call gives a
    // separate engine with its own working directory.
    EngineKit& kit(const EngineConfig& config = EngineConfig())
    {
        // Each kit lives on the heap and m_owned holds it. The returned reference stays valid when
        // the vector grows as more kits are made.
        m_owned.emplace_back(new EngineKit(config));
        // Recorded so that TearDown checks this kit's directory.
        m_kits.push_back(m_owned.back().get());
        return *m_owned.back();
    }

    // The results of a scan for the features, as checkText gives them.
    std::vector<std::string> scan(EngineKit& kit, const std::string& mail,
                                  const net::EmailAddress& sender = net::EmailAddress("alice", "example.com"),
                                  Engine::Features features = Engine::Features(sdkbase::types::SCAN_FEATURE_SPAM))
    {
        // The mail is fetched from PythonMails by name and parsed before the scan. An unknown name
        // is resolved by PythonMails, not here.
        const mime::Email email = mime_test::parsed(PythonMails::instance().mail(mail));
        ScanRequest request;
        request.memoryManager = &kit.manager;
        request.mailFrom = sender;
        request.features = features;
        kit.engine.scanEmail(&email, &request, "fixed-id");
        std::vector<std::string> texts;
        // Texts keep the order in which the engine appended its results, so the expected vectors
        // in the tests also check order.
        for (const ScanResult& result : request.results)
            texts.push_back(engine_test::resultText(result));
        return texts;
    }

    std::vector<base::UniquePtr<EngineKit>> m_owned;
    std::vector<const EngineKit*> m_kits;
};

// The exact text of a bounce result. The Bounces test counts occurrences of it in a scan's
// results.
const std::string BOUNCE = "clean.bounce 18  BOUNCE";

} // namespace

// Each row pairs a mail and an envelope sender with whether exactly one bounce result is expected.
// For example, bounce-header counts only with an empty sender, and bounce-report counts even from
// an ordinary sender.
TEST_F(LocalChecksTest, Bounces)
{
    REQUIRE_CHECK_MAILS();
    struct Row {
        std::string mail;
        net::EmailAddress sender;
        bool bounce;
    } rows[] = {
        {"bounce-header", net::EmailAddress(), true},
        {"bounce-header", net::EmailAddress("alice", "example.com"), false},
        {"bounce-dsn-subject", net::EmailAddress("MAILER-DAEMON", "mx.example.org"), true},
        {"bounce-dsn-subject", net::EmailAddress("Postmaster-1", "mx.example.org"), true},
        {"bounce-dsn-subject", net::EmailAddress("alice", "example.com"), false},
        {"bounce-undelivered", net::EmailAddress("mailer-daemon", "mx.example.org"), false},
        {"bounce-report", net::EmailAddress("alice", "example.com"), true},
        {"plain", net::EmailAddress(), false},
    };
    // One kit serves every row, so all the scans run through the same engine.
    EngineKit& engine = kit();
    for (const Row& row : rows) {
        const std::vector<std::string> results = scan(engine, row.mail, row.sender);
        // The count must be exactly 1, so a row that expects a bounce also fails if the bounce
        // result appears twice.
        EXPECT_EQ(row.bounce, std::count(results.begin(), results.end(), BOUNCE) == 1)
            << row.mail << " from " << row.sender.toString();
    }
}

// Each row gives the complete result list. size-12 expects the almost-empty result and size-13
// expects nothing, while mixed-empty expects no result at all.
TEST_F(LocalChecksTest, CleanSubCategories)
{
    REQUIRE_CHECK_MAILS();
    const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
        {"empty", {"clean.empty 14  "}},
        {"empty-body", {"clean.empty-body 14  "}},
        {"mixed-empty", {}},
        {"size-12", {"clean.almost-empty 14  "}},
        {"size-13", {}},
    };
    EngineKit& engine = kit();
    for (const auto& row : rows)
        EXPECT_EQ(row.second, scan(engine, row.first)) << row.first;
}

TEST_F(LocalChecksTest, DangerousAttachmentsByNameAndZipMember)
{
    REQUIRE_CHECK_MAILS();
    EngineConfig lower;
    lower.dangerousExtensions = {".exe"};
    EngineConfig upper;
    upper.dangerousExtensions = {".EXE"};
    // The two kits differ only in the case of their extension entry. Every row must give identical
    // results under both.
    EngineKit& lowerKit = kit(lower);
    EngineKit& upperKit = kit(upper);
    // zip-two also expects a single result, not one per matching member.
    const std::vector<std::string> one = {"dangerous.attachment 7 2 "};
    const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
        {"setup-exe", one},  {"zip-lower", one}, {"zip-upper", one}, {"zip-two", one},
        {"zip-none", {}},    {"not-zip", {}},    {"plain", {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.second, scan(lowerKit, row.first)) << row.first;
        // An upper-case entry matches members as it matches names.
        EXPECT_EQ(row.second, scan(upperKit, row.first)) << row.first << " (upper-case entry)";
    }
    // Without its central directory the archive is listed by its local
    // headers.
    EXPECT_EQ(one, scan(lowerKit, "zip-cut"));
}

TEST_F(LocalChecksTest, DangerousIframeConcernsTheWholeMail)
{
    REQUIRE_CHECK_MAILS();
    EngineKit& engine = kit();
    // The local almost-empty result comes before the iframe result.
    EXPECT_EQ(std::vector<std::string>({"clean.almost-empty 14  ", "dangerous.iframe 7  "}), scan(engine, "iframe"));
    EXPECT_EQ(std::vector<std::string>(), scan(engine, "alternative"));
}

TEST_F(LocalChecksTest, QrlRulesRunOnlyWithoutSpamResult)
{
    REQUIRE_CHECK_MAILS();
    EngineKit& engine = kit();
    // The set is installed directly into the engine's dynamic data, so no update answer is needed
    // for rule 42 to run.
    const base::SharedPtr<qrl::RuleSet> rules = base::make_shared<qrl::RuleSet>(1);
    // body-link-count > -1: every mail.
    rules->add(qrl::RuleFactory::create(qrl_test::linkCountRule(42, -1)));
    engine.engine.dynamicData().replaceRules(rules);
    // The rule's spam result precedes the local almost-empty result.
    EXPECT_EQ(std::vector<std::string>({"spam 17  42", "clean.almost-empty 14  "}), scan(engine, "size-12"));

    // After the database's spam verdict the rules stay out, the local
    // checks do not.
    svproto::ReportResponse answer;
    // The in-memory client now answers the report with a spam state for simcode 5. The second scan
    // therefore expects that database verdict instead of rule 42.
    answer.simcodeId = 5;
    answer.simcodeState = svproto::CounterState(9, svproto::MAILTYPE_SPAM);
    engine.client.setReportAnswer(answer);
    EXPECT_EQ(std::vector<std::string>({"spam 3  5", "clean.almost-empty 14  "}), scan(engine, "size-12"));
}

TEST_F(LocalChecksTest, OutbreakAgeAndCountAndSample)
{
    REQUIRE_CHECK_MAILS();
    EngineKit& engine = kit();
    // A fixed clock makes firstSeen exactly now minus the row's age. The rows show an outbreak at
    // age 3600 with count 10, but not at 3601 or with count 9.
    const base::Timestamp now(2000000000.0);
    struct Row {
        std::string mail;
        double age;
        std::uint64_t count;
        bool outbreak;
        std::string sample;
    } rows[] = {
        {"invoice", 3600, 10, true, "123-3-invoice.zip"},
        {"invoice", 3601, 10, false, ""},
        {"invoice", 3600, 9, false, ""},
        {"invoice-nameless", 0, 10, true, ""},
    };
    for (const Row& row : rows) {
        DrivenMail mail(engine, PythonMails::instance().mail(row.mail));
        Engine::Results results(1);
        // A dangerous-attachment result on MIME part "3" is what the check starts from, and the
        // simcode below uses the same key.
        results[0].type = base::MailType(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_ATTACHMENT);
        results[0].reasonId = 7;
        results[0].mimeId = "3";
        Engine::Simcodes simcodes;
        simcodes["3"].id = 123;
        simcodes["3"].count = row.count;
        simcodes["3"].firstSeen = base::Timestamp(now.seconds() - row.age);
        engine.engine.checkForDangerousOutbreak(mail.tree, simcodes, engine.variables, now, results);
        // An outbreak appends one result after the existing one. Otherwise the list is left at one
        // result.
        ASSERT_EQ(row.outbreak ? 2u : 1u, results.size()) << row.mail << " " << row.age << " " << row.count;
        if (row.outbreak) {
            // The result text ends with the simcode id 123 given above.
            EXPECT_EQ("dangerous.virus-outbreak 3 3 123", engine_test::resultText(results[1]));
            EXPECT_TRUE(results[1].certified);
            EXPECT_EQ(row.count, results[1].counter);
            EXPECT_TRUE(results[1].features.isSet(sdkbase::types::SCAN_FEATURE_OUTBREAK));
        }
        const std::vector<std::string> expected =
            row.sample.empty() ? std::vector<std::string>() : std::vector<std::string>{row.sample};
        // The sample's name joins the simcode id, the MIME id and the attachment's file name. The
        // nameless mail gets the outbreak result but no sample.
        EXPECT_EQ(expected, engine_test::filesNamed(engine.work.outbreaks(), "")) << row.mail;
        if (!row.sample.empty()) {
            // Removing the sample keeps the outbreaks directory empty, so the next row's listing
            // sees only its own file.
            EXPECT_EQ(0600u, engine_test::fileMode(engine.work.root.path("outbreaks/" + row.sample)));
            ::unlink(engine.work.root.path("outbreaks/" + row.sample).c_str());
        }
    }
}

TEST_F(LocalChecksTest, OutbreakNeedsDangerousAttachmentBest)
{
    REQUIRE_CHECK_MAILS();
    EngineKit& engine = kit();
    DrivenMail mail(engine, PythonMails::instance().mail("invoice"));
    Engine::Simcodes simcodes;
    simcodes["3"].count = 50;
    // An entry keyed by the empty MIME id serves the case below, where the result names no part.
    simcodes[""].count = 50;
    const base::Timestamp now(1000.0);
    // A virus result on the same part as the attachment result, with counts of 50, adds no
    // outbreak result.
    Engine::Results virus(2);
    virus[0].type = base::MailType(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_ATTACHMENT);
    virus[0].mimeId = "3";
    virus[1].type = base::MailType(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_VIRUS);
    virus[1].mimeId = "3";
    engine.engine.checkForDangerousOutbreak(mail.tree, simcodes, engine.variables, now, virus);
    EXPECT_EQ(2u, virus.size());

    // A verdict on the mail's own record names no part: no sample, and the
    // scan goes on.
    Engine::Results whole(1);
    whole[0].type = base::MailType(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_ATTACHMENT);
    engine.engine.checkForDangerousOutbreak(mail.tree, simcodes, engine.variables, now, whole);
    EXPECT_EQ(2u, whole.size());
    // Neither case may leave a sample behind.
    EXPECT_TRUE(engine_test::filesNamed(engine.work.outbreaks(), "").empty());
}

TEST_F(LocalChecksTest, SampleWithoutItsDirectoryLeavesNoFile)
{
    REQUIRE_CHECK_MAILS();
    EngineKit& engine = kit();
    // rmdir succeeds only on an existing, empty directory, so this also shows that no sample was
    // there before.
    ASSERT_EQ(0, ::rmdir(engine.work.outbreaks().c_str()));
    DrivenMail mail(engine, PythonMails::instance().mail("invoice"));
    // With its directory gone the sample cannot be placed. No "outbreaks" entry may be recreated
    // under the root, and TearDown checks for a leftover dumped part.
    engine.engine.dumpOutbreakSample(mail.tree, "3", "123");
    // The dumped part goes when it cannot be moved; TearDown looks.
    EXPECT_EQ(std::vector<std::string>(), engine_test::filesNamed(engine.work.root.path(), "outbreaks"));
}
