/*
 * Tests for the blacklists section grammar and for applyBlacklists. Table-driven cases cover the
 * accepted forms, the messages of hard failures and mismatches, and the placement of errors inside
 * a server section read as a whole file. The store tests read a block, apply it to a
 * BlacklistConfig, and ask it whether a client, sender and recipient are listed.
 */
#include "config/parser/ApplyBlacklists.h"
#include "config/parser/BlacklistsSectionShim.h"
#include "libconfig/tests/ShimTable.h"
#include "libconfig/BadDirective.h"
#include "libconfig/ConfigFileShim.h"
#include "libconfig/SectionShim.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/Path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
namespace parser = tamrix::sorvane::config::parser;
namespace store = tamrix::sorvane::config::policy;
namespace cfg = tamrix::config::input_shims;
using sorvane::policy::BlacklistReason;

namespace {

// Reads the text with blacklists_section into the record. The result is ""
// and the unread rest after "|", or the failure: "!" for a hard one, "?" for
// a mismatch, then its message.
std::string read(const std::string& text, parser::BlacklistsSection& record)
{
    return shim_table::run(text, parser::blacklists_section(record, 1));
}

// Each case reads into a fresh record, so cases do not affect one another.
std::string failure(const std::string& text)
{
    parser::BlacklistsSection record;
    return read(text, record);
}

// "=" marks an exact match and "*" marks subdomains; "*junk.example" therefore shows as
// "junk.example=*".
std::string flagsText(base::BitFlags<net::DomainScopeFlags> flags)
{
    return std::string(flags.isSet(net::MATCH_EXACT) ? "=" : "") + (flags.isSet(net::MATCH_SUBDOMAINS) ? "*" : "");
}

// Addresses come first, then domains, each after a space; an empty domain name shows as "(root)".
std::string show(const parser::EmailAddresses& addresses, const parser::DomainPatterns& domains)
{
    std::string text;
    for (const net::EmailAddress& a : addresses)
        text += " " + a.toString();
    for (const auto& d : domains)
        text += " " + (d.first.empty() ? std::string("(root)") : d.first.toString()) + flagsText(d.second);
    return text;
}

std::string show(const parser::Networks& networks)
{
    std::string text;
    for (const net::Netmask& n : networks)
        text += " " + n.toString();
    return text;
}

// "<blacklists>" around the lines.
std::string block(const std::string& lines)
{
    return "<blacklists>\n" + lines + "</blacklists>\n";
}

} // namespace

// The result "|  <next>\n" means success, with the following line unread, including its
// indentation.
TEST(BlacklistsSection, ReadsEveryFormInAnyCase)
{
    parser::BlacklistsSection record;
    ASSERT_EQ("|  <next>\n", read("  <BlackLists>   # the lists\n"
                                  "\n"
                                  "  <SenderIps>\n"
                                  "    Source 192.0.2.0/24\n"
                                  "    <SOURCES>\n"
                                  "      192.0.2.9/24\n"
                                  "      2001:db8::/32\n"
                                  "    </Sources>\n"
                                  "    source 192.0.2.0/24\n"
                                  "  </SENDERIPS>\n"
                                  "  <mailfroms>\n"
                                  "    ADDRESS spam@bad.example\n"
                                  "    Domain example.net\n"
                                  "    domain *.example.net  # the later line holds\n"
                                  "    <Addresses>\n"
                                  "      other@bad.example\n"
                                  "    </Addresses>\n"
                                  "    <DOMAINS>\n"
                                  "      *junk.example\n"
                                  "    </domains>\n"
                                  "  </MailFroms>\n"
                                  "  <Recipient>\n"
                                  "    Default\n"
                                  "    address boss@example.com\n"
                                  "    domain *.example.org\n"
                                  "    <senderips>\n"
                                  "    </senderips>\n"
                                  "    <MailFroms>\n"
                                  "      address a@one.example\n"
                                  "    </MailFroms>\n"
                                  "    <mailfroms>\n"
                                  "    </mailfroms>\n"
                                  "  </Recipient>\n"
                                  "</BLACKLISTS>\n"
                                  "  <next>\n",
                                  record));

    ASSERT_EQ(1u, record.senderIps.size());
    EXPECT_EQ(" 192.0.2.0/24 2001:db8::/32", show(record.senderIps.front().sources));
    ASSERT_EQ(1u, record.mailFroms.size());
    // The values come out sorted and without repeats. "example.net" is followed by
    // "*.example.net", and the later line holds, so its flags show as "*" alone.
    EXPECT_EQ(" other@bad.example spam@bad.example junk.example=* example.net*",
              show(record.mailFroms.front().addresses, record.mailFroms.front().domains));
    ASSERT_EQ(1u, record.recipients.size());
    const parser::RecipientBlacklistSection& recipient = record.recipients.front();
    // "Default" adds the root domain with both flags; "*.example.org" matches subdomains only.
    EXPECT_EQ(" boss@example.com (root)=* example.org*", show(recipient.addresses, recipient.domains));
    ASSERT_EQ(1u, recipient.senderIps.size());
    EXPECT_TRUE(recipient.senderIps.front().sources.empty());
    // Each mailfroms block stays a separate entry, even an empty one.
    ASSERT_EQ(2u, recipient.mailFroms.size());
    EXPECT_EQ(" a@one.example", show(recipient.mailFroms.front().addresses, recipient.mailFroms.front().domains));
    EXPECT_EQ("", show(recipient.mailFroms.back().addresses, recipient.mailFroms.back().domains));

    // The grammar appends to what it is given.
    ASSERT_EQ("", read(block("<senderips>\n</senderips>\n<recipient>\n</recipient>\n"), record));
    // A second read appends one senderips block and one recipient block to those already held.
    EXPECT_EQ(2u, record.senderIps.size());
    EXPECT_EQ(2u, record.recipients.size());
    // The second read has no mailfroms block, so the count stays at 1.
    EXPECT_EQ(1u, record.mailFroms.size());
}

