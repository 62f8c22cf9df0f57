// Scan results: their order, the best one, the final filter, and the
// database's answers, sent by the fake server, turned into results, codes
// and part ids, with the sender rules that came with them.
#include "EngineScanSupport.h"

#include "libsender/RuleFactory.h"
#include "libsvproto/ReportResponse.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::engine;
using base::mailtypes::MajorType;
using base::mailtypes::MinorType;
using engine_test::DrivenMail;
using engine_test::EngineKit;
using engine_test::PythonMails;
using engine_test::ReportPeer;

namespace {

// The feature set the helper results carry; describe prints it as f0.
const Engine::Features SPAM(sdkbase::types::SCAN_FEATURE_SPAM);

// Builds a spam-feature result of the given type. It covers the whole mail unless a part id is
// given, and uses reason REASON_SIMCODE, which describe prints as 3.
ScanResult result(MajorType major, MinorType minor, const std::string& mimeId = std::string(),
                  std::int32_t reason = REASON_SIMCODE)
{
    ScanResult made;
    made.features = SPAM;
    made.type = base::MailType(major, minor);
    made.mimeId = mimeId;
    made.reasonId = reason;
    return made;
}

std::string describe(const ScanResult& found)
{
    // An empty detail leaves two spaces before the feature list, as in "detail  f0" below.
    std::string text = found.type.toString(base::STYLE_LOWERCASE) + " reason " + std::to_string(found.reasonId) +
                       " counter " + std::to_string(found.counter) + " detail " + found.detail;
    if (!found.mimeId.empty())
        text += " part " + found.mimeId;
    if (found.certified)
        text += " certified";
    // Features print as their numeric values, each with an f prefix, in the set's iteration order.
    for (sdkbase::types::ScanFeature feature : found.features)
        text += " f" + std::to_string(feature);
    return text;
}

std::vector<std::string> describeAll(const Engine::Results& results)
{
    std::vector<std::string> texts;
    for (const ScanResult& found : results)
        texts.push_back(describe(found));
    return texts;
}

svproto::ReportResponseData nestedRecord(const std::string& id)
{
    svproto::ReportResponseData record;
    record.nestedRequestId = id;
    return record;
}

// One answer through the fake server into results over the mail with a
// text part and two attachments (parts 1 to 3, part 1 shown).
class AnswerTest : public ::testing::Test {
protected:
    // Skips when the generated mails or the fake server are missing. The mail is built only after
    // both checks pass.
    void SetUp() override
    {
        if (!PythonMails::instance().ok())
            GTEST_SKIP() << "the mails of mails.py could not be written";
        if (!peer.server.started())
            GTEST_SKIP() << peer.server.failure();
        mail.reset(new DrivenMail(kit, PythonMails::instance().mail("two-attachments")));
    }

    // Clears the three outputs first, so each call sees only this answer. The answer goes through
    // the fake server, and what comes back is turned into results.
    std::vector<std::string> resultsOf(const svproto::ReportResponse& answer)
    {
        results.clear();
        simcodes.clear();
        partAnswerIds.clear();
        const svproto::ReportResponse received = peer.answer(answer);
        kit.engine.constructScanResults(results, simcodes, partAnswerIds, mail->tree, mail->displayNode, received,
                                        kit.variables);
        return describeAll(results);
    }
    // Reads ATTACH_1_SIMCODE_STATE from the mail's variables as the last call left it.
    int simcodeState() const { return mail->intVariable(sdkbase::ATTACH_1_SIMCODE_STATE); }

    // Members are destroyed in reverse order, so mail, which was built with kit, goes before kit
    // does.
    ReportPeer peer;
    EngineKit kit;
    base::UniquePtr<DrivenMail> mail;
    Engine::Results results;
    Engine::Simcodes simcodes;
    std::map<std::string, std::uint64_t> partAnswerIds;
};

} // namespace

