// A thawed mail run again: one recipient frozen again and reported to the
// classification service, the others delivered once however their address
// is written, the fridge gauges lowered only when the fridge proxy counts;
// at the next wake the rest is delivered and the mail leaves the fridge.
#include "ArbiterSupport.h"
#include "libio/posix/DiskFile.h"
#include "mgmt/Fridge.h"
#include "mgmt/FridgeRecord.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {
namespace {

const std::string THAWED_MAIL = "From: s@example.org\r\nSubject: Thawed\r\n\r\nBody\r\n";

// Turns each envelope recipient into its toString() text, so EXPECT_EQ can compare against plain
// strings and print them when it fails.
std::vector<std::string> envelopeRecipients(const smtp::SmtpEnvelope& envelope)
{
    std::vector<std::string> result;
    for (const net::EmailAddress& recipient : envelope.recipients)
        result.push_back(recipient.toString());
    return result;
}

typedef std::pair<std::uint64_t, std::uint64_t> Counts;

// Reads the mails and recipients gauges through the fridge record's info(), whose SharedPtr lives
// only until the pair is returned.
Counts mailsAndRecipients(mgmt::MgmtModule& module)
{
    const base::SharedPtr<mgmt::Fridge> fridge = module.getFridge()->info();
    return {fridge->mails.value(), fridge->recipients.value()};
}

TEST(ArbiterReprocessTest, FinishedRecipientsLeaveAndTheRestStaysFrozen)
{
    if (!smtp::clienttest::haveAiosmtpd())
        GTEST_SKIP() << "aiosmtpd is not installed";
    // Each pass builds a fresh ArbiterSetup, so gauges and delivered mail from the counting pass
    // do not carry into the other one.
    for (bool counting : {true, false}) {
        SCOPED_TRACE(counting ? "fridge proxy counts" : "fridge proxy does not count");
        test::ArbiterSetup setup;
        setup.config.freezingEnabled = true;
        setup.config.snmpEnabled = true;
        setup.fridge.countingOn = counting;
        setup.policy.features.setDefaultFeatures(policy::FEATURE_SPAM | policy::FEATURE_FREEZING |
                                                 policy::FEATURE_NOC);
        const net::EmailAddress frozen("f@x.example");
        setup.sdk.types.emplace(frozen, base::MailType::fromString("suspect.sender"));
        setup.sdk.ids[frozen] = "U/0-0/0-21";
        setup.sdk.details[frozen] = "sender differs";
        // The first two addresses differ only in the case of the local part; the RCPT TO count
        // below expects them to be sent as one recipient.
        setup.envelope.recipients = {net::EmailAddress("Bob@x.example"), net::EmailAddress("bob@x.example"),
                                     frozen};
        setup.envelope.messageSize = THAWED_MAIL.size();
        setup.envelope.received = base::Timestamp(setup.now.seconds() - 60);
        {
            // The gauges are seeded as if this mail were already frozen: 1 mail, 3 recipients and
            // its size in bytes.
            const base::SharedPtr<mgmt::Fridge> fridge = setup.mgmt.createFridge()->info();
            fridge->mails.increment(1);
            fridge->recipients.increment(3);
            fridge->bytes.increment(THAWED_MAIL.size());
        }
        const std::string path = setup.aio->directory() + "/thawed.eml";
        std::ofstream(path, std::ios::binary) << THAWED_MAIL;
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        io::DiskFile file(fd, io::OPEN_READ);
        Arbiter& arbiter = setup.build();

        // The timeout goes in unset at -1, and reprocess sets it to 30 seconds for the next wake.
        base::Timeout timeout(-1);
        EXPECT_FALSE(arbiter.reprocess("F7", setup.envelope, file, timeout));
        EXPECT_EQ(30.0, timeout.seconds());
        EXPECT_EQ(std::vector<std::string>{"f@x.example"}, envelopeRecipients(setup.envelope));
        EXPECT_EQ(1u, setup.aio->messages().size());
        int rcpts = 0;
        for (const std::string& command : setup.aio->commands())
            rcpts += command.compare(0, 7, "RCPT TO") == 0;
        EXPECT_EQ(1, rcpts) << "Bob@x.example and bob@x.example are one recipient";
        EXPECT_TRUE(setup.fridge.mails.empty()) << "a thawed mail stays where it lies";
        EXPECT_EQ("setFreezeId F7", setup.sdk.calls.at(1));
        EXPECT_EQ("nocInsert 7 sender differs", setup.sdk.calls.back());
        // With counting, the recipients gauge drops from 3 to 1 for the two Bob addresses that
        // left, while the mail stays counted; without counting, both gauges keep their seeded
        // values.
        EXPECT_EQ(counting ? Counts(1, 1) : Counts(1, 3), mailsAndRecipients(setup.mgmt));

        // The next wake: the engine now finds the mail clean.
        setup.sdk.types.clear();
        setup.sdk.ids.clear();
        // True means nothing stays frozen: the envelope is emptied, the NOC entry is removed, a
        // second message is delivered and, with counting, both gauges reach 0.
        EXPECT_TRUE(arbiter.reprocess("F7", setup.envelope, file, timeout));
        EXPECT_TRUE(setup.envelope.recipients.empty());
        EXPECT_EQ("nocRemove", setup.sdk.calls.back());
        EXPECT_EQ(2u, setup.aio->messages().size());
        EXPECT_EQ(counting ? Counts(0, 0) : Counts(1, 3), mailsAndRecipients(setup.mgmt));
    }
}

} // namespace
} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
