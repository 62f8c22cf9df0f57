// The envelope as it comes in and as it goes out, through the real sorvane
// on the shipped configuration: clients over bare SMTP sessions, and behind
// the daemon a downstream on bare sockets that records every command line
// as sent, is strict about the envelope's syntax and answers recipients by
// their local part (temp... 450, perm... 550, others 250).
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace e2e {
namespace {

class RecordingRelay {
public:
    RecordingRelay() : m_peer("sorvane-e2e-relay")
    {
        test::PythonPeer::Options options;
        options.name = "the recording relay";
        options.modules = "python3";
        m_peer.start(test::PythonPeer::besideSource(__FILE__, "e2e_recording_relay.py"), {m_peer.dir().path("")},
                     options);
    }

    bool started() const { return m_peer.started(); }
    const std::string& failure() const { return m_peer.failure(); }
    std::uint16_t port() const { return m_peer.port(); }

    // The command lines received so far, as sent.
    std::vector<std::string> commands() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_peer.lines("CMD "))
            lines.push_back(line.substr(4));
        return lines;
    }

    std::vector<std::string> mails() const
    {
        std::vector<std::string> mails;
        for (const std::string& name : directoryEntries(m_peer.dir().path(""))) {
            if (name.compare(0, 5, "mail-") == 0 && name.size() > 9 && name.compare(name.size() - 4, 4, ".eml") == 0)
                mails.push_back(readWholeFile(m_peer.dir().path(name)));
        }
        return mails;
    }

    bool waitForMails(std::size_t count, double seconds) const
    {
        return test::PythonPeer::waitUntil([&] { return mails().size() >= count; }, seconds);
    }

private:
    test::PythonPeer m_peer;
};

// One session step: what is sent and the code of the reply expected.
struct Step {
    std::string send;
    int code;
};

class EnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!relay.started())
            GTEST_SKIP() << relay.failure();
        ports = freePortsRelayingTo(relay.port());
        daemon.emplace(shippedConfigWith(ports), ports.smtp);
        ASSERT_TRUE(daemon->start()) << daemon->failure();
    }

    // Runs the steps after the greeting and EHLO; the replies, one a step.
    std::vector<std::string> session(const std::vector<std::string>& sends)
    {
        RawClient client(ports.smtp);
        std::vector<std::string> replies;
        if (client.code() != 220)
            return replies;
        client.send("EHLO client.test\r\n");
        if (client.code() != 250)
            return replies;
        for (const std::string& send : sends) {
            client.send(send);
            replies.push_back(client.reply(60.0));
        }
        client.send("QUIT\r\n");
        return replies;
    }

    // The replies' codes, each with its text after it when it is not the
    // one expected.
    void expectCodes(const std::vector<Step>& steps)
    {
        std::vector<std::string> sends;
        for (const Step& step : steps)
            sends.push_back(step.send);
        const std::vector<std::string> replies = session(sends);
        ASSERT_EQ(steps.size(), replies.size()) << daemon->output();
        for (std::size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(std::to_string(steps[i].code), replies[i].substr(0, 3))
                << steps[i].send.substr(0, 60) << " -> " << replies[i];
    }

    RecordingRelay relay;
    Ports ports;
    std::optional<Daemon> daemon;
};

