/*
 * Checks the parsers and value types behind the DSN parameters of MAIL and RCPT (RET, ENVID,
 * NOTIFY, ORCPT) and behind SMTP AUTH: credentials, SASL mechanism lists and the per-network
 * authentication mode. Each test feeds good and bad texts to a free parse function and compares
 * either the decoded value or, through messageOf, the exact text of the exception thrown. The two
 * local bits helpers fold a flag set into one integer, so a whole set is checked against a single
 * expected number.
 */
#include "libsmtp/Auth.h"
#include "libsmtp/AuthConfig.h"
#include "libsmtp/Dsn.h"

#include "libdebug/tests/MessageOf.h"
#include "libio/IoException.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace tamrix::smtp;
using tamrix::debug::test::messageOf;

namespace {

// Weights SUCCESS, FAILURE and DELAY as 1, 2 and 4 and sums them, so SUCCESS with DELAY gives 5.
unsigned int bits(const base::BitFlags<DsnRcptto::Notification, 32>& set)
{
    return set.isSet(DsnRcptto::SUCCESS) * 1u + set.isSet(DsnRcptto::FAILURE) * 2u +
           set.isSet(DsnRcptto::DELAY) * 4u;
}

// Sets bit m for each mechanism in the set, so the expected numbers follow the enum's values: a
// mechanism of value 4 gives 16.
unsigned int bits(const base::BitFlags<SaslMechanism, 32>& set)
{
    unsigned int value = 0;
    for (SaslMechanism m : set)
        value |= 1u << m;
    return value;
}

} // namespace

TEST(DsnTest, Return)
{
    // RET keywords match without regard to case: FULL, full and hDrS all parse.
    EXPECT_EQ(parseDsnReturn("FULL"), FULL);
    EXPECT_EQ(parseDsnReturn("full"), FULL);
    EXPECT_EQ(parseDsnReturn("hDrS"), HDRS);
    // Empty, longer, shorter and space-prefixed keywords all fail, so there is no trimming and no
    // prefix match.
    for (const char* bad : {"", "FULLY", "HDR", " FULL"})
        EXPECT_EQ(messageOf([&] { parseDsnReturn(bad); }), "invalid RET parameter") << bad;
    EXPECT_THROW(parseDsnReturn("x"), io::ParseFailed);
}

TEST(DsnTest, EnvelopeId)
{
    // Each +XX pair decodes to one byte, and lower-case hex is accepted: +2B gives '+' and +3d
    // gives '='.
    EXPECT_EQ(parseDsnEnvelopeId("QQ+2B1+3d"), "QQ+1=");
    // 100 characters still parse; the 101-character case below fails on size.
    EXPECT_EQ(parseDsnEnvelopeId(std::string(100, 'e')), std::string(100, 'e'));
    // The bare message comes from a character that ends the xtext early; the suffixed ones name
    // the rule broken: no xtext at all (empty or a leading '='), a hexchar cut short, or the size
    // limit.
    const struct {
        std::string text;
        std::string message;
    } bad[] = {
        {std::string(101, 'e'), "invalid ENVID parameter: Size limit exceeded: RFC 3461 xtext"},
        {"", "invalid ENVID parameter: RFC 3461 xtext expected"},
        {"a b", "invalid ENVID parameter"},
        {"a=b", "invalid ENVID parameter"},
        {"=b", "invalid ENVID parameter: RFC 3461 xtext expected"},
        {"a+4", "invalid ENVID parameter: invalid RFC 3461 hexchar"},
    };
    for (const auto& b : bad) {
        EXPECT_EQ(messageOf([&] { parseDsnEnvelopeId(b.text); }), b.message) << b.text;
        EXPECT_THROW(parseDsnEnvelopeId(b.text), io::ParseFailed) << b.text;
    }
}