TEST(BlacklistsSection, Failures)
{
    // Only the opening tag's line can mismatch ("?"); after it, every failure is hard ("!") and
    // carries the contexts of its enclosing blocks, outermost first.
    const std::vector<shim_table::Case> cases = {
        // The opening tag line may be something else's.
        {"<blacklist>\n", "?<blacklists> expected"},
        {"blacklists\n", "?<blacklists> expected"},
        {"<blacklists> x\n", "?newline expected"},
        // Past it, every failure is hard.
        {"<blacklists>\n", "!<blacklists> opened at line 1 is not closed"},
        {"<blacklists>\n  = 1\n</blacklists>\n", "!keyword expected"},
        {block("<sources>\n</sources>\n"), "!invalid keyword `<sources>' inside <blacklists> opened at line 1"},
        {block("source 10.0.0.0/8\n"), "!invalid keyword `source'"},
        {block("<senderips >\n"), "!invalid keyword `<senderips'"},
        {"<blacklists>\n</blacklists> x\n", "!</Blacklists>: newline expected"},
        {block("<senderips> x\n</senderips>\n"), "!<SenderIps>: newline expected"},
        // Nested descriptions, innermost last.
        {block("<recipient>\n<senderips>\nsource 10.0.0.0/33\n</senderips>\n</recipient>\n"),
         "!<Recipient>: <SenderIps>: Source: invalid netmask"},
        {block("<recipient>\n<senderips>\nsource\n"), "!<Recipient>: <SenderIps>: Source: whitespace expected"},
        {block("<senderips>\nsource host.example\n</senderips>\n"), "!<SenderIps>: Source: IP address expected"},
        {"<blacklists>\n<senderips>\n<sources>\n10.0.0.1\n",
         "!<SenderIps>: <Sources>: <sources> opened at line 3 is not closed"},
        {block("<senderips>\n<sources>\n10.0.0.0/40\n"), "!<SenderIps>: <Sources>: parsing of sources: invalid netmask"},
        {block("<senderips>\n</senderips> #\n</senderips>\n"),
         "!closing tag `</senderips>' does not match <blacklists> opened at line 1"},
        {block("<senderips>\n</SenderIps> x\n"), "!<SenderIps>: </SenderIps>: newline expected"},
        {block("<recipient>\n<recipient>\n"),
         "!<Recipient>: invalid keyword `<recipient>' inside <recipient> opened at line 2"},
        {block("<recipient>\n<sources>\n"),
         "!<Recipient>: invalid keyword `<sources>' inside <recipient> opened at line 2"},
        {block("<recipient>\ndefault x\n"), "!<Recipient>: Default: newline expected"},
        {block("<recipient>\nDefault\n</recipient> x\n"), "!<Recipient>: </Recipient>: newline expected"},
        {block("<recipient>\naddress bad\n"), "!<Recipient>: parsing of e-mail addresses: @ expected"},
        {block("<recipient>\ndomain localhost\n"), "!<Recipient>: parsing of domains: . expected"},
        {block("<recipient>\n<domains>\nexample.com\n</addresses>\n"),
         "!<Recipient>: <Domains>: closing tag `</addresses>' does not match <domains> opened at line 3"},
        {block("<mailfroms>\ndefault\n</mailfroms>\n"), "!<Mailfroms>: invalid keyword `default'"},
        {block("<mailfroms>\n<senderips>\n"),
         "!<Mailfroms>: invalid keyword `<senderips>' inside <mailfroms> opened at line 2"},
        {block("<mailfroms>\naddress a@b.example c\n"), "!<Mailfroms>: parsing of e-mail addresses: newline expected"},
        {block("<mailfroms>\n</MailFroms> x\n"), "!<Mailfroms>: </MailFroms>: newline expected"},
        {"<blacklists>\n<recipient>\n<mailfroms>\n<addresses>\na@b.example\n",
         "!<Recipient>: <Mailfroms>: <Addresses>: <addresses> opened at line 4 is not closed"},
        {block("<recipient>\n<mailfroms>\n<addresses> x\n"), "!<Recipient>: <Mailfroms>: <Addresses>: newline expected"},
        // A block left open at the end of the input.
        {"<blacklists>\n<recipient>\naddress a@b.example\n",
         "!<Recipient>: <recipient> opened at line 2 is not closed"},
        {"<blacklists>\n<recipient>\n<mailfroms>\n# open\n",
         "!<Recipient>: <Mailfroms>: <mailfroms> opened at line 3 is not closed"},
        {"<blacklists>\n<senderips>\n", "!<SenderIps>: <senderips> opened at line 2 is not closed"},
    };
    // The input is streamed with a failing expectation to show which case broke.
    for (const shim_table::Case& c : cases)
        EXPECT_EQ(c.result, failure(c.input)) << c.input;
}

