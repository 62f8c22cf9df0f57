/*
 * Tests the <logging> section reader and the logrange value reader. The fixture registers one
 * message and one section in the LogConfig catalogues and supplies syslog defaults, since
 * <Messages> and <Sections> lines name catalogue entries. Sinks are checked in line order, ranges
 * across their short forms, and error texts both bare and, through OneSectionFile, with the file
 * line, including those of the SMTP protocol section's own <Messages> block.
 */
#include "libconfig/ConfigFileShim.h"
#include "libconfig/LoggingSection.h"
#include "libconfig/Logrange.h"
#include "libconfig/SmtpProtocolSection.h"
#include "libsmtp/SmtpProtocolConfig.h"
#include "libconfig/tests/ShimTable.h"
#include "libio/InputStream.h"
#include "libio/MemoryDevice.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
namespace cfg = tamrix::config::input_shims;

namespace {

// A log section named smtp covering every level, the name a <Sections> line refers to.
const log::SectionName SECTION_SMTP(log::Range::ALL, log::SectionInfo{"smtp"});
// A message with variable x in its default text, registered under connection-ok at INFO in the
// smtp section; connection-ok is the key a <Messages> line must use.
const log::MessageName MESSAGE_OK("ok %(x)", log::MessageInfo{"connection-ok", SECTION_SMTP, log::levels::INFO});

class LoggingSectionTest : public ::testing::Test {
protected:
    // The catalogues start out holding MESSAGE_OK and SECTION_SMTP; syslog sinks take their ident
    // from defaults.
    LoggingSectionTest()
    {
        defaults.ident = "sorvane";
        config.messages.set(MESSAGE_OK);
        config.sections.set(SECTION_SMTP);
    }

    // "" on success, else the failure's message.
    std::string parse(const std::string& text)
    {
        // The text must bring its own <logging> tags; errors have no file position.
        return shim_table::failure(text, cfg::logging_section(config, defaults));
    }

    log::SyslogConfig defaults;
    log::LogConfig config;
};

} // namespace

TEST_F(LoggingSectionTest, SinksInLineOrder)
{
    // consolelog and filelog both append to files in line order; errorlog and syslog have lists of
    // their own.
    ASSERT_EQ("", parse("<Logging>\n"
                        "  FileLog info-error \"/var/log/a-%Y.log\"\n"
                        "  consolelog warning TIMESTAMP \"%H\"\n"
                        "  filelog - \"/var/log/b.log\" timestamp \"%s\"  # comment\n"
                        "  errorlog -notice\n"
                        "  syslog warning local3\n"
                        "  defaulttimestamp \"%F\"\n"
                        "</logging>\n"));
    const log::Config& c = config.config;
    ASSERT_EQ(3u, c.files.size());
    EXPECT_EQ("/var/log/a-%Y.log", c.files[0].path);
    EXPECT_EQ(log::Range(log::levels::INFO, log::levels::ERROR), c.files[0].range);
    // A file sink without timestamp keeps an empty format.
    EXPECT_EQ("", c.files[0].timestampFormat);
    EXPECT_EQ("/dev/console", c.files[1].path);
    // A single level means that level up to EMERGENCY.
    EXPECT_EQ(log::Range(log::levels::WARNING, log::levels::EMERGENCY), c.files[1].range);
    EXPECT_EQ("%H", c.files[1].timestampFormat);
    // "-" alone covers all levels.
    EXPECT_EQ(log::Range::ALL, c.files[2].range);
    EXPECT_EQ("%s", c.files[2].timestampFormat);
    ASSERT_EQ(1u, c.errors.size());
    // "-notice" runs from DEBUG to NOTICE.
    EXPECT_EQ(log::Range(log::levels::DEBUG, log::levels::NOTICE), c.errors[0].range);
    ASSERT_EQ(1u, c.syslogs.size());
    EXPECT_EQ(log::FACILITY_LOCAL3, c.syslogs[0].facility);
    // ident comes from the defaults given to the section, not from the text.
    EXPECT_EQ("sorvane", c.syslogs[0].ident);
    EXPECT_EQ(log::Range(log::levels::WARNING, log::levels::EMERGENCY), c.syslogs[0].range);
    EXPECT_EQ("%F", c.timestampFormat);
}

TEST_F(LoggingSectionTest, Ranges)
{
    struct Case {
        const char* input;
        log::levels::Level from;
        log::levels::Level to;
    };
    // Levels may come high-first and in any case; an open lower end is DEBUG, an open upper end
    // EMERGENCY.
    const Case cases[] = {
        {"ERROR-info", log::levels::INFO, log::levels::ERROR},
        {"-", log::levels::DEBUG, log::levels::EMERGENCY},
        {"notice-", log::levels::NOTICE, log::levels::EMERGENCY},
        {"-Alert", log::levels::DEBUG, log::levels::ALERT},
        {"critical", log::levels::CRITICAL, log::levels::EMERGENCY},
    };
    for (const Case& c : cases) {
        // Preset to DEBUG-DEBUG so each case shows both ends written.
        log::Range range(log::levels::DEBUG, log::levels::DEBUG);
        const std::string text(c.input);
        io::MemoryDevice device(text);
        io::InputStream stream(device);
        // Reads the bare range from memory, outside any section.
        stream >> cfg::logrange(range);
        EXPECT_EQ(log::Range(c.from, c.to), range) << c.input;
    }
}