TEST(DsnTest, Notifications)
{
    // 1 for SUCCESS plus 4 for DELAY gives 5.
    EXPECT_EQ(bits(parseDsnNotifications("success,delay")), 5u);
    // Spaces around the comma are allowed, and a repeated keyword sets its bit once.
    EXPECT_EQ(bits(parseDsnNotifications("FAILURE , FAILURE")), 2u);
    // NEVER alone, an empty list and a lone comma all yield the empty set.
    EXPECT_EQ(bits(parseDsnNotifications("Never")), 0u);
    EXPECT_EQ(bits(parseDsnNotifications("")), 0u);
    EXPECT_EQ(bits(parseDsnNotifications(",")), 0u);
    EXPECT_EQ(bits(parseDsnNotifications("SUCCESS,FAILURE,DELAY")), 7u);
    // NEVER with another keyword, a misspelling and a wrong separator all fail.
    for (const char* bad : {"NEVER,SUCCESS", "SUCCES", "SUCCESS;DELAY"})
        EXPECT_EQ(messageOf([&] { parseDsnNotifications(bad); }), "invalid NOTIFY parameter") << bad;
}

TEST(DsnTest, OriginalRecipient)
{
    // The type before ';' is kept as written, and the xtext after it is decoded, +40 becoming '@'.
    DsnAddress orcpt = parseDsnAddress("rfc822;user+40example.com");
    EXPECT_EQ(orcpt.type, "rfc822");
    EXPECT_EQ(orcpt.address, "user@example.com");

    // Failures name what is missing: no ';', an empty xtext, an empty type that is no Atom; 501
    // characters after the ';' pass the size limit.
    const struct {
        std::string text;
        std::string message;
    } bad[] = {
        {"rfc822", "invalid ORCPT parameter: ; expected"},
        {"rfc822;", "invalid ORCPT parameter: RFC 3461 xtext expected"},
        {";a", "invalid ORCPT parameter: RFC 2821 Atom expected"},
        {"rfc822;a b", "invalid ORCPT parameter"},
        {"rfc822;" + std::string(501, 'a'), "invalid ORCPT parameter: Size limit exceeded: RFC 3461 xtext"},
    };
    for (const auto& b : bad)
        EXPECT_EQ(messageOf([&] { parseDsnAddress(b.text); }), b.message) << b.text;
}

TEST(DsnTest, ComparisonAndClear)
{
    // A given flag alone does not make two DsnRcptto values differ, while a notify bit does.
    DsnRcptto r1, r2;
    r1.given.set(DsnRcptto::NOTIFY);
    EXPECT_EQ(r1, r2);
    r2.notify.set(DsnRcptto::SUCCESS);
    EXPECT_NE(r1, r2);

    // For DsnMailfrom, by contrast, the given flag alone makes the values differ.
    DsnMailfrom m1, m2;
    m1.given.set(DsnMailfrom::RET);
    EXPECT_NE(m1, m2);

    Dsn d;
    d.mailfrom.ret = FULL;
    d.mailfrom.envid = "x";
    // Indexing rcptto by address creates the entry, so d now differs from a default Dsn.
    d.rcptto[net::EmailAddress("a@b.example")].orcpt.type = "rfc822";
    EXPECT_NE(d, Dsn());
    Dsn e = d;
    EXPECT_EQ(d, e);
    e.rcptto[net::EmailAddress("a@b.example")].orcpt.address = "y";
    EXPECT_NE(d, e);
    // clear returns every part to the default-constructed value.
    clear(d);
    EXPECT_EQ(d, Dsn());
}

TEST(AuthTest, CredentialsCompareAndCheckIdentities)
{
    Auth a;
    // A default Auth uses PLAIN and equals another default; password and mechanism each take part
    // in the comparison.
    EXPECT_EQ(a.mechanism, SASL_PLAIN);
    EXPECT_EQ(a, Auth());
    a.authcid = "user";
    a.password = "one";
    Auth b = a;
    EXPECT_EQ(a, b);
    b.password = "two";
    EXPECT_NE(a, b);
    b = a;
    b.mechanism = SASL_LOGIN;
    EXPECT_NE(a, b);

    EXPECT_TRUE(hasValidIdentities(a));
    // Only the identities are checked: a password holding NUL, CR and LF still passes.
    a.password = std::string("with\0nul\r\n", 10);
    EXPECT_TRUE(hasValidIdentities(a));
    // CR, LF or NUL in authcid or in authzid makes the credentials invalid; the explicit length
    // keeps the NUL inside the string.
    for (const std::string& bad : {std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3)}) {
        Auth c;
        c.authcid = bad;
        EXPECT_FALSE(hasValidIdentities(c));
        Auth d;
        d.authzid = bad;
        EXPECT_FALSE(hasValidIdentities(d));
    }
}