namespace {

// A server section around the blacklists, as the daemon's configuration has
// it: the block is read, then fed into the store.
class ServerSection : public cfg::section_shim {
public:
    // The section name "SmtpServer" is what the base class uses for its own messages and matching.
    explicit ServerSection(store::BlacklistConfig& store) : section_shim("SmtpServer"), m_store(store) {}

    // Only "blacklists" is handled here; any other subsection gets the base class's handling.
    void parseSubsection(const std::string& name, io::InputStream& stream) const override
    {
        if (name != "blacklists")
            return section_shim::parseSubsection(name, stream);
        parser::BlacklistsSection record;
        stream >> parser::blacklists_section(record, stream.line());
        // The record is applied to the store right after its block closes.
        parser::applyBlacklists(record, m_store);
    }

private:
    store::BlacklistConfig& m_store;
};

class Grammar : public cfg::config_file_shim {
public:
    void parseFragment(io::InputStream& stream) const override
    {
        // Empty input is accepted without reading a section.
        if (stream.peek() == -1)
            return;
        const ServerSection section(blacklists);
        // A section that does not match falls to processing_error, which yields the failure.
        stream >> io::input_shims::alternate(section, cfg::processing_error);
    }

    // mutable because parseFragment is const and still has to fill the store.
    mutable store::BlacklistConfig blacklists;
};

// Returns the failure message, or "" on success. The store is copied out only when the parse
// succeeds and a result pointer is given.
std::string parseFile(const std::string& text, store::BlacklistConfig* result = nullptr)
{
    Grammar grammar;
    io::MemoryDevice device(text);
    io::InputStream stream(device);
    try {
        grammar.parseFile(stream, io::Path("/etc/sorvane/test.conf"));
    } catch (const io::ParseFailed& e) {
        return e.message();
    }
    if (result)
        *result = grammar.blacklists;
    return "";
}

// "IP", "MAILFROM", or "-" when not listed (and the reason left alone).
std::string ask(const store::BlacklistConfig& blacklists, const std::string& client, const std::string& sender,
                const std::string& recipient)
{
    // 7 is a value the store is not asked to produce; it only detects whether isBlacklisted wrote
    // a reason.
    BlacklistReason reason = static_cast<BlacklistReason>(7);
    const auto address = [](const std::string& text) {
        // Empty text gives a default EmailAddress rather than parsing "".
        return text.empty() ? net::EmailAddress() : net::EmailAddress(text);
    };
    if (!blacklists.isBlacklisted(net::IpAddress(client), address(sender), address(recipient), reason))
        return reason == static_cast<BlacklistReason>(7) ? "-" : "reason changed";
    return reason == sorvane::policy::BLACKLIST_IP ? "IP" : "MAILFROM";
}

} // namespace