TEST_F(LoggingSectionTest, MessagesAndSections)
{
    // Catalogue keys and block tags match in any case, and of two lines for one message the later
    // wins.
    ASSERT_EQ("", parse("<logging>\n"
                        "<Messages>\n"
                        "  CONNECTION-OK \"first\"\n"
                        "  connection-ok \"later %(x)\"\n"
                        "</MESSAGES>\n"
                        "<sections>\n"
                        "  smtp warning-error\n"
                        "</sections>\n"
                        "</logging>\n"));
    EXPECT_EQ("later %(x)", config.messages.get(MESSAGE_OK));
    EXPECT_EQ(log::Range(log::levels::WARNING, log::levels::ERROR), config.sections.get(SECTION_SMTP));
}

TEST_F(LoggingSectionTest, Errors)
{
    struct Case {
        const char* input;
        const char* message;
    };
    // Errors inside <Messages> or <Sections> carry the block's name as a prefix before the inner
    // error. syslog needs a known facility after the blanks: cron is refused with one message, a
    // missing facility with another.
    const Case cases[] = {
        {"<logging>\nsyslog warning cron\n</logging>\n", "SysLog: log facility expected"},
        {"<logging>\nsyslog warning\n</logging>\n", "SysLog: whitespace expected"},
        {"<logging>\nsyslog warning \n</logging>\n", "SysLog: syslog facility expected"},
        {"<logging>\nfilelog loud \"/x\"\n</logging>\n", "FileLog: log level expected"},
        {"<logging>\nfilelog info \"/x\" timestamp\n</logging>\n", "FileLog: whitespace expected"},
        {"<logging>\nfilelog info \"/x\" timestamp x\n</logging>\n", "FileLog: Quote expected"},
        {"<logging>\nfilelog info \"/x\" stamp \"y\"\n</logging>\n", "FileLog: newline expected"},
        {"<logging>\nerrorlog\n</logging>\n", "ErrorLog: whitespace expected"},
        {"<logging>\nverbose yes\n</logging>\n", "unknown command  `verbose'"},
        {"<logging>\n<other>\n</logging>\n", "unknown section  `other' inside <logging> opened at line 1"},
        {"<logging>\n<messages>\nok \"x\"\n</messages>\n</logging>\n", "<Messages>: Undefined variable: ok"},
        {"<logging>\n<messages>\nconnection-ok \"%(x\"\n</messages>\n</logging>\n",
         "<Messages>: Syntax error in log message: missing `)'"},
        {"<logging>\n<messages>\nconnection-ok x\n</messages>\n</logging>\n",
         "<Messages>: connection-ok: Quote expected"},
        {"<logging>\n<messages>\n</messages> x\n</logging>\n", "<Messages>: </Messages>: newline expected"},
        {"<logging>\n<sections>\nsmtp info\n", "<Sections>: <sections> opened at line 2 is not closed"},
        {"<logging>\n<sections>\nimap info\n</sections>\n", "<Sections>: Undefined variable: imap"},
        {"<logging>\nfilelog info \"/x\"\n", "<logging> opened at line 1 is not closed"},
    };
    for (const Case& c : cases) {
        // A fresh LogConfig per case, refilled with the registered entries, so an earlier case's
        // partial changes cannot leak into the next.
        config = log::LogConfig();
        config.messages.set(MESSAGE_OK);
        config.sections.set(SECTION_SMTP);
        EXPECT_EQ(c.message, parse(c.input)) << c.input;
    }
}

namespace {

// One section as the only section of a file, for the position the file
// grammar adds to an error.
class OneSectionFile : public cfg::config_file_shim {
public:
    // Keeps only a reference, so the section must outlive this object.
    explicit OneSectionFile(const io::input_shim& section) : m_section(section) {}
    // Reads the one section unless the input is at its end.
    void parseFragment(io::InputStream& stream) const override
    {
        if (stream.peek() != -1)
            stream >> m_section;
    }

    // Parses the text as test.conf; "" on success, else the positioned message.
    std::string failure(const std::string& text) const
    {
        io::MemoryDevice device(text);
        io::InputStream stream(device);
        try {
            parseFile(stream, io::Path("test.conf"));
        } catch (const io::ParseFailed& e) {
            return e.message();
        }
        return "";
    }

private:
    const io::input_shim& m_section;
};

} // namespace

TEST_F(LoggingSectionTest, CatalogueErrorsNameTheirOwnLine)
{
    // Each catalogue error is positioned at the failing entry's own line, not at the line that
    // opens the block.
    const cfg::logging_section logging(config, defaults);
    const OneSectionFile file(logging);
    EXPECT_EQ("<Messages>: Undefined variable: ok, in 'test.conf' line 3",
              file.failure("<logging>\n<messages>\nok \"x\"\nconnection-ok \"y\"\n</messages>\n</logging>\n"));
    EXPECT_EQ("<Messages>: Syntax error in log message: missing `)', in 'test.conf' line 3",
              file.failure("<logging>\n<messages>\nconnection-ok \"%(x\"\n</messages>\n</logging>\n"));
    EXPECT_EQ("<Sections>: Undefined variable: imap, in 'test.conf' line 3",
              file.failure("<logging>\n<sections>\nimap info\n</sections>\n</logging>\n"));

    smtp::SmtpProtocolConfig protocol;
    const cfg::smtp_protocol_section server(protocol, "smtpserver");
    const OneSectionFile smtpFile(server);
    EXPECT_EQ("<Messages>: Undefined variable: ok, in 'test.conf' line 4",
              smtpFile.failure("<smtpserver>\n<messages>\nquit \"Bye\"\nok \"x\"\n</messages>\n</smtpserver>\n"));
    EXPECT_EQ("<Messages>: Syntax error in SMTP message: missing `)', in 'test.conf' line 3",
              smtpFile.failure("<smtpserver>\n<messages>\nquit \"%(x\"\n</messages>\n</smtpserver>\n"));
}
