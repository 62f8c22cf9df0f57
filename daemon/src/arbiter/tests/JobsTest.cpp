// The jobs that send nothing (delete, reject, freeze) and the composite
// job, against a scripted scan adapter and freezing store: report entries,
// statuses, what reaches the store and the classification service, and the
// log line of a refused freeze.
#include "ArbiterFakes.h"
#include "arbiter/ArbiterStatus.h"
#include "arbiter/CompositeJob.h"
#include "arbiter/DeleteJob.h"
#include "arbiter/FreezeJob.h"
#include "arbiter/RejectJob.h"
#include "common/tests/RecordingSink.h"
#include "libio/MemoryDevice.h"
#include "liblog/Log.h"
#include "liblog/LogConfig.h"
#include "libmime/ParserFlags.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {
namespace {

using test::FakeFridgeProxy;
using test::FakeSdkProxy;

net::EmailAddress addr(const std::string& text)
{
    return net::EmailAddress(text);
}

// The text is parsed with all parser flags; its subject "frozen" is what the freezing store is
// expected to receive.
base::SharedPtr<mime::Email> jobsMail()
{
    static const std::string text = "From: s@example.org\r\nSubject: frozen\r\n\r\nBody\r\n";
    io::MemoryDevice device(text);
    base::SharedPtr<mime::Email> mail = base::make_shared<mime::Email>();
    mail->parse(device, mime::allParserFlags(), 1);
    return mail;
}

// A log with the default settings over a sink that keeps each line, so tests can check the exact
// lines written or that there were none.
struct JobsLog {
    JobsLog()
    {
        log::LogConfig config;
        log = log::Log(sink, config.messages, config.sections);
    }
    common::test::RecordingSink sink;
    log::Log log;
};

// A report entry written by an earlier job, to see what a job keeps.
JobReportEntry answered(std::uint32_t code, const std::string& text)
{
    JobReportEntry entry;
    entry.command = "RCPT TO";
    entry.responseType = SmtpResponseType::REJECT;
    entry.responseCode = code;
    entry.responseText = text;
    return entry;
}

TEST(JobsTest, DeleteAndRejectMarkRecipientsAndKeepTheirReplies)
{
    JobsLog out;
    JobReport report;
    report[addr("b@x.example")] = answered(550, "no such user");
    DeleteJob remove;
    remove.addRecipient(addr("a@x.example"));
    remove.addRecipient(addr("A@x.example")); // the same recipient in other case
    remove.addRecipient(addr("b@x.example"));
    EXPECT_EQ(ACCEPT, remove.execute(report, out.log));
    ASSERT_EQ(2u, report.size());
    EXPECT_EQ("<delete>", report[addr("a@x.example")].command);
    EXPECT_EQ(SmtpResponseType::OK, report[addr("a@x.example")].responseType);
    EXPECT_EQ(0u, report[addr("a@x.example")].responseCode);
    EXPECT_EQ("<delete>", report[addr("b@x.example")].command);
    EXPECT_EQ(SmtpResponseType::OK, report[addr("b@x.example")].responseType);
    EXPECT_EQ(550u, report[addr("b@x.example")].responseCode);
    EXPECT_EQ("no such user", report[addr("b@x.example")].responseText);

    // Reject overwrites the command of b's entry; the code 550 left before stays.
    RejectJob refuse;
    refuse.addRecipient(addr("b@x.example"));
    EXPECT_EQ(REJECT, refuse.execute(report, out.log));
    EXPECT_EQ("<reject>", report[addr("b@x.example")].command);
    EXPECT_EQ(550u, report[addr("b@x.example")].responseCode);

    // With no recipients Reject still returns REJECT and Delete ACCEPT, and neither writes a
    // report entry or a log line.
    JobReport empty;
    EXPECT_EQ(REJECT, RejectJob().execute(empty, out.log));
    EXPECT_EQ(ACCEPT, DeleteJob().execute(empty, out.log));
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(out.sink.lines.empty());
}

// The envelope lists three recipients but each job gets only a and b, so c shows what the job
// leaves out.
struct FreezeSetup {
    FreezeSetup()
    {
        envelope.mailfrom = addr("s@example.org");
        for (const char* r : {"a@x.example", "b@x.example", "c@x.example"})
            envelope.recipients.insert(addr(r));
    }

