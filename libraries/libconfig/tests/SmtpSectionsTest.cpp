/*
 * Tests the <smtpserver> protocol section and the <relay> section by wrapping a body in the
 * section's tags and reading it with shim_table::failure, which gives "" on success and the
 * failure message otherwise. The record tests check which fields each directive sets, that
 * keywords and tags match in any case, and that repeated directives keep the last value. The error
 * table fixes the exact messages.
 */
#include "libconfig/SmtpProtocolSection.h"
#include "libconfig/SmtpRelaySection.h"
#include "libconfig/tests/ShimTable.h"
#include "libsmtp/SmtpMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
namespace cfg = tamrix::config::input_shims;

namespace {

using shim_table::failure;

// "" on success, else the failure's message.
std::string parseProtocol(smtp::SmtpProtocolConfig& config, const std::string& body)
{
    return failure("<smtpserver>\n" + body + "</smtpserver>\n", cfg::smtp_protocol_section(config, "smtpserver"));
}

// One relay section fills two records: servers, helo and timeout go to the factory, and the pool
// sizes go to pool.
std::string parseRelay(smtp::SmtpClientFactoryConfig& factory, smtp::SmtpClientPoolConfig& pool,
                       const std::string& body)
{
    return failure("<relay>\n" + body + "</relay>\n", cfg::smtp_relay_section(factory, pool, "relay"));
}

} // namespace

TEST(SmtpSections, ProtocolSectionFillsTheRecord)
{
    smtp::SmtpProtocolConfig config;
    // Two extensions are set beforehand, so the test can show that extension lines change only the
    // bits they name: PIPELINING is cleared, DSN stays set and VRFY is added.
    config.extensions.set(smtp::EXTENSION_PIPELINING);
    config.extensions.set(smtp::EXTENSION_DSN);
    ASSERT_EQ("", parseProtocol(config, "ConnectionTimeout -5\n"
                                        "datatimeout 2m\n"
                                        "maxmailsize 4294967295\n"
                                        "maxrecipients 7\n"
                                        "maxinvalidcommands 3\n"
                                        "helohostname LocalHost\n"
                                        "extension PIPELINING false\n"
                                        "extension vrfy yes\n"
                                        "tlsonconnect yes\n"
                                        "<Messages>\n"
                                        "  QUIT \"Bye %(name) 100%%\"\n"
                                        "  quit \"See you\"\n"
                                        "</MESSAGES>\n"));
    // A negative ConnectionTimeout is expected to leave 0, and datatimeout 2m lands in
    // commandTimeout as 120 seconds.
    EXPECT_EQ(0.0, config.sessionTimeout);
    EXPECT_EQ(120.0, config.commandTimeout);
    // The largest 32-bit unsigned value is accepted here, while ErrorTexts shows one more being
    // refused for maxrecipients.
    EXPECT_EQ(4294967295u, config.maxMailsize);
    EXPECT_EQ(7u, config.maxRecipients);
    EXPECT_EQ(3u, config.maxInvalidCommands);
    // "LocalHost" is stored in lower case, but the second parse keeps "Mail.Example.COM" exactly
    // as written.
    EXPECT_EQ("localhost", config.domain);
    EXPECT_TRUE(config.tlsOnConnect);
    EXPECT_FALSE(config.extensions.isSet(smtp::EXTENSION_PIPELINING));
    EXPECT_TRUE(config.extensions.isSet(smtp::EXTENSION_DSN));
    EXPECT_TRUE(config.extensions.isSet(smtp::EXTENSION_VRFY));
    // The later quit line replaces the earlier QUIT, and "100%%" was accepted as an escaped
    // percent sign. A message the section does not name keeps its default text.
    EXPECT_EQ("See you", config.messages.get(smtp::SMTP_MSG_QUIT));
    EXPECT_EQ("Send HELO/EHLO first", config.messages.get(smtp::SMTP_MSG_HELO_FIRST));

    // The same record is parsed a second time, and only the two named fields change.
    ASSERT_EQ("", parseProtocol(config, "connectiontimeout 90\nhelohostname Mail.Example.COM\n"));
    EXPECT_EQ(90.0, config.sessionTimeout);
    EXPECT_EQ("Mail.Example.COM", config.domain);
}