TEST(BlacklistsSection, PositionedInsideTheServerSection)
{
    EXPECT_EQ("<Recipient>: <SenderIps>: Source: invalid netmask, in '/etc/sorvane/test.conf' line 6",
              parseFile("<smtpserver>\n"
                        "  <blacklists>\n"
                        "    <recipient>\n"
                        "      default\n"
                        "      <SenderIps>\n"
                        "        source 10.0.0.0/33\n"));
    // For a block left open, the reported line is 5, one past the last line of the four-line
    // input.
    EXPECT_EQ("<Mailfroms>: <mailfroms> opened at line 3 is not closed, in '/etc/sorvane/test.conf' line 5",
              parseFile("<smtpserver>\n"
                        "<blacklists>\n"
                        "<mailfroms>\n"
                        "address a@b.example\n"));
    EXPECT_EQ("closing tag `</smtpserver>' does not match <blacklists> opened at line 2, in "
              "'/etc/sorvane/test.conf' line 3",
              parseFile("<smtpserver>\n"
                        "<blacklists>\n"
                        "</smtpserver>\n"));

    store::BlacklistConfig blacklists;
    ASSERT_EQ("", parseFile("<smtpserver>\n"
                            "  <blacklists>\n"
                            "    <senderips>\n"
                            "      source 192.0.2.0/24\n"
                            "    </senderips>\n"
                            "  </blacklists>\n"
                            "</smtpserver>\n",
                            &blacklists));
    EXPECT_EQ("IP", ask(blacklists, "192.0.2.1", "a@b.example", "u@example.com"));
}

