// The SMTP client pool against a throw-away Postfix smtpd on 127.0.0.1
// (its own configuration, queue and log in a temporary directory; mail
// stays queued there and is read back with postcat): XCLIENT and XFORWARD
// accepted for an authorised client, relay refusals per recipient, DSN
// parameters, and message data that arrives as it was stored.
#include "ClientFixtures.h"
#include "ClientPeers.h"

#include "libio/MemoryDevice.h"
#include "libnet/IpAddress.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsmtp/SmtpClientFactory.h"
#include "libsmtp/SmtpClientPool.h"
#include "libsmtp/SmtpClientPoolConfig.h"
#include "libsmtp/SmtpTransaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::smtp;
using namespace tamrix::smtp::clienttest;

namespace {

const std::vector<std::string> SETTINGS = {
    "mynetworks = 127.0.0.0/8",
    "relay_domains = relay.example",
    "smtpd_relay_restrictions = permit_mynetworks, reject_unauth_destination",
    "smtpd_authorized_xclient_hosts = 127.0.0.0/8",
    "smtpd_authorized_xforward_hosts = 127.0.0.0/8",
};

// Builds the factory in the initialiser list, then passes it to the pool; this works only because
// factory is declared before pool, since members are initialised in declaration order.
struct Relay {
    explicit Relay(const net::SocketAddress& server)
        : factory(base::make_shared<SmtpClientFactory>(net::DefaultSocketFactory::instance(),
                                                       net::DefaultResolver::instance(), factoryConfig(server))),
          pool(factory, SmtpClientPoolConfig())
    {
    }

    base::SharedPtr<SmtpClientFactory> factory;
    SmtpClientPool pool;
};

// Joins every line of the reply with no separator, so an empty response gives an empty string; the
// tests use it both for failure messages and to search for the queue id and for refusal wording.
std::string replyText(const SmtpResponse& response)
{
    std::string text;
    for (const std::string& line : response.lines())
        text += line;
    return text;
}

// Expands to an unbraced if followed by a separate ASSERT statement, so it must stand as a whole
// statement of its own; the ASSERT returns from the test and prints the maillog when the instance
// did not come up.
#define REQUIRE_POSTFIX(postfix)                                                                  \
    if (!havePostfix())                                                                           \
        GTEST_SKIP() << "Postfix (package postfix) and super-user rights are needed for smtpd";   \
    ASSERT_TRUE((postfix).running()) << "Postfix could not be started: " << (postfix).maillog()

} // namespace

TEST(SmtpClientPostfixTest, XclientAndXforwardAcceptedForAnAuthorisedClient)
{
    // Checked before the Postfix object is built so that no instance is started on a host that
    // cannot run one; the macro below repeats the check and then asserts that the instance runs.
    if (!havePostfix())
        GTEST_SKIP() << "Postfix (package postfix) and super-user rights are needed for smtpd";
    Postfix postfix(SETTINGS);
    REQUIRE_POSTFIX(postfix);
    Relay relay(postfix.address());

    const std::string text = "Subject: relayed\r\n\r\nbody\r\n";
    io::MemoryDevice device(text);
    // One recipient lies in relay_domains and one does not, so the two must be judged separately
    // by reject_unauth_destination.
    SmtpTransaction mail(address("sender", "origin.example"),
                         {address("a", "relay.example"), address("b", "elsewhere.example")}, device);
    // The mail is relayed for a client outside mynetworks: only the relay
    // domain is accepted.
    Xclient& xclient = mail.options().xclient;
    xclient.name.set(XclientHostName("outside.example"));
    xclient.addr.set(net::IpAddress("192.0.2.10"));
    xclient.port.set(2525);
    xclient.proto.set(XCLIENT_ESMTP);
    xclient.helo.set("outside helo");
    // XFORWARD only changes what Postfix records for logging, which is why the checks below expect
    // these values under log_ attributes in the queue file.
    Xforward& xforward = mail.options().xforward;
    xforward.name.set("origin.example");
    xforward.addr.set(net::IpAddress("198.51.100.20"));
    xforward.proto.set("ESMTP");
    xforward.helo.set("origin helo");
    xforward.source.set(XFORWARD_REMOTE);
    // One refused recipient does not fail the call: execute still returns true because the other
    // recipient was accepted.
    EXPECT_TRUE(relay.pool.execute(mail)) << replyText(mail.report().response);

    const SmtpDeliveryReport& report = mail.report();
    EXPECT_EQ(report.accepted, (std::set<net::EmailAddress>{address("a", "relay.example")}));
    ASSERT_EQ(report.rejected.count(address("b", "elsewhere.example")), 1u);
    const SmtpResponse& refusal = report.rejected.at(address("b", "elsewhere.example"));
    EXPECT_EQ(refusal.code(), 554u);
    EXPECT_NE(replyText(refusal).find("Relay access denied"), std::string::npos) << replyText(refusal);

    // The queue id is taken from the final reply; an empty id means none was found, and postcat
    // would then have no file to read.
    const std::string id = queueId(replyText(report.response));
    ASSERT_FALSE(id.empty()) << replyText(report.response);
    const std::string queued = postfix.postcat(id);
    // The client_ attributes come from XCLIENT and the log_client_ attributes from XFORWARD, so
    // each check shows that one of the two commands was accepted.
    EXPECT_NE(queued.find("client_address=192.0.2.10"), std::string::npos) << queued;
    EXPECT_NE(queued.find("client_name=outside.example"), std::string::npos) << queued;
    EXPECT_NE(queued.find("log_client_address=198.51.100.20"), std::string::npos) << queued;
    EXPECT_NE(queued.find("log_client_name=origin.example"), std::string::npos) << queued;
    // Sent as xtext ("origin+20helo"), decoded by Postfix, which shows the
    // blank as "?".
    EXPECT_NE(queued.find("log_helo_name=origin?helo"), std::string::npos) << queued;
    EXPECT_NE(queued.find("recipient: a@relay.example"), std::string::npos) << queued;
    // The refused recipient must not be written to the queue file at all.
    EXPECT_EQ(queued.find("recipient: b@elsewhere.example"), std::string::npos) << queued;
}