TEST(SmtpSections, RelaySectionFillsTheRecords)
{
    smtp::SmtpClientFactoryConfig factory;
    smtp::SmtpClientPoolConfig pool;
    ASSERT_EQ("", parseRelay(factory, pool, "server b.example.com:2525 prio 10\n"
                                            "server 127.0.0.1\n"
                                            "Server a.example.com PRIO 10\n"
                                            "server 127.0.0.1\n"
                                            "helo relay.example.org\n"
                                            "datatimeout 90\n"
                                            "maxpoolsize 4\n"
                                            "maxmailsperconnection 9\n"
                                            "maxpoolsize 5\n"));
    // Servers are grouped by priority, and a line without prio falls into group 0, which makes two
    // groups here.
    ASSERT_EQ(2u, factory.servers.size());
    const std::vector<net::HostPort> zero(factory.servers[0].begin(), factory.servers[0].end());
    const std::vector<net::HostPort> ten(factory.servers[10].begin(), factory.servers[10].end());
    ASSERT_EQ(2u, zero.size());
    EXPECT_EQ(net::HostPort("127.0.0.1", 25), zero[0]);
    EXPECT_EQ(net::HostPort("127.0.0.1", 25), zero[1]);
    ASSERT_EQ(2u, ten.size());
    EXPECT_EQ(net::HostPort("b.example.com", 2525), ten[0]);
    EXPECT_EQ(net::HostPort("a.example.com", 25), ten[1]);
    EXPECT_EQ("relay.example.org", factory.client.helo);
    EXPECT_EQ(base::Timeout(90.0), factory.client.commandTimeout);
    // maxpoolsize is given twice, and the second value, 5, is the one kept.
    EXPECT_EQ(5u, pool.maxPoolSize);
    EXPECT_EQ(9u, pool.maxMailsPerConnection);
}

TEST(SmtpSections, ErrorTexts)
{
    // relay chooses which of the two parsers reads body.
    struct Case {
        bool relay;
        const char* body;
        const char* message;
    };
    // This is the message for an extension name outside the accepted list; "size" below triggers
    // it.
    const std::string extensions = "Extension: 'vrfy', '8bitmime', 'xclient', 'xforward', 'auth', 'pipelining' or 'dsn'";
    const Case cases[] = {
        {false, "x 1\n", "unknown command  `x'"},
        {true, "x 1\n", "unknown command  `x'"},
        {false, "<other>\n</other>\n", "unknown section  `other' inside <smtpserver> opened at line 1"},
        {true, "<messages>\n</messages>\n", "unknown section  `messages' inside <relay> opened at line 1"},
        {false, "connectiontimeout 90s\n", "ConnectionTimeout: newline expected"},
        {false, "maxrecipients 4294967296\n", "MaxRecipients: Number overflow"},
        {true, "maxpoolsize -1\n", "MaxPoolSize: Number expected"},
        {false, "helohostname mailhost\n", "HeloHostname: domain name or 'localhost' expected"},
        {true, "helo mailhost\n", "Helo: domain name or 'localhost' expected"},
        {false, "<messages>\nok \"x\"\n</messages>\n", "<Messages>: Undefined variable: ok"},
        {false, "<messages>\nquit \"%(x\"\n</messages>\n", "<Messages>: Syntax error in SMTP message: missing `)'"},
        {false, "<messages>\nquit \"50%\"\n</messages>\n", "<Messages>: Syntax error in SMTP message: missing `('"},
        {false, "<messages>\nquit \"Bye\"\n",
         "<Messages>: closing tag `</smtpserver>' does not match <messages> opened at line 2"},
    };
    // Each case gets fresh records, so no earlier case can affect the message.
    for (const Case& c : cases) {
        smtp::SmtpProtocolConfig config;
        smtp::SmtpClientFactoryConfig factory;
        smtp::SmtpClientPoolConfig pool;
        const std::string got = c.relay ? parseRelay(factory, pool, c.body) : parseProtocol(config, c.body);
        EXPECT_EQ(c.message, got) << c.body;
    }
    smtp::SmtpProtocolConfig config;
    EXPECT_EQ(extensions, parseProtocol(config, "extension size yes\n"));
    const std::string eof = "<smtpserver>\n<messages>\nquit \"Bye\"\n";
    EXPECT_EQ("<Messages>: <messages> opened at line 2 is not closed",
              failure(eof, cfg::smtp_protocol_section(config, "smtpserver")));
}