TEST(ApplyBlacklists, StoreAnswers)
{
    struct Question {
        std::string client;
        std::string sender;
        std::string recipient;
        std::string expected;
    };
    struct Case {
        const char* name;
        std::string lines;
        std::vector<Question> questions;
    };
    const std::vector<Case> cases = {
        {"top-level blocks list for every recipient",
         "<senderips>\nsource 192.0.2.0/24\n<sources>\n2001:db8::/32\n</sources>\n</senderips>\n"
         "<mailfroms>\naddress spam@bad.example\ndomain *.spam.example\n<domains>\njunk.example\n</domains>\n"
         "</mailfroms>\n",
         {{"192.0.2.7", "", "u@example.com", "IP"},
          {"192.0.2.7", "a@ok.example", "postmaster", "IP"},
          {"2001:db8::5", "a@ok.example", "u@example.com", "IP"},
          {"198.51.100.1", "spam@bad.example", "u@example.com", "MAILFROM"},
          {"198.51.100.1", "SPAM@BAD.EXAMPLE", "postmaster", "MAILFROM"},
          {"198.51.100.1", "a@x.spam.example", "u@example.com", "MAILFROM"},
          {"198.51.100.1", "a@spam.example", "u@example.com", "-"},
          {"198.51.100.1", "a@junk.example", "u@example.com", "MAILFROM"},
          {"198.51.100.1", "a@x.junk.example", "u@example.com", "-"},
          {"198.51.100.1", "", "u@example.com", "-"}}},
        {"default with client networks lists them for every recipient",
         "<recipient>\ndefault\n<senderips>\nsource 10.0.0.0/8\n</senderips>\n</recipient>\n",
         {{"10.1.1.1", "", "u@example.com", "IP"},
          {"10.1.1.1", "a@b.example", "postmaster", "IP"},
          {"11.0.0.1", "a@b.example", "u@example.com", "-"}}},
        {"every sender of two blocks for both recipient domains",
         "<recipient>\ndomain example.com\ndomain *.example.org\n<mailfroms>\naddress a@one.example\n</mailfroms>\n"
         "<mailfroms>\ndomain two.example\n</mailfroms>\n</recipient>\n",
         {{"192.0.2.1", "a@one.example", "u@example.com", "MAILFROM"},
          {"192.0.2.1", "b@two.example", "u@example.com", "MAILFROM"},
          {"192.0.2.1", "a@one.example", "u@mx.example.org", "MAILFROM"},
          {"192.0.2.1", "b@two.example", "u@mx.example.org", "MAILFROM"},
          {"192.0.2.1", "a@one.example", "u@example.org", "-"},
          {"192.0.2.1", "a@one.example", "u@mx.example.com", "-"},
          {"192.0.2.1", "b@x.two.example", "u@example.com", "-"}}},
        {"recipient addresses",
         "<recipient>\naddress Boss@Example.com\n<addresses>\ncfo@example.com\n</addresses>\n"
         "<senderips>\nsource 203.0.113.0/24\n</senderips>\n"
         "<mailfroms>\naddress x@y.example\ndomain *z.example\n</mailfroms>\n</recipient>\n",
         {{"203.0.113.9", "", "boss@EXAMPLE.com", "IP"},
          {"203.0.113.9", "", "cfo@example.com", "IP"},
          {"203.0.113.9", "", "other@example.com", "-"},
          {"198.51.100.1", "X@y.example", "Boss@example.com", "MAILFROM"},
          {"198.51.100.1", "a@mx.z.example", "cfo@example.com", "MAILFROM"},
          {"198.51.100.1", "a@z.example", "cfo@example.com", "MAILFROM"},
          {"198.51.100.1", "x@y.example", "other@example.com", "-"}}},
        {"a listed client is reported before a listed sender",
         "<recipient>\naddress u@example.com\n<mailfroms>\naddress s@bad.example\n</mailfroms>\n</recipient>\n"
         "<senderips>\nsource 192.0.2.0/24\n</senderips>\n",
         {{"192.0.2.1", "s@bad.example", "u@example.com", "IP"},
          {"198.51.100.1", "s@bad.example", "u@example.com", "MAILFROM"},
          {"198.51.100.1", "s@bad.example", "v@example.com", "-"}}},
        {"a repeated domain keeps the flags of its later line",
         "<mailfroms>\ndomain example.net\ndomain *.example.net\n</mailfroms>\n",
         {{"192.0.2.1", "a@example.net", "u@example.com", "-"},
          {"192.0.2.1", "a@mx.example.net", "u@example.com", "MAILFROM"}}},
        {"IPv4 and IPv6 rules stay apart",
         "<senderips>\nsource 0.0.0.0/0\n</senderips>\n",
         {{"192.0.2.1", "", "u@example.com", "IP"}, {"2001:db8::1", "", "u@example.com", "-"}}},
        {"empty blocks add nothing",
         "<senderips>\n</senderips>\n<mailfroms>\n</mailfroms>\n<recipient>\n</recipient>\n"
         "<recipient>\ndefault\n<senderips>\n<sources>\n</sources>\n</senderips>\n<mailfroms>\n</mailfroms>\n"
         "</recipient>\n",
         {{"192.0.2.1", "a@b.example", "u@example.com", "-"}, {"::1", "", "postmaster", "-"}}},
        {"a recipient block without recipients adds nothing",
         "<recipient>\n<senderips>\nsource 0.0.0.0/0\n</senderips>\n<mailfroms>\ndomain *b.example\n</mailfroms>\n"
         "</recipient>\n",
         {{"192.0.2.1", "a@b.example", "u@example.com", "-"}, {"192.0.2.1", "a@b.example", "postmaster", "-"}}},
        {"a recipient block without listed blocks adds nothing",
         "<recipient>\ndefault\naddress u@example.com\ndomain *example.com\n</recipient>\n",
         {{"192.0.2.1", "a@b.example", "u@example.com", "-"}, {"192.0.2.1", "", "v@mx.example.com", "-"}}},
    };
    // Each case builds a fresh record and a fresh store, so no case's rules leak into another.
    for (const Case& c : cases) {
        parser::BlacklistsSection record;
        // The lines are wrapped in the <blacklists> tags and must read completely; a failure stops
        // the test here.
        ASSERT_EQ("", read(block(c.lines), record)) << c.name;
        store::BlacklistConfig blacklists;
        parser::applyBlacklists(record, blacklists);
        for (const Question& q : c.questions)
            EXPECT_EQ(q.expected, ask(blacklists, q.client, q.sender, q.recipient))
                << c.name << ": " << q.client << " " << q.sender << " " << q.recipient;
    }
}