// Each row names a pair whose first member ranks lower. Together they give bulk < attachment <
// iframe < outbreak < virus < spam, with a mail-level clean verdict above all of them.
TEST(ScanResultsTest, Ordering)
{
    const ScanResult spam = result(MajorType::MAJOR_SPAM, MinorType::MINOR_NORMAL);
    const ScanResult virus = result(MajorType::MAJOR_DANGEROUS, MinorType::MINOR_VIRUS);
    const ScanResult outbreak = result(MajorType::MAJOR_DANGEROUS, MinorType::MINOR_VIRUS_OUTBREAK);
    const ScanResult iframe = result(MajorType::MAJOR_DANGEROUS, MinorType::MINOR_IFRAME);
    const ScanResult attachment = result(MajorType::MAJOR_DANGEROUS, MinorType::MINOR_ATTACHMENT);
    const ScanResult bulk = result(MajorType::MAJOR_BULK, MinorType::MINOR_NORMAL);
    const ScanResult suspectUrl = result(MajorType::MAJOR_SUSPECT, MinorType::MINOR_URL, "2");
    // A clean result for a part ranks as an unknown type would, below a suspect link. A clean
    // result for the whole mail ranks above it.
    const ScanResult cleanPart = result(MajorType::MAJOR_CLEAN, MinorType::MINOR_NORMAL, "2");
    const ScanResult cleanMail = result(MajorType::MAJOR_CLEAN, MinorType::MINOR_NORMAL);
    const ScanResult cleanVerdict = result(MajorType::MAJOR_CLEAN, MinorType::MINOR_NORMAL, "", REASON_RECORD);
    const ScanResult partVerdict = result(MajorType::MAJOR_CLEAN, MinorType::MINOR_NORMAL, "2", REASON_RECORD);
    const struct {
        const char* name;
        const ScanResult& lower;
        const ScanResult& higher;
    } rows[] = {
        {"dangerous < spam", virus, spam},
        {"bulk < dangerous", bulk, attachment},
        {"attachment < iframe", attachment, iframe},
        {"iframe < outbreak", iframe, outbreak},
        {"outbreak < virus", outbreak, virus},
        {"clean part counts as unknown", cleanPart, suspectUrl},
        {"clean mail beats suspect", suspectUrl, cleanMail},
        {"mail verdict beats everything", virus, cleanVerdict},
        {"a part's verdict is no mail verdict", partVerdict, suspectUrl},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(row.lower < row.higher) << row.name;
        // Both directions are checked, so the order must be asymmetric for every row.
        EXPECT_FALSE(row.higher < row.lower) << row.name;
    }
    // A result never ranks below itself.
    EXPECT_FALSE(spam < spam);
}