TEST(SmtpClientPostfixTest, DsnParametersAndMessageDataArriveIntact)
{
    if (!havePostfix())
        GTEST_SKIP() << "Postfix (package postfix) and super-user rights are needed for smtpd";
    Postfix postfix(SETTINGS);
    REQUIRE_POSTFIX(postfix);
    Relay relay(postfix.address());

    // Mixes CRLF, bare LF and bare CR line ends, starts three lines with dots and leaves the last
    // line unterminated; the final check expects each of these ends to come back as a single line
    // break, the dotted lines unchanged, and "end" closed by a line break.
    const std::string text = "Subject: dots\r\n"
                             "\r\n"
                             ".\r\n"
                             "..\n"
                             ".leading\r"
                             "end";
    io::MemoryDevice device(text);
    const net::EmailAddress rcpt = address("a", "relay.example");
    SmtpTransaction mail(address("sender", "origin.example"), rcpt, device);
    Dsn& dsn = mail.options().dsn;
    dsn.mailfrom.ret = HDRS;
    // The space in the envelope id has to be xtext-encoded on the wire; the queue file shows it
    // decoded again.
    dsn.mailfrom.envid = "envelope 7";
    dsn.mailfrom.given.set(DsnMailfrom::RET);
    dsn.mailfrom.given.set(DsnMailfrom::ENVID);
    // The per-recipient DSN entry is keyed by address and must use the same address that the
    // transaction was given, or it does not apply.
    DsnRcptto& r = dsn.rcptto[rcpt];
    r.notify.set(DsnRcptto::FAILURE);
    r.given.set(DsnRcptto::NOTIFY);
    r.orcpt.type = "rfc822";
    r.orcpt.address = "original@relay.example";
    r.given.set(DsnRcptto::ORCPT);
    EXPECT_TRUE(relay.pool.execute(mail)) << replyText(mail.report().response);

    const std::string id = queueId(replyText(mail.report().response));
    ASSERT_FALSE(id.empty()) << replyText(mail.report().response);
    const std::string queued = postfix.postcat(id);
    EXPECT_NE(queued.find("envelope_id=envelope 7"), std::string::npos) << queued;
    // Postfix's numbers: RET=HDRS 2, NOTIFY=FAILURE 4.
    EXPECT_NE(queued.find("ret_flags=2"), std::string::npos) << queued;
    EXPECT_NE(queued.find("notify_flags=4"), std::string::npos) << queued;
    EXPECT_NE(queued.find("dsn_orig_rcpt=rfc822;original@relay.example"), std::string::npos) << queued;
    // postcat prints the stored lines with plain line breaks, which is why the search uses "\n"
    // and not CRLF.
    EXPECT_NE(queued.find("\nSubject: dots\n"), std::string::npos) << queued;
    EXPECT_NE(queued.find("\n.\n..\n.leading\nend\n"), std::string::npos) << queued;
}
