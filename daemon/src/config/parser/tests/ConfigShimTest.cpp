// The daemon's configuration file root with its general and logging
// sections, read from text under a file name.
#include "config/parser/ConfigShim.h"

#include "common/Logging.h"
#include "common/tests/RecordingSink.h"
#include "config/Config.h"
#include "config/parser/LoggingSectionShim.h"
#include "config/parser/tests/ReadConfigText.h"
#include "libbase/Bindings.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "liblog/Log.h"
#include "libfridge/Logging.h"
#include "libsmtp/SmtpLogging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using tamrix::sorvane::config::Config;
namespace parser = tamrix::sorvane::config::parser;
namespace common = tamrix::sorvane::common;
using tamrix::sorvane::common::test::RecordingSink;

namespace {

std::string readRoot(Config& config, const std::string& text, const std::string& name = "sorvane.conf")
{
    return tamrix::sorvane::config::test::readConfigText(config, text, name);
}

std::string rootFailure(const std::string& text)
{
    // A fresh Config per call, so each failing text is read on its own and leaves nothing behind
    // for the next.
    Config config;
    return readRoot(config, text);
}


} // namespace

// Section tags match in any case, and a section may appear twice: the second <GENERAL> only sets
// pidfile, and its value replaces the first one while the other settings of the first section
// stay.
TEST(ConfigRoot, GeneralSectionInAnyCase)
{
    Config config;
    ASSERT_EQ("", readRoot(config, "# the daemon\n"
                                "<General>\n"
                                "  WorkingDirectory \"var/lib/sorvane\"\n"
                                "  daemonize yes\n"
                                "  changeroot \"/srv/mail\"\n"
                                "  pidfile \"/run/a.pid\"\n"
                                "  userid mail\n"
                                "</general>\n"
                                "\n"
                                "<GENERAL>\n"
                                "  pidfile \"/run/b.pid\"  # the second one wins\n"
                                "</GENERAL>\n"
                                "# trailing comment\n"));
    // One WorkingDirectory line feeds three places: the daemon settings, the general settings and
    // the sdk work directory, and it marks the directory as set.
    EXPECT_EQ(io::Path("var/lib/sorvane"), config.daemon.workingDirectory);
    EXPECT_EQ(io::Path("var/lib/sorvane"), config.general.workingDirectory);
    EXPECT_EQ(io::Path("var/lib/sorvane"), config.sdk.workDirectory());
    EXPECT_FALSE(config.sdk.workDirectory().isAbsolute());
    EXPECT_TRUE(config.isSet.workingDirectory);
    EXPECT_TRUE(config.daemon.daemonize);
    EXPECT_EQ(io::Path("/srv/mail"), config.daemon.chrootDirectory);
    EXPECT_EQ(io::Path("/run/b.pid"), config.daemon.pidFile);
    // "userid mail" without a colon sets the user and leaves the group empty.
    EXPECT_EQ("mail", config.daemon.userId.user);
    EXPECT_EQ("", config.daemon.userId.group);
    // Relative paths wait for validation.
    EXPECT_THROW(config.validate(), debug::Exception);
}

TEST(ConfigRoot, UserAndGroup)
{
    // Each row is a userid line and the user and group it must leave behind; the group follows a
    // colon and either side may be empty.
    const struct {
        const char* line;
        const char* user;
        const char* group;
    } rows[] = {
        {"userid mail:daemon", "mail", "daemon"}, {"userid :daemon", "", "daemon"}, {"userid mail", "mail", ""}};
    for (const auto& row : rows) {
        Config config;
        // Both fields start as "old" so the rows prove that reading replaces each field, even with
        // an empty value, rather than leaving an unset part alone.
        config.daemon.userId.user = "old";
        config.daemon.userId.group = "old";
        ASSERT_EQ("", readRoot(config, std::string("<general>\n") + row.line + "\n</general>\n")) << row.line;
        EXPECT_EQ(row.user, config.daemon.userId.user) << row.line;
        EXPECT_EQ(row.group, config.daemon.userId.group) << row.line;
    }
    // A default Config has the working directory unset, in contrast to the read in the test above.
    EXPECT_FALSE(Config().isSet.workingDirectory);
}