TEST(ScanResultsTest, BestAndFilter)
{
    Engine::Results results;
    // With no results there is no best one. No filter matches either, even with every feature,
    // major and minor allowed.
    EXPECT_EQ(nullptr, Engine::bestResult(results));
    const base::BitFlags<MajorType, 32> allMajors = ~base::BitFlags<MajorType, 32>();
    const base::BitFlags<MinorType, 32> allMinors = ~base::BitFlags<MinorType, 32>();
    EXPECT_FALSE(Engine::hasResultWithFeatures(results, ~Engine::Features(), allMajors, allMinors));

    ScanResult outbreak = result(MajorType::MAJOR_DANGEROUS, MinorType::MINOR_VIRUS_OUTBREAK);
    outbreak.features.set(sdkbase::types::SCAN_FEATURE_OUTBREAK);
    results.push_back(result(MajorType::MAJOR_SUSPECT, MinorType::MINOR_URL));
    results.push_back(result(MajorType::MAJOR_SPAM, MinorType::MINOR_NORMAL));
    results.back().detail = "first";
    results.push_back(result(MajorType::MAJOR_SPAM, MinorType::MINOR_NORMAL));
    results.push_back(outbreak);
    ScanResult virus = result(MajorType::MAJOR_DANGEROUS, MinorType::MINOR_VIRUS);
    virus.features = Engine::Features(sdkbase::types::SCAN_FEATURE_VIRUS);
    results.push_back(virus);

    // Of two equal spam results the first stays best.
    ASSERT_NE(nullptr, Engine::bestResultWithFeatures(results, SPAM));
    // The two spam results are equal, so the one pushed first, with detail "first", wins. Spam
    // also outranks the outbreak when outbreak is wanted too.
    EXPECT_EQ("first", Engine::bestResultWithFeatures(results, SPAM)->detail);
    Engine::Features spamOutbreak = SPAM;
    spamOutbreak.set(sdkbase::types::SCAN_FEATURE_OUTBREAK);
    EXPECT_EQ("first", Engine::bestResultWithFeatures(results, spamOutbreak)->detail);
    // The returned pointer points into the vector, at index 4, the virus result, which is the only
    // one with the virus feature.
    EXPECT_EQ(&results[4], Engine::bestResultWithFeatures(results, Engine::Features(sdkbase::types::SCAN_FEATURE_VIRUS)));

    base::BitFlags<MajorType, 32> dangerous(MajorType::MAJOR_DANGEROUS);
    // The outbreak result is not a candidate under {spam} alone.
    EXPECT_FALSE(Engine::hasResultWithFeatures(results, SPAM, dangerous, allMinors));
    // With outbreak wanted as well, the outbreak result is found under its own minor type but not
    // under MINOR_VIRUS.
    EXPECT_TRUE(Engine::hasResultWithFeatures(results, spamOutbreak, dangerous,
                                              base::BitFlags<MinorType, 32>(MinorType::MINOR_VIRUS_OUTBREAK)));
    EXPECT_FALSE(Engine::hasResultWithFeatures(results, spamOutbreak, dangerous,
                                               base::BitFlags<MinorType, 32>(MinorType::MINOR_VIRUS)));

    // The final filter keeps the spam-only results in their order.
    EngineKit kit;
    // Under {spam} the outbreak and virus results are dropped, and the three kept stay in their
    // original order.
    kit.engine.fixAndFilterScanResults(SPAM, results);
    EXPECT_EQ((std::vector<std::string>{"suspect.url reason 3 counter 0 detail  f0",
                                        "spam reason 3 counter 0 detail first f0", "spam reason 3 counter 0 detail  f0"}),
              describeAll(results));
}

// A nested record answered NO_SUCH_ID adds no result, code or state, even though it holds a code
// and a spam state. Only the mail's own entry is seeded, with 0.
TEST_F(AnswerTest, NotOkRecordsAddNothing)
{
    svproto::ReportResponse answer;
    svproto::ReportResponseData nested = nestedRecord("2");
    nested.result = svproto::REPORT_RESULT_NO_SUCH_ID;
    nested.simcodeId = 8;
    nested.simcodeState = svproto::CounterState(9, svproto::MAILTYPE_SPAM);
    answer.nestedData.push_back(nested);
    EXPECT_TRUE(resultsOf(answer).empty());
    EXPECT_EQ((std::map<std::string, std::uint64_t>{{"", 0}}), partAnswerIds);
    EXPECT_TRUE(simcodes.empty());
    EXPECT_EQ(0, simcodeState());

    // The client refuses a mail record that is not ok; as an answer it adds
    // nothing either.
    answer.result = svproto::REPORT_RESULT_PROTOCOL_ERROR;
    answer.simcodeId = 7;
    answer.simcodeState = svproto::CounterState(9, svproto::MAILTYPE_SPAM);
    partAnswerIds.clear();
    // The answer is handed to constructScanResults directly, since the client refuses a mail
    // record that is not ok. Then not even the mail's entry is seeded.
    kit.engine.constructScanResults(results, simcodes, partAnswerIds, mail->tree, mail->displayNode, answer,
                                    kit.variables);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(partAnswerIds.empty());
    EXPECT_TRUE(simcodes.empty());
}

