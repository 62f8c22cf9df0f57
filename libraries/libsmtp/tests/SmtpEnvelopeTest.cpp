/*
 * Checks what an SMTP envelope reports and keeps: the protocol name built from variant flags, the
 * name-value bindings for connection, message and peer, which address serves for checks and which
 * for logging once XCLIENT or XFORWARD values arrive, which fields reset clears, and equality,
 * copy and swap. Each test starts from connected(), an envelope with only a connection id and peer
 * and local addresses set.
 */
#include "libsmtp/SmtpEnvelope.h"

#include "libsmtp/SmtpVariables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tamrix;
using namespace tamrix::smtp;
using namespace tamrix::smtp::variables;

namespace {

// The common starting point: connection id, peer and local address set, every other field left at
// its default.
SmtpEnvelope connected()
{
    SmtpEnvelope e;
    e.connectionId = "c1";
    e.peer = net::SocketAddress(net::IpAddress("192.0.2.1"), 4321);
    e.local = net::SocketAddress(net::IpAddress("192.0.2.99"), 25);
    return e;
}

} // namespace

TEST(SmtpEnvelopeTest, ProtocolText)
{
    base::BitFlags<ProtocolVariantFlags, 32> variant;
    // With no flags the name is plain SMTP; ESMTP adds the leading E, TLS an S and AUTH an A, in
    // that order, so all three give "ESMTPSA".
    EXPECT_EQ(toString(variant), "SMTP");
    variant.set(VARIANT_AUTH);
    EXPECT_EQ(toString(variant), "SMTPA");
    variant.set(VARIANT_ESMTP);
    variant.set(VARIANT_TLS);
    EXPECT_EQ(toString(variant), "ESMTPSA");
    variant.reset(VARIANT_AUTH);
    EXPECT_EQ(toString(variant), "ESMTPS");
}

TEST(SmtpEnvelopeTest, BindingsOfANewAndAFilledEnvelope)
{
    SmtpEnvelope e = connected();
    base::Bindings b = e.bindings();
    EXPECT_EQ(b.get(VAR_SMTP_CONNECTION_ID), "c1");
    EXPECT_EQ(b.get(VAR_SMTP_MESSAGE_NUMBER), "0");
    // The message id joins the connection id and the message number with a dash: "c1" and 0 give
    // "c1-0".
    EXPECT_EQ(b.get(VAR_SMTP_MESSAGE_ID), "c1-0");
    EXPECT_EQ(b.get(VAR_SMTP_PEER), "192.0.2.1:4321");
    EXPECT_EQ(b.get(VAR_SMTP_PEER_IP), "192.0.2.1");
    EXPECT_EQ(b.get(VAR_SMTP_PEER_PORT), "4321");
    EXPECT_EQ(b.get(VAR_SMTP_PROTOCOL), "SMTP");
    // A default received time formats as time zero.
    EXPECT_EQ(b.get(VAR_SMTP_RECEIVED), "1970-01-01 00:00:00");
    EXPECT_EQ(b.get(VAR_SMTP_AUTHCID), "");
    EXPECT_EQ(b.get(VAR_SMTP_HELO), "");
    EXPECT_EQ(b.get(VAR_SMTP_MAILFROM), "");
    // With no recipients, and again with more than one, this binding holds the fixed text
    // "multiple-recipients"; only one recipient gives its address.
    EXPECT_EQ(b.get(VAR_SMTP_RCPTTO), "multiple-recipients");
    EXPECT_EQ(b.get(VAR_SMTP_ALL_RCPTTOS), "");

    // reset raises the message number from 0 to 1, so the id becomes "c1-1".
    e.reset();
    e.helo = "client.example";
    e.protocol.set(VARIANT_ESMTP);
    e.auth.authcid = "user";
    e.mailfrom = net::EmailAddress("s@sender.example");
    e.recipients.insert(net::EmailAddress("b@rcpt.example"));
    // 86400 + 3661 seconds is one day, one hour, one minute and one second after time zero, as the
    // formatted value shows.
    e.received = base::Timestamp(86400.0 + 3661.0);
    b = e.bindings();
    EXPECT_EQ(b.get(VAR_SMTP_MESSAGE_ID), "c1-1");
    EXPECT_EQ(b.get(VAR_SMTP_PROTOCOL), "ESMTP");
    EXPECT_EQ(b.get(VAR_SMTP_RECEIVED), "1970-01-02 01:01:01");
    EXPECT_EQ(b.get(VAR_SMTP_AUTHCID), "user");
    EXPECT_EQ(b.get(VAR_SMTP_HELO), "client.example");
    EXPECT_EQ(b.get(VAR_SMTP_MAILFROM), "s@sender.example");
    EXPECT_EQ(b.get(VAR_SMTP_RCPTTO), "b@rcpt.example");

    e.recipients.insert(net::EmailAddress("a@rcpt.example"));
    e.xclient.helo.set("xclient.example");
    b = e.bindings();
    EXPECT_EQ(b.get(VAR_SMTP_RCPTTO), "multiple-recipients");
    // Recipients are joined by ";" in sorted order: a, added after b, comes first.
    EXPECT_EQ(b.get(VAR_SMTP_ALL_RCPTTOS), "a@rcpt.example;b@rcpt.example");
    // An XCLIENT HELO name takes the place of the one the client sent.
    EXPECT_EQ(b.get(VAR_SMTP_HELO), "xclient.example");
}