TEST(ConfigRoot, ErrorsNameTheFileAndLine)
{
    EXPECT_EQ("bad directive `<genral>', in 'sorvane.conf' line 3", rootFailure("\n# x\n<genral>\n</genral>\n"));
    EXPECT_EQ("directive expected, in 'sorvane.conf' line 1", rootFailure("* general\n"));
    EXPECT_EQ("bad directive `smtpserver', in 'sorvane.conf' line 1", rootFailure("smtpserver\n"));
    EXPECT_EQ("unknown command  `workdir', in 'sorvane.conf' line 2",
              rootFailure("<general>\nworkdir \"/x\"\n</general>\n"));
    EXPECT_EQ("unknown section  `inner' inside <general> opened at line 1, in 'sorvane.conf' line 2",
              rootFailure("<general>\n<inner>\n</inner>\n</general>\n"));
    // Errors from a command reader carry the command's name as a prefix ("UserId: ").
    EXPECT_EQ("UserId: user ID expected, in 'sorvane.conf' line 2", rootFailure("<general>\nuserid *\n</general>\n"));
    // A forgotten closing tag shows only at the next section: the error
    // points back at the section still open.
    EXPECT_EQ("unknown section  `smtprelay' inside <smtpserver> opened at line 3, in 'sorvane.conf' line 6",
              rootFailure("# gateway\n\n<smtpserver>\n  listenaddress 127.0.0.1:25\n\n<smtprelay>\n"
                          "  server 127.0.0.1:26\n</smtprelay>\n"));
    EXPECT_EQ("<smtpserver> opened at line 2 is not closed, in 'sorvane.conf' line 5",
              rootFailure("\n<smtpserver>\n  listenaddress 127.0.0.1:25\n# the end\n"));
    Config config;
    // The given name appears as is, here "-", in place of the default file name.
    EXPECT_EQ("bad directive `<x>', in '-' line 1", readRoot(config, "<x>\n", "-"));
}