// Part 1 is the shown part, so its clean code is copied to the "" entry with id, count, state and
// first-seen time. No result is made, and the state variable reads 1.
TEST_F(AnswerTest, NestedCleanCode)
{
    svproto::ReportResponse answer;
    svproto::ReportResponseData nested = nestedRecord("1");
    nested.simcodeId = 77;
    nested.simcodeState = svproto::CounterState(5, svproto::MAILTYPE_CLEAN);
    nested.simcodeTime = base::Timestamp(1700000000.0);
    answer.nestedData.push_back(nested);
    EXPECT_TRUE(resultsOf(answer).empty());
    EXPECT_EQ(1, simcodeState());
    // The shown part's code stands for the mail.
    ASSERT_EQ(1u, simcodes.count(""));
    EXPECT_EQ(77u, simcodes[""].id);
    EXPECT_EQ(5u, simcodes[""].count);
    EXPECT_EQ(1, simcodes[""].state);
    EXPECT_EQ(1700000000.0, simcodes[""].firstSeen.seconds());
    // Part 1's answer id is its code id, 77, next to the mail's 0.
    EXPECT_EQ((std::map<std::string, std::uint64_t>{{"", 0}, {"1", 77}}), partAnswerIds);
}

// Blocked links give a suspect.url result with the link count and id. They also let the sender
// rule add a certified spam result with reason 9 and the rule id as detail.
TEST_F(AnswerTest, BlockedLinksLetTheSenderRulesSpeak)
{
    svproto::ReportResponse answer;
    answer.urlType = svproto::MAILTYPE_BLOCKED;
    answer.urlCount = 7;
    answer.urlId = 99;
    answer.senderRuleId = 42;
    answer.senderRuleFlag = true;
    svproto::SenderRule rule;
    rule.mailType = svproto::MAILTYPE_SPAM;
    svproto::SenderCondition condition;
    condition.type = svproto::SENDER_CONDITION_FIELD_MATCHES;
    condition.parameter = "From:alice@example\\.com";
    rule.conditions.push_back(condition);
    answer.senderRules.push_back(rule);
    EXPECT_EQ((std::vector<std::string>{"suspect.url reason 10 counter 7 detail 99 f0",
                                        "spam reason 9 counter 0 detail 42 certified f0"}),
              resultsOf(answer));

    // A verdict silences them.
    answer.urlType = svproto::MAILTYPE_SUSPECT;
    // With a suspect link type the sender rule gives no result, while the link result stays the
    // same.
    EXPECT_EQ((std::vector<std::string>{"suspect.url reason 10 counter 7 detail 99 f0"}), resultsOf(answer));
}

TEST_F(AnswerTest, CountsAndVerdicts)
{
    // A count of 4 with no state gives a mail-count result, and 3 gives none. A virus state gives
    // the virus name as detail and feature f1, an outbreak gives the code id with features f0 and
    // f2, and a bulk refinement gives its subtype.
    const struct {
        const char* name;
        std::uint32_t count;
        std::uint32_t state;
        std::vector<std::string> expected;
    } rows[] = {
        {"count at the limit", 4, 0, {"suspect.mail-count reason 1 counter 4 detail 5 f0"}},
        {"count below it", 3, 0, {}},
        {"virus", 3, svproto::MAILTYPE_DANGEROUS_VIRUS, {"dangerous.virus reason 7 counter 0 detail Eicar-Test f1"}},
        {"outbreak", 3, svproto::MAILTYPE_DANGEROUS_VIRUS_OUTBREAK,
         {"dangerous.virus-outbreak reason 3 counter 3 detail 5 f0 f2"}},
        {"bulk refinement", 2, svproto::MAILTYPE_BULK_PORN, {"bulk.porn reason 3 counter 2 detail 5 f0"}},
    };
    for (const auto& row : rows) {
        svproto::ReportResponse answer;
        answer.simcodeId = 5;
        answer.simcodeState = svproto::CounterState(row.count, row.state);
        answer.virusName = "Eicar-Test";
        EXPECT_EQ(row.expected, resultsOf(answer)) << row.name;
        // A virus verdict is kept under {virus} only.
        Engine::Features wanted = SPAM;
        wanted.set(sdkbase::types::SCAN_FEATURE_OUTBREAK);
        // The virus row's only result carries f1 alone, so this filter empties it. Every other row
        // keeps all its results.
        kit.engine.fixAndFilterScanResults(wanted, results);
        EXPECT_EQ(row.state == svproto::MAILTYPE_DANGEROUS_VIRUS ? 0u : row.expected.size(), results.size());
    }
}