    // Recipients are added b then a; the store is expected to get them as a, b. The freeze time is
    // 30 and the reason carries the detail "5 invalid".
    base::SharedPtr<FreezeJob> job(bool thawed)
    {
        base::SharedPtr<FreezeJob> freeze =
            base::make_shared<FreezeJob>(sdk, fridge, "F7", envelope, jobsMail(), thawed);
        freeze->addRecipient(addr("b@x.example"));
        freeze->addRecipient(addr("a@x.example"));
        freeze->setFreezetime(base::Timeout(30));
        freeze->setFreezeReason(sdkbase::types::FREEZING_REASON_INVALID_RCPT, "5 invalid");
        return freeze;
    }

    FakeSdkProxy sdk;
    FakeFridgeProxy fridge;
    smtp::SmtpEnvelope envelope;
    JobsLog out;
};

// A nocInsert call is expected only when every job recipient has FEATURE_NOC, as the "one without"
// case shows; the call ends with the reason's detail "5 invalid".
TEST(JobsTest, FreezeStoresTheJobsRecipientsAndReportsWhenAllHaveNoc)
{
    const policy::Features noc = policy::FEATURE_SPAM | policy::FEATURE_NOC;
    struct NocCase {
        const char* name;
        policy::Features a;
        policy::Features b;
        bool reported;
    };
    const std::vector<NocCase> cases = {
        {"both with NOC", noc, noc, true},
        {"one without", noc, policy::Features(policy::FEATURE_SPAM), false},
    };
    for (const NocCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreezeSetup setup;
        setup.sdk.addRecipient(addr("a@x.example"), c.a);
        setup.sdk.addRecipient(addr("b@x.example"), c.b);
        // Clearing after set-up leaves only the calls the job makes.
        setup.sdk.calls.clear();
        JobReport report;
        EXPECT_EQ(ACCEPT, setup.job(false)->execute(report, setup.out.log));
        // A stored mail leaves no entry in the report and writes no log line.
        EXPECT_TRUE(report.empty());
        ASSERT_EQ(1u, setup.fridge.mails.size());
        EXPECT_EQ("F7", setup.fridge.mails[0].id);
        EXPECT_EQ((std::vector<std::string>{"a@x.example", "b@x.example"}), setup.fridge.mails[0].recipients);
        EXPECT_EQ("frozen", setup.fridge.mails[0].subject);
        EXPECT_EQ(30.0, setup.fridge.mails[0].freezeTime);
        EXPECT_EQ(c.reported ? std::vector<std::string>{"nocInsert 9 5 invalid"} : std::vector<std::string>{},
                  setup.sdk.calls);
        EXPECT_TRUE(setup.out.sink.lines.empty());
    }
}

// A thawed mail is not stored again: each job recipient gets a <freeze> entry of type PRELIMINARY,
// and neither the store nor the scan adapter is called.
TEST(JobsTest, ThawedMailStaysFrozenWithoutTouchingTheStore)
{
    FreezeSetup setup;
    JobReport report;
    EXPECT_EQ(ACCEPT, setup.job(true)->execute(report, setup.out.log));
    ASSERT_EQ(2u, report.size());
    for (const auto& entry : report) {
        EXPECT_EQ("<freeze>", entry.second.command);
        EXPECT_EQ(SmtpResponseType::PRELIMINARY, entry.second.responseType);
    }
    EXPECT_TRUE(setup.fridge.mails.empty());
    EXPECT_TRUE(setup.sdk.calls.empty());
}

// A refused freeze, and a feature question that fails after the mail went
// into the store: both answer every recipient of the job 451.
TEST(JobsTest, FailedFreezeIsATemporaryFailureForItsRecipients)
{
    struct FailureCase {
        const char* name;
        std::string refusal;
        std::string error;
    };
    const std::vector<FailureCase> cases = {
        {"store refuses", "store is full", "store is full"},
        {"feature query fails", "", "SDK proxy: no features added for <a@x.example>"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // In the second case no recipient was added to the scan adapter, so its feature question
        // fails with the text expected below.
        FreezeSetup setup;
        setup.fridge.refusal = c.refusal;
        JobReport report;
        EXPECT_EQ(TEMPORARY_ERROR, setup.job(false)->execute(report, setup.out.log));
        ASSERT_EQ(2u, report.size());
        for (const auto& entry : report) {
            EXPECT_EQ("<freeze>", entry.second.command);
            EXPECT_EQ(SmtpResponseType::TEMPFAIL, entry.second.responseType);
            EXPECT_EQ(451u, entry.second.responseCode);
            EXPECT_EQ(c.error, entry.second.responseText);
        }
        // The log line quotes the same error text as the report entries.
        EXPECT_EQ(std::vector<std::string>{"Freezing failed with error \"" + c.error + "\""},
                  setup.out.sink.lines);
    }
}

// A job that writes one recipient's entry and returns a given status.
class ScriptedJob : public Job {
public:
    // runs is held by reference and must outlive the job; each execute appends the job's name, so
    // a test sees which jobs ran and in what order.
    ScriptedJob(std::vector<std::string>& runs, const std::string& name, std::int32_t status,
                const std::string& recipient, std::uint32_t code, const std::string& text)
        : m_runs(runs), m_name(name), m_status(status), m_recipient(recipient), m_code(code), m_text(text)
    {}

    std::int32_t execute(JobReport& report, log::Log&) override
    {
        m_runs.push_back(m_name);
        JobReportEntry& entry = report[addr(m_recipient)];
        entry.command = "DATA END";
        entry.responseCode = m_code;
        // The type is derived from the code: 250/100 - 1 = 1, 450 gives 3 and 550 gives 4, cast to
        // the enum; the cases below expect 250 to yield OK and 550 to yield REJECT.
        entry.responseType = static_cast<SmtpResponseType>(m_code / 100 - 1);
        entry.responseText = m_text;
        return m_status;
    }

private:
    std::vector<std::string>& m_runs;
    std::string m_name;
    std::int32_t m_status;
    std::string m_recipient;
    std::uint32_t m_code;
    std::string m_text;
};

// The raw statuses 0, 2 and 3 pair with ACCEPT, TEMPORARY_ERROR and PERMANENT_ERROR in the
// expected results.
TEST(JobsTest, CompositeStopsAtTheFirstFailureAndMarksAnUnservedRecipient)
{
    struct CompositeCase {
        const char* name;
        std::vector<std::int32_t> statuses; // copy, main
        std::vector<std::string> runs;
        std::int32_t status;
        const char* command;
        SmtpResponseType type;
        std::uint32_t code;
        const char* text;
    };
    const std::vector<CompositeCase> cases = {
        {"all accepted",
         {0, 0},
         {"copy", "main"},
         ACCEPT,
         "DATA END",
         SmtpResponseType::OK,
         250,
         "main reply"},
        // The copy relay's 5xx would mark the recipient finished though it
        // never got the mail.
        {"copy refused",
         {3, 0},
         {"copy"},
         PERMANENT_ERROR,
         "<copy>",
         SmtpResponseType::TEMPFAIL,
         451,
         "copy reply"},
        {"copy deferred",
         {2, 0},
         {"copy"},
         TEMPORARY_ERROR,
         "<copy>",
         SmtpResponseType::TEMPFAIL,
         451,
         "copy reply"},
        {"main refused",
         {0, 3},
         {"copy", "main"},
         PERMANENT_ERROR,
         "DATA END",
         SmtpResponseType::REJECT,
         550,
         "main reply"},
    };
    for (const CompositeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own log, runs and composite, so nothing carries over between cases.
        JobsLog out;
        std::vector<std::string> runs;
        CompositeJob composite;
        composite.addRecipient(addr("r@x.example"));
        // The copy's code follows its status: 3 gives 550, 2 gives 450, any other 250; the main
        // job gets 550 only for status 3.
        composite.addJob(base::make_shared<ScriptedJob>(runs, "copy", c.statuses[0], "r@x.example",
                                                        c.statuses[0] == 3   ? 550
                                                        : c.statuses[0] == 2 ? 450
                                                                             : 250,
                                                        "copy reply"));
        composite.addJob(base::make_shared<ScriptedJob>(runs, "main", c.statuses[1], "r@x.example",
                                                        c.statuses[1] == 3 ? 550 : 250, "main reply"));
        JobReport report;
        EXPECT_EQ(c.status, composite.execute(report, out.log));
        EXPECT_EQ(c.runs, runs);
        // After a failed copy the main job never runs and the composite rewrites the copy's entry
        // as <copy>, TEMPFAIL, 451, keeping the copy's text; a failure of the main job leaves its
        // own DATA END entry as written.
        const JobReportEntry& entry = report[addr("r@x.example")];
        EXPECT_EQ(c.command, entry.command);
        EXPECT_EQ(c.type, entry.responseType);
        EXPECT_EQ(c.code, entry.responseCode);
        EXPECT_EQ(c.text, entry.responseText);
    }
}

} // namespace
} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