// A forgotten or mistyped closing tag shows far from where its block
// began, often several blocks deep: every block reader names the block
// still open and the line that opened it.
TEST(ConfigRoot, ErrorsNameTheOpenBlockAtEveryDepth)
{
    // Each row pairs a configuration text with the whole error expected from it, including which
    // block is named, the line it opened at and the line where reading stopped. Some readers put
    // their own block names in front, as "<Recipient>: <MailActions>: " shows. Some say "bad
    // directive" and others "invalid keyword" for an unexpected opening tag.
    const struct {
        const char* text;
        const char* failure;
    } rows[] = {
        // The end of the file inside a nested block.
        {"<smtpserver>\n  listenaddress 127.0.0.1:25\n  <recipients>\n    domain example.test\n",
         "<recipients> opened at line 3 is not closed, in 'sorvane.conf' line 5"},
        {"<smtpserver>\n  <localdomains>\n    example.test\n",
         "<localdomains> opened at line 2 is not closed, in 'sorvane.conf' line 4"},
        {"<smtpserver>\n<recipients>\n<addresses>\na@example.test\n# end\n",
         "<addresses> opened at line 3 is not closed, in 'sorvane.conf' line 6"},
        {"<smtpserver>\n<permissions>\n<connect>\nallow 10.0.0.0/8\n",
         "<connect> opened at line 3 is not closed, in 'sorvane.conf' line 5"},
        {"<smtpserver>\n<batv>\n<exceptions>\n<recipients>\na@example.test\n",
         "<recipients> opened at line 4 is not closed, in 'sorvane.conf' line 6"},
        {"<smtpserver>\n<blacklists>\n<senderips>\n",
         "<SenderIps>: <senderips> opened at line 3 is not closed, in 'sorvane.conf' line 4"},
        {"<tls>\ncertificate \"a.pem\"\n", "<tls> opened at line 1 is not closed, in 'sorvane.conf' line 3"},
        {"<tls>\n<policy>\n<validation>\nencryption enforced\n",
         "<validation> opened at line 3 is not closed, in 'sorvane.conf' line 5"},
        {"<tls>\n<tlsverificationexception>\n10.0.0.0/8\n",
         "<tlsverificationexception> opened at line 2 is not closed, in 'sorvane.conf' line 4"},
        {"<usersettings>\nfeature spam on\n",
         "<usersettings> opened at line 1 is not closed, in 'sorvane.conf' line 3"},
        {"<usersettings>\n<recipient>\naddress a@example.test\n<mailactions>\n<mailtype>\n",
         "<Recipient>: <MailActions>: <MailType>: <mailtype> opened at line 5 is not closed, in 'sorvane.conf' "
         "line 6"},
        {"<logging>\n<messages>\nsmtp-connect \"x\"\n",
         "<Messages>: <messages> opened at line 2 is not closed, in 'sorvane.conf' line 4"},
        {"<smtpserver>\n<messages>\n",
         "<Messages>: <messages> opened at line 2 is not closed, in 'sorvane.conf' line 3"},
        {"<velocitor>\n<setup>\n\"a\" \"b\"\n",
         "<setup> opened at line 2 is not closed, in 'sorvane.conf' line 4"},
        // The closing tag of another block.
        {"<smtpserver>\n  listenaddress 127.0.0.1:25\n</smtprelay>\n",
         "closing tag `</smtprelay>' does not match <smtpserver> opened at line 1, in 'sorvane.conf' line 3"},
        {"<smtpserver>\n<recipients>\ndomain example.test\n</smtpserver>\n",
         "closing tag `</smtpserver>' does not match <recipients> opened at line 2, in 'sorvane.conf' line 4"},
        {"<smtpserver>\n<localdomains>\nexample.test\n</smtpserver>\n",
         "closing tag `</smtpserver>' does not match <localdomains> opened at line 2, in 'sorvane.conf' line 4"},
        {"<smtpserver>\n<recipients>\n<domains>\nexample.test\n</recipients>\n",
         "closing tag `</recipients>' does not match <domains> opened at line 3, in 'sorvane.conf' line 5"},
        {"<smtpserver>\n<spf>\n<nocheck>\n10.0.0.0/8\n</spf>\n",
         "closing tag `</spf>' does not match <nocheck> opened at line 3, in 'sorvane.conf' line 5"},
        {"<smtpserver>\n<dnsbl>\n<blacklist>\nscore 1\n</dnsbl>\n",
         "closing tag `</dnsbl>' does not match <blacklist> opened at line 3, in 'sorvane.conf' line 5"},
        {"<smtpserver>\n<batv>\n<exceptions>\n<clientips>\n10.0.0.1\n</exceptions>\n",
         "closing tag `</exceptions>' does not match <clientips> opened at line 4, in 'sorvane.conf' line 6"},
        {"<smtpserver>\n<authentication>\nrequiretls yes\n</smtpserver>\n",
         "closing tag `</smtpserver>' does not match <authentication> opened at line 2, in 'sorvane.conf' line 4"},
        {"<smtpserver>\n<blacklists>\n<recipient>\naddress a@example.test\n</blacklists>\n",
         "<Recipient>: closing tag `</blacklists>' does not match <recipient> opened at line 3, in 'sorvane.conf' "
         "line 5"},
        {"<smtprelay>\n<pool>\nname \"backup\"\n</smtprelay>\n",
         "closing tag `</smtprelay>' does not match <pool> opened at line 2, in 'sorvane.conf' line 4"},
        {"<spamengine>\n<nofilter>\nenable yes\n</spamengine>\n",
         "closing tag `</spamengine>' does not match <nofilter> opened at line 2, in 'sorvane.conf' line 4"},
        {"<tls>\n<policy>\ndomain example.test\n</tls>\n",
         "closing tag `</tls>' does not match <policy> opened at line 2, in 'sorvane.conf' line 4"},
        {"<tls>\n<tlsverificationexception>\n10.0.0.0/8\n</tls>\n",
         "closing tag `</tls>' does not match <tlsverificationexception> opened at line 2, in 'sorvane.conf' line 4"},
        {"<usersettings>\n<mailactions>\n<senderip>\nsource 10.0.0.0/8\nreject\n</mailactions>\n",
         "<MailActions>: <SenderIp>: closing tag `</mailactions>' does not match <senderip> opened at line 3, in "
         "'sorvane.conf' line 6"},
        {"<usersettings>\n<recipient>\n<domains>\nexample.test\n</recipient>\n",
         "<Recipient>: closing tag `</recipient>' does not match <domains> opened at line 3, in 'sorvane.conf' line 5"},
        {"<usersettings>\n</general>\n",
         "closing tag `</general>' does not match <usersettings> opened at line 1, in 'sorvane.conf' line 2"},
        {"<logging>\n<sections>\nsmtp info\n</logging>\n",
         "<Sections>: closing tag `</logging>' does not match <sections> opened at line 2, in 'sorvane.conf' line 4"},
        {"<velocitor>\n<setup>\n\"a\" \"b\"\n</velocitor>\n",
         "closing tag `</velocitor>' does not match <setup> opened at line 2, in 'sorvane.conf' line 4"},
        {"<snmp>\nenable yes\n</smtpserver>\n",
         "closing tag `</smtpserver>' does not match <snmp> opened at line 1, in 'sorvane.conf' line 3"},
        // The next block's opening tag after a forgotten closing tag.
        {"<smtpserver>\n<recipients>\ndomain example.test\n<localdomains>\nexample.test\n</localdomains>\n",
         "invalid keyword `<localdomains>' inside <recipients> opened at line 2, in 'sorvane.conf' line 4"},
        {"<smtpserver>\n<localdomains>\nexample.test\n<recipients>\n",
         "invalid keyword `<recipients>' inside <localdomains> opened at line 2, in 'sorvane.conf' line 4"},
        {"<smtpserver>\n<batv>\nenable yes\n<spf>\n",
         "bad directive `<spf>' inside <batv> opened at line 2, in 'sorvane.conf' line 4"},
        {"<tls>\n<policy>\ndomain example.test\n<policy>\n",
         "bad directive `<policy>' inside <policy> opened at line 2, in 'sorvane.conf' line 4"},
        {"<usersettings>\n<recipient>\naddress a@example.test\n<recipient>\n",
         "<Recipient>: invalid keyword `<recipient>' inside <recipient> opened at line 2, in 'sorvane.conf' line 4"},
    };
    // Every row is read into its own fresh Config through rootFailure.
    for (const auto& row : rows)
        EXPECT_EQ(row.failure, rootFailure(row.text)) << row.text;
}