// Each finding of the mail record gives its own result: the mail counter, the link count, the
// additional bulk type and the sender. The nested link finding is tied to part 3.
TEST_F(AnswerTest, RecordStructureAndLinkFindings)
{
    svproto::ReportResponse answer;
    answer.mailId = 12;
    answer.mailState = svproto::CounterState(30, svproto::MAILTYPE_SPAM);
    answer.urlId = 13;
    answer.urlCount = 40;
    answer.additionalType = svproto::MAILTYPE_BULK;
    answer.senderId = 14;
    svproto::ReportResponseData nested = nestedRecord("3");
    nested.urlType = svproto::MAILTYPE_BULK_ADVERTISING;
    nested.refinedBulkUrlCount = 6;
    nested.bulkUrlCount = 99;
    nested.urlId = 15;
    answer.nestedData.push_back(nested);
    // For part 3 the counter is refinedBulkUrlCount, 6, not bulkUrlCount, 99.
    EXPECT_EQ((std::vector<std::string>{"spam reason 20 counter 30 detail 12 f0",
                                        "suspect.url-count reason 2 counter 40 detail 13 f0",
                                        "bulk reason 13 counter 0 detail 0 f0", "suspect.sender reason 21 counter 0 detail 14 f0",
                                        "bulk.advertising reason 10 counter 6 detail 15 part 3 f0"}),
              resultsOf(answer));
    // The state variable is set to the value of MAJOR_BULK.
    EXPECT_EQ(static_cast<int>(MajorType::MAJOR_BULK), simcodeState());
}

// Structure findings in nested records make no result and are each logged once: a verdict in part
// 2 and a counter in part 3. Part 3's spam code still gives a result.
TEST_F(AnswerTest, NestedStructureFindingIsIgnored)
{
    svproto::ReportResponse answer;
    svproto::ReportResponseData nested = nestedRecord("2");
    nested.mailId = 21;
    nested.mailState = svproto::CounterState(3, svproto::MAILTYPE_SPAM);
    answer.nestedData.push_back(nested);
    nested = nestedRecord("3");
    nested.mailId = 22;
    nested.mailState = svproto::CounterState(50, 0);
    nested.simcodeId = 23;
    nested.simcodeState = svproto::CounterState(2, svproto::MAILTYPE_SPAM);
    answer.nestedData.push_back(nested);
    EXPECT_EQ((std::vector<std::string>{"spam reason 3 counter 2 detail 23 part 3 f0"}), resultsOf(answer));
    const std::vector<std::string> lines = kit.sink.lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("Structure finding of a nested answer ignored: structure verdict in part 2"));
    EXPECT_NE(std::string::npos, lines[1].find("structure counter in part 3"));
}

// The link result is added before the unknown additional type makes the call throw, and it stays
// in results.
TEST_F(AnswerTest, UnknownMailTypeEndsTheAnswer)
{
    svproto::ReportResponse answer;
    answer.urlType = svproto::MAILTYPE_SUSPECT;
    answer.urlId = 1;
    answer.additionalType = svproto::MAILTYPE_ERROR;
    EXPECT_THROW(resultsOf(answer), debug::Exception);
    EXPECT_EQ(1u, results.size());
}