TEST(SmtpEnvelopeTest, ReportedPeer)
{
    SmtpEnvelope e = connected();
    e.xclient.addr.set(net::IpAddress("198.51.100.1"));
    e.xclient.port.set(1000);
    // An XCLIENT address with its port replaces the connection's peer in the bindings.
    EXPECT_EQ(e.bindings().get(VAR_SMTP_PEER), "198.51.100.1:1000");

    e.xforward.addr.set(net::IpAddress("2001:db8::5"));
    const base::Bindings b = e.bindings();
    // An XFORWARD address wins over the XCLIENT one here; with no XFORWARD port the port is 0, and
    // an IPv6 address is put in brackets.
    EXPECT_EQ(b.get(VAR_SMTP_PEER), "[2001:db8::5]:0");
    EXPECT_EQ(b.get(VAR_SMTP_PEER_IP), "2001:db8::5");
    EXPECT_EQ(b.get(VAR_SMTP_PEER_PORT), "0");

    // A port without an address changes nothing here.
    SmtpEnvelope p = connected();
    p.xclient.port.set(1000);
    EXPECT_EQ(p.bindings().get(VAR_SMTP_PEER), "192.0.2.1:4321");
}

TEST(SmtpEnvelopeTest, PeerForChecksAndLogging)
{
    SmtpEnvelope e = connected();
    EXPECT_EQ(e.peerForChecks(), e.peer);
    EXPECT_EQ(e.peerForLogging(), e.peer);

    // For checks an XCLIENT port alone keeps the real address with the new port, and an XCLIENT
    // address without port gets port 0, while logging still shows the connection's peer.
    e.xclient.port.set(1000);
    EXPECT_EQ(e.peerForChecks(), net::SocketAddress(net::IpAddress("192.0.2.1"), 1000));
    e.xclient.addr.set(net::IpAddress("198.51.100.1"));
    e.xclient.port.clear();
    EXPECT_EQ(e.peerForChecks(), net::SocketAddress(net::IpAddress("198.51.100.1"), 0));
    EXPECT_EQ(e.peerForLogging(), e.peer);

    // Logging follows XFORWARD address and port, while checks keep ignoring XFORWARD.
    e.xforward.addr.set(net::IpAddress("203.0.113.9"));
    e.xforward.port.set(2525);
    EXPECT_EQ(e.peerForLogging(), net::SocketAddress(net::IpAddress("203.0.113.9"), 2525));
    EXPECT_EQ(e.peerForChecks(), net::SocketAddress(net::IpAddress("198.51.100.1"), 0));
}

TEST(SmtpEnvelopeTest, ResetEndsTheTransactionOnly)
{
    // Every field is filled so the comparison shows which survive reset: connection-level values
    // stay, transaction values are cleared, and the message number goes up by one.
    SmtpEnvelope e = connected();
    e.commands = 7;
    e.protocol.set(VARIANT_TLS);
    e.helo = "h";
    e.mailfrom = net::EmailAddress("s@x.example");
    e.recipients.insert(net::EmailAddress("r@y.example"));
    e.invalidRecipients = 2;
    e.xclient.name.set(XclientHostName("n"));
    e.xforward.name.set("n");
    e.auth.authcid = "user";
    e.dsn.mailfrom.envid = "id";
    e.dsn.rcptto[net::EmailAddress("r@y.example")].notify.set(DsnRcptto::DELAY);
    e.received = base::Timestamp(5.0);
    e.messageSize = 100;

    SmtpEnvelope expected = connected();
    expected.messageNumber = 1;
    expected.commands = 7;
    expected.protocol.set(VARIANT_TLS);
    expected.helo = "h";
    expected.xclient.name.set(XclientHostName("n"));
    expected.auth.authcid = "user";
    e.reset();
    EXPECT_EQ(e, expected);
}

TEST(SmtpEnvelopeTest, EqualityCopyAndSwap)
{
    SmtpEnvelope a = connected();
    SmtpEnvelope b = a;
    EXPECT_EQ(a, b);
    b.commands = 1;
    EXPECT_NE(a, b);
    b = a;
    // operator[] on the DSN map adds a default entry, which alone makes the envelopes differ.
    b.dsn.rcptto[net::EmailAddress("r@y.example")];
    EXPECT_NE(a, b);
    b = a;
    b.received = base::Timestamp(std::nan(""));
    a.received = base::Timestamp(std::nan(""));
    // Both received times are NaN, yet the envelopes compare unequal, as NaN never equals itself.
    EXPECT_NE(a, b);

    SmtpEnvelope c = connected();
    c.helo = "c";
    SmtpEnvelope d;
    // swap exchanges every field: c becomes a default envelope and d gets c's values.
    c.swap(d);
    EXPECT_EQ(c, SmtpEnvelope());
    EXPECT_EQ(d.helo, "c");
    EXPECT_EQ(d.connectionId, "c1");
}