// Message and section names in <logging> override the registered defaults, and names match in any
// case ("GUARDLINE-THROTTLED-CONNECT").
TEST(ConfigRoot, LoggingOverridesRegisteredNames)
{
    Config config;
    // Three filelog lines with the same level still yield three file targets, while syslog takes a
    // level range and a facility.
    ASSERT_EQ("", readRoot(config, "<logging>\n"
                                "  syslog notice-error local2\n"
                                "  filelog info \"/var/log/a.log\"\n"
                                "  filelog info \"/var/log/b.log\"\n"
                                "  filelog info \"/var/log/c.log\"\n"
                                "  <messages>\n"
                                "    GUARDLINE-THROTTLED-CONNECT \"throttled %(peer)\"\n"
                                "    smtp-connect \"hello %(peer)\"\n"
                                "  </messages>\n"
                                "  <sections>\n"
                                "    guardline warning-error\n"
                                "  </sections>\n"
                                "</logging>\n"));
    ASSERT_EQ(1u, config.log.config.syslogs.size());
    const log::SyslogConfig& syslog = config.log.config.syslogs[0];
    // The syslog ident is "sorvane" though the text names none, and "notice-error" becomes the
    // range from NOTICE to ERROR.
    EXPECT_EQ("sorvane", syslog.ident);
    EXPECT_EQ(log::FACILITY_LOCAL2, syslog.facility);
    EXPECT_EQ(1u, syslog.keepOpen);
    EXPECT_EQ(log::Range(log::levels::NOTICE, log::levels::ERROR), syslog.range);
    EXPECT_EQ(3u, config.log.config.files.size());

    EXPECT_EQ("throttled %(peer)", config.log.messages.get(common::NOTICE_GUARDLINE_THROTTLED_CONNECT));
    EXPECT_EQ("hello %(peer)", config.log.messages.get(smtp::logging::NOTICE_SMTP_CONNECT));
    EXPECT_EQ(log::Range(log::levels::WARNING, log::levels::ERROR),
              config.log.sections.get(common::LOG_SECTION_GUARDLINE));

    // Through a log: the guardline section now drops its notices, the
    // others still print with their texts.
    RecordingSink sink;
    // The log is built from the overridden message texts and section ranges, so what reaches the
    // sink shows both overrides in effect.
    const log::Log log(sink, config.log.messages, config.log.sections);
    // The peer binding fills %(peer) in the texts; the connection-id binding appears as the "[C1]"
    // prefix in the ACL notice's default text.
    base::Bindings bindings;
    bindings.set("peer", "[192.0.2.1]");
    bindings.set("connection-id", "C1");
    // Dropped: this notice belongs to the guardline section, whose range now starts at WARNING.
    // The smtp-connect notice prints its overridden text, and the ACL notice prints its default
    // one.
    log.log(common::NOTICE_GUARDLINE_THROTTLED_CONNECT, bindings);
    log.log(smtp::logging::NOTICE_SMTP_CONNECT, bindings);
    log.log(common::NOTICE_ACL_CONNECT_DENIED, bindings);
    EXPECT_EQ((std::vector<std::string>{"hello [192.0.2.1]", "[C1]   Connect denied for [192.0.2.1]"}),
              sink.lines);
}