// A recipient that failed temporarily downstream keeps the reply to the
// data temporary, whatever the other recipients got: told to give up, the
// sender would drop the mail for it as well. Permanent only when every
// recipient not delivered was refused for good.
TEST_F(EnvelopeTest, ATemporaryFailureNeverBecomesPermanent)
{
    const struct {
        const char* first;
        const char* second;
        const char* reply;
    } cases[] = {
        {"temp1@example.test", "perm1@example.test", "450 4.2.0 Try again later"},
        {"perm2@example.test", "temp2@example.test", "450 4.2.0 Try again later"},
        {"ok3@example.test", "temp3@example.test", "450 4.2.0 Try again later"},
        {"ok4@example.test", "perm4@example.test", "550 5.1.1 No such user"},
        {"perm5@example.test", "perm6@example.test", "550 5.1.1 No such user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.second);
        const std::vector<std::string> replies =
            session({"MAIL FROM:<alice@sender.test>\r\n", std::string("RCPT TO:<") + c.first + ">\r\n",
                     std::string("RCPT TO:<") + c.second + ">\r\n", "DATA\r\n", "Subject: mixed\r\n\r\nbody\r\n.\r\n"});
        ASSERT_EQ(5u, replies.size()) << daemon->output();
        EXPECT_EQ(c.reply, replies[4]);
    }
    // The recipients accepted downstream have their mail.
    ASSERT_TRUE(relay.waitForMails(2, 20.0));
    const std::vector<std::string> mails = relay.mails();
    ASSERT_EQ(2u, mails.size());
    EXPECT_NE(std::string::npos, mails[0].find("X-Sink-To: ok3@example.test\r\n")) << mails[0];
    EXPECT_NE(std::string::npos, mails[1].find("X-Sink-To: ok4@example.test\r\n")) << mails[1];
}

// The relay writes MAIL and RCPT as RFC 5321 has them, with nothing
// between the colon and the path, so a downstream strict about the syntax
// takes the mail.
TEST_F(EnvelopeTest, RelayedCommandsHaveNoBlankAfterTheColon)
{
    expectCodes({{"MAIL FROM:<alice@sender.test>\r\n", 250},
                 {"RCPT TO:<bob@example.test>\r\n", 250},
                 {"DATA\r\n", 354},
                 {"Subject: strict\r\n\r\nbody\r\n.\r\n", 250}});
    std::vector<std::string> envelope;
    for (const std::string& command : relay.commands()) {
        if (command.compare(0, 4, "MAIL") == 0 || command.compare(0, 4, "RCPT") == 0)
            envelope.push_back(command);
    }
    ASSERT_EQ(2u, envelope.size()) << ::testing::PrintToString(relay.commands());
    EXPECT_TRUE(std::regex_match(envelope[0], std::regex("MAIL FROM:<alice@sender\\.test> SIZE=[0-9]+")))
        << envelope[0];
    EXPECT_EQ("RCPT TO:<bob@example.test>", envelope[1]);
    EXPECT_EQ(1u, relay.mails().size());
}

// RFC 5321 takes the bare Postmaster as a recipient only: as a sender it
// is refused at once (it could never be relayed), as a recipient it is
// accepted, not known to the recipient list as it is, and relayed as it
// came.
TEST_F(EnvelopeTest, BarePostmasterIsARecipientOnly)
{
    expectCodes({{"MAIL FROM:<Postmaster>\r\n", 501},
                 {"MAIL FROM:<alice@sender.test>\r\n", 250},
                 {"RCPT TO:<postmaster>\r\n", 250},
                 {"DATA\r\n", 354},
                 {"Subject: to the postmaster\r\n\r\nbody\r\n.\r\n", 250}});
    const std::vector<std::string> commands = relay.commands();
    EXPECT_NE(commands.end(), std::find(commands.begin(), commands.end(), "RCPT TO:<postmaster>"))
        << ::testing::PrintToString(commands);
    ASSERT_EQ(1u, relay.mails().size());
    EXPECT_NE(std::string::npos, relay.mails()[0].find("X-Sink-To: postmaster\r\n"));
}

// Parameters nobody offered are refused with 555; a SIZE beyond any
// counter is too large; a line of 999 characters is one too many. A line
// counts as the sender's text: the dot doubled for transparency is not part
// of it (998 characters beginning with a dot are 999 on the wire), and the
// relayed line is the text as it was sent.
TEST_F(EnvelopeTest, ParametersAndLineLength)
{
    const std::string x998(998, 'x');
    const std::string dotted998 = "." + x998.substr(1);
    const std::string dotted999 = "." + x998;
    expectCodes({{"MAIL FROM:<alice@sender.test> FOO=bar\r\n", 555},
                 {"MAIL FROM:<alice@sender.test> SIZE=4294967296\r\n", 552},
                 {"MAIL FROM:<alice@sender.test> SIZE=x\r\n", 501},
                 {"MAIL FROM:<alice@sender.test> SIZE=1000\r\n", 250},
                 {"RCPT TO:<bob@example.test> FOO\r\n", 555},
                 {"RCPT TO:<bob@example.test>\r\n", 250},
                 {"DATA\r\n", 354},
                 {"Subject: long\r\n\r\n" + x998 + "x\r\n.\r\n", 550},
                 {"MAIL FROM:<alice@sender.test>\r\n", 250},
                 {"RCPT TO:<bob@example.test>\r\n", 250},
                 {"DATA\r\n", 354},
                 {"Subject: longest\r\n\r\n" + x998 + "\r\n.\r\n", 250},
                 {"MAIL FROM:<alice@sender.test>\r\n", 250},
                 {"RCPT TO:<bob@example.test>\r\n", 250},
                 {"DATA\r\n", 354},
                 {"Subject: dotted long\r\n\r\n." + dotted999 + "\r\n.\r\n", 550},
                 {"MAIL FROM:<alice@sender.test>\r\n", 250},
                 {"RCPT TO:<bob@example.test>\r\n", 250},
                 {"DATA\r\n", 354},
                 {"Subject: dotted longest\r\n\r\n." + dotted998 + "\r\n.\r\n", 250}});
    ASSERT_TRUE(relay.waitForMails(2, 20.0));
    const std::vector<std::string> mails = relay.mails();
    ASSERT_EQ(2u, mails.size());
    const std::string both = mails[0] + mails[1];
    EXPECT_NE(std::string::npos, both.find("Subject: longest\r\n\r\n" + x998 + "\r\n"));
    EXPECT_NE(std::string::npos, both.find("Subject: dotted longest\r\n\r\n" + dotted998 + "\r\n"));
}

// A sender whose local part must be quoted keeps its quotes in the
// Received field, and its parentheses cannot end the comment around it.
TEST_F(EnvelopeTest, ReceivedFieldKeepsAQuotedSender)
{
    expectCodes({{"MAIL FROM:<\"a)(b\"@s.test>\r\n", 250},
                 {"RCPT TO:<bob@example.test>\r\n", 250},
                 {"DATA\r\n", 354},
                 {"Subject: quoted\r\n\r\nbody\r\n.\r\n", 250}});
    ASSERT_EQ(1u, relay.mails().size());
    const std::string mail = relay.mails()[0];
    EXPECT_NE(std::string::npos, mail.find("X-Sink-From: \"a)(b\"@s.test\r\n")) << mail;
    EXPECT_NE(std::string::npos, mail.find("\t(envelope-from <\"a\\)\\(b\"@s.test>)\r\n")) << mail;
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