TEST(AuthTest, MechanismLists)
{
    // Names are split on spaces and matched without regard to case; four names give three bits, so
    // one of them is dropped rather than failing the parse.
    EXPECT_EQ(bits(parseSaslMechanisms("PLAIN login NTLM CRAM-MD5")), 1u | 2u | 16u);
    EXPECT_EQ(bits(parseSaslMechanisms("")), 0u);
    EXPECT_EQ(bits(parseSaslMechanisms("  GSSAPI   digest-md5 EXTERNAL ")), 4u | 8u | 32u);
    // A tab is no separator: the whole text matches no mechanism and the set stays empty.
    EXPECT_EQ(bits(parseSaslMechanisms("PLAIN\tLOGIN")), 0u);
}

TEST(AuthTest, ModeByLongestPrefixPerFamily)
{
    AuthConfig config;
    // With no entries, every address gets AUTH_MODE_OPTIONAL.
    EXPECT_EQ(config.get(net::IpAddress("192.0.2.1")), AUTH_MODE_OPTIONAL);
    config.add(net::Netmask(net::IpAddress("10.0.0.0"), 8), AUTH_MODE_DISABLED);
    config.add(net::Netmask(net::IpAddress("10.1.0.0"), 16), AUTH_MODE_ENFORCED);
    EXPECT_EQ(config.get(net::IpAddress("10.1.2.3")), AUTH_MODE_ENFORCED);
    EXPECT_EQ(config.get(net::IpAddress("10.2.0.1")), AUTH_MODE_DISABLED);
    EXPECT_EQ(config.get(net::IpAddress("192.0.2.1")), AUTH_MODE_OPTIONAL);

    // Adding the same network with the same length again replaces that entry's mode.
    config.add(net::Netmask(net::IpAddress("10.1.0.0"), 16), AUTH_MODE_OPTIONAL);
    EXPECT_EQ(config.get(net::IpAddress("10.1.2.3")), AUTH_MODE_OPTIONAL);
    // The same network with another length is another entry.
    config.add(net::Netmask(net::IpAddress("10.1.0.0"), 24), AUTH_MODE_ENFORCED);
    EXPECT_EQ(config.get(net::IpAddress("10.1.0.9")), AUTH_MODE_ENFORCED);
    EXPECT_EQ(config.get(net::IpAddress("10.1.1.9")), AUTH_MODE_OPTIONAL);

    AuthConfig all;
    // A zero-length IPv4 mask covers every IPv4 address but no IPv6 one, not even ::, so those get
    // the default.
    all.add(net::Netmask(net::IpAddress("0.0.0.0"), 0), AUTH_MODE_DISABLED);
    EXPECT_EQ(all.get(net::IpAddress("203.0.113.1")), AUTH_MODE_DISABLED);
    EXPECT_EQ(all.get(net::IpAddress("2001:db8::1")), AUTH_MODE_OPTIONAL);
    EXPECT_EQ(all.get(net::IpAddress("::")), AUTH_MODE_OPTIONAL);
    all.add(net::Netmask(net::IpAddress("2001:db8::"), 32), AUTH_MODE_ENFORCED);
    EXPECT_EQ(all.get(net::IpAddress("2001:db8::1")), AUTH_MODE_ENFORCED);
    EXPECT_EQ(all.get(net::IpAddress("32.1.13.184")), AUTH_MODE_DISABLED);
}