// Every name in this list must be accepted in <messages>, and each of the eight section names in
// <sections>; a name the daemon does not register would make the read fail.
TEST(ConfigRoot, TheDaemonsNamesAreRegistered)
{
    const char* const names[] = {
        "general-start", "general-shutdown", "general-reconfigure", "smtp-connect", "smtp-disconnect", "smtp-helo",
        "smtp-mailfrom", "smtp-rcptto", "smtp-data", "smtp-endofdata", "smtp-reset", "smtp-quit", "smtp-xclient",
        "smtp-xforward", "smtp-auth", "smtp-starttls", "smtp-tlsupgraded", "smtp-tlsupgradefailed",
        "smtp-syntax-error", "smtp-syntax-error-connection", "smtp-reject", "smtp-reject-connection",
        "guardline-throttled-connect", "guardline-throttled-mailfrom", "guardline-throttled-rcptto",
        "guardline-blacklisted-connect", "guardline-blacklisted-mailfrom", "guardline-blacklisted-rcptto",
        "guardline-invalid-rcptto", "guardline-highload", "guardline-greylisted-connect",
        "guardline-greylisted-rcptto", "acl-connect-denied", "acl-relay-denied", "acl-xclient-denied",
        "acl-xforward-denied", "relay-address-denied", "batv-denied", "batv-delayed-deny", "spf-helo-denied",
        "spf-helo-temporary-reject", "spf-helo-permanent-reject", "spf-mailfrom-denied",
        "spf-mailfrom-temporary-reject", "spf-mailfrom-permanent-reject", "spf-result",
        "check-mailfrom-permanent-reject", "check-mailfrom-temporary-reject", "check-rcptto-permanent-reject",
        "check-rcptto-temporary-reject", "tls-not-encrypted", "tls-verification-failed", "auth-failed",
        "blacklist-ip", "blacklist-mailfrom", "dnsbl-reject", "invalid-recipient", "arbiter-scan",
        "arbiter-rescan", "arbiter-action", "relay-delivery", "relay-delivery-failed"
    };
    std::string text = "<logging>\n<messages>\n";
    for (const char* name : names)
        text += std::string(name) + " \"x\"\n";
    text += "</messages>\n<sections>\n";
    for (const char* name : {"general", "smtp", "relay", "arbiter", "ldap", "fridge", "guardline", "snmp"})
        text += std::string(name) + " error\n";
    text += "</sections>\n</logging>\n";
    Config config;
    ASSERT_EQ("", readRoot(config, text));
    // Pins the list at 62 names, so dropping or adding one shows up as a failure here as well.
    EXPECT_EQ(62u, sizeof(names) / sizeof(names[0]));
    EXPECT_EQ("x", config.log.messages.get(common::NOTICE_RELAY_DELIVERY_FAILED));
    // A single level given to a section, here "error", becomes the range from that level up to
    // EMERGENCY.
    EXPECT_EQ(log::Range(log::levels::ERROR, log::levels::EMERGENCY),
              config.log.sections.get(tamrix::fridge::logging::LOG_SECTION_FRIDGE));

    // Others of the catalogues cannot be overridden.
    for (const char* name : {"smtp-abort-connection", "module-start"})
        EXPECT_EQ(0u, rootFailure("<logging>\n<messages>\n" + std::string(name) + " \"x\"\n</messages>\n</logging>\n")
                          .find("<Messages>: Undefined variable: " + std::string(name) + ", in 'sorvane.conf' line "))
            << name;
}

TEST(ConfigRoot, LoggingErrors)
{
    // An unclosed "%(" in a message text fails the read with a syntax error about the log message.
    EXPECT_NE(std::string::npos, rootFailure("<logging>\n<messages>\nsmtp-connect \"%(peer\"\n</messages>\n</logging>\n")
                                     .find("Syntax error in log message"));
    // "syslog" with only a level is refused, and the error carries the "SysLog: " prefix.
    EXPECT_NE(std::string::npos, rootFailure("<logging>\nsyslog warning\n</logging>\n").find("SysLog: "));

    // A second logging section keeps what the first one set.
    Config config;
    // The second, empty <logging> section must not reset the snmp range set by the first.
    ASSERT_EQ("", readRoot(config, "<logging>\n<sections>\nsnmp error\n</sections>\n</logging>\n"
                                "<logging>\n</logging>\n"));
    EXPECT_EQ(log::Range(log::levels::ERROR, log::levels::EMERGENCY),
              config.log.sections.get(common::LOG_SECTION_SNMP));
}
