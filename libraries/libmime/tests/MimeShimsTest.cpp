/*
 * Tests for the grammar shims used by the parser: RFC 2047 encoded words and plain text, MIME
 * parameter keys and values, RFC 2822 address lists, phrases, mailboxes and header lines. Each
 * shim is run over a TextInput stream by a helper that reports the unread rest and any ParseFailed
 * message. The tests pin down both the values read and where the stream stops, on success and on
 * failure.
 */
#include "libdebug/tests/MessageOf.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libmime/MimeShims.h"
#include "libmime/TextInput.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace tamrix::mime;
using debug::test::messageOf;

namespace {

// Runs the shim over the text and returns what is left unread, or the
// failure's message in brackets.
template <class Shim>
std::string run(const std::string& text, const Shim& shim)
{
    // The stream comes from a TextInput that holds the text, so it can be drained after the shim
    // has run.
    TextInput input(text);
    io::InputStream& stream = input.stream();
    try {
        shim.parse(stream);
    } catch (const io::ParseFailed& e) {
        std::string rest;
        // get() gives a negative value at the end of input.
        for (int c; (c = stream.get()) >= 0;)
            rest.push_back(static_cast<char>(c));
        return "[" + e.message() + "] " + rest;
    }
    std::string rest;
    for (int c; (c = stream.get()) >= 0;)
        rest.push_back(static_cast<char>(c));
    return rest;
}

// Joins the addresses with "," and nothing else, so "" means an empty list.
std::string joined(const AddressList& list)
{
    std::string text;
    for (const std::string& address : list)
        text += (text.empty() ? "" : ",") + address;
    return text;
}

} // namespace

TEST(MimeShimsTest, EncodedWords)
{
    std::string charset, encoding, text;
    EXPECT_EQ("", run("=?utf-8?Q?a_b?=", rfc2047_encoded_word(charset, encoding, text)));
    EXPECT_EQ("utf-8/Q/a_b", charset + "/" + encoding + "/" + text);
    EXPECT_EQ("", run("=?utf-8?q?a_b?=", rfc2047_encoded_word(charset, encoding, text)));
    // The encoding letter keeps the case in which it was written.
    EXPECT_EQ("q", encoding);

    // White space up to a following encoded word is consumed, other white
    // space is not, even before a "=?" that begins no word.
    EXPECT_EQ("=?us-ascii?B?eA==?=",
              run("=?utf-8?Q?a?= \r\n =?us-ascii?B?eA==?=", rfc2047_encoded_word(charset, encoding, text)));
    EXPECT_EQ("utf-8/Q/a", charset + "/" + encoding + "/" + text);
    EXPECT_EQ(" plain", run("=?utf-8?Q?a?= plain", rfc2047_encoded_word(charset, encoding, text)));
    EXPECT_EQ("   =?x", run("=?utf-8?Q?a?=   =?x", rfc2047_encoded_word(charset, encoding, text)));
    // The second word holds a space, so it is no encoded word and the blank before it stays
    // unread.
    EXPECT_EQ(" =?utf-8?Q?b c?=", run("=?utf-8?Q?a?= =?utf-8?Q?b c?=", rfc2047_encoded_word(charset, encoding, text)));

    // Not encoded words: the stream stays at the "=".
    EXPECT_EQ("[rfc2047 encoded word expected] =?utf-8?Q?a b?=",
              run("=?utf-8?Q?a b?=", rfc2047_encoded_word(charset, encoding, text)));
    // The "." makes the charset invalid, so the whole word is refused.
    EXPECT_EQ("[rfc2047 encoded word expected] =?utf.8?Q?ab?=",
              run("=?utf.8?Q?ab?=", rfc2047_encoded_word(charset, encoding, text)));
    EXPECT_EQ("[rfc2047 encoded word expected] =?utf-8?Q?ab",
              run("=?utf-8?Q?ab", rfc2047_encoded_word(charset, encoding, text)));

    EXPECT_EQ("", run("0123456789", rfc2047_plain_text(text)));
    EXPECT_EQ("0123456789", text);
    EXPECT_EQ("=x", run("=x", rfc2047_plain_text(text)));
    // At an "=" nothing is read, and the output is emptied instead of keeping "0123456789".
    EXPECT_EQ("", text);
    EXPECT_EQ("[rfc2047 token expected] ?", run("?", rfc2047_token(text)));
    EXPECT_EQ("[rfc2047 encoded text expected]  x", run(" x", rfc2047_encoded_text(text)));
}

TEST(MimeShimsTest, ParameterValues)
{
    std::string key, value;
    // Backslash pairs are unescaped, each pair giving its second character.
    EXPECT_EQ("", run("\"a \\\"b\\\\ c\"", mime_quoted_value(value)));
    EXPECT_EQ("a \"b\\ c", value);
    // An unterminated quote, or one ending in a backslash, fails only after all the input has been
    // consumed; a value that does not start with a quote fails without consuming anything.
    EXPECT_EQ("[Double-Quote expected] ", run("\"open", mime_quoted_value(value)));
    EXPECT_EQ("[Double-Quote expected] ", run("\"ends in \\", mime_quoted_value(value)));
    EXPECT_EQ("[Quoted String expected] x", run("x", mime_quoted_value(value)));

    // Blanks around "=" are skipped; an atom value stops at ";" but keeps "=" characters, while a
    // quoted one may hold ";".
    EXPECT_EQ("", run("charset  =   utf-8", mime_kvp(key, value)));
    EXPECT_EQ("charset=utf-8", key + "=" + value);
    EXPECT_EQ("; next", run("data=aGk==; next", mime_kvp(key, value)));
    EXPECT_EQ("aGk==", value);
    EXPECT_EQ("", run("name=\"a;b\"", mime_kvp(key, value)));
    EXPECT_EQ("a;b", value);
    EXPECT_EQ("[Key expected] =x", run("=x", mime_kvp(key, value)));
    EXPECT_EQ("[Value expected] ;", run(";", mime_atom_value(value)));
    // A backslash escapes the next character, so ";" and the blank become part of the atom, which
    // ends at the first unescaped blank.
    EXPECT_EQ(" rest", run("a\\;b\\ c rest", mime_atom_value(value)));
    EXPECT_EQ("a;b c", value);
    // Trailing blanks are consumed but left out of the value.
    EXPECT_EQ("", run("text/plain  ", mime_value(value)));
    EXPECT_EQ("text/plain", value);
}

TEST(MimeShimsTest, AddressLists)
{
    struct Case {
        const char* text;
        const char* addresses;
        const char* rest;
    };
    // A blank before a comma ends the list there; groups add their members and an empty group adds
    // none; a leading blank stops the list unless an angle address follows; "." ends a phrase, so
    // "Dr. Who" reads nothing; a bare local part gains a trailing "@".
    const Case cases[] = {
        {"a@example.test,b@example.test", "a@example.test,b@example.test", ""},
        {"a@example.test ,b@example.test", "a@example.test", " ,b@example.test"},
        {"Team: ;", "", ""},
        {"Team: a@example.test, b@example.test;, c@example.test", "a@example.test,b@example.test,c@example.test", ""},
        {" a@example.test", "", " a@example.test"},
        {" <a@example.test>", "a@example.test", ""},
        {"Dr. Who <who@example.test>", "", "Dr. Who <who@example.test>"},
        {"\"Doe, John\" <john@example.test>", "john@example.test", ""},
        {"John  \"the\"   Doe <john@example.test>, x@example.test", "john@example.test,x@example.test", ""},
        {"postmaster", "postmaster@", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Every case starts from "stale", and it is gone in each, so the list is emptied before it
        // is filled.
        AddressList list{"stale"};
        EXPECT_EQ(c.rest, run(c.text, rfc2822_address_list(list))) << c.text;
        EXPECT_EQ(c.addresses, joined(list)) << c.text;
    }
    AddressList list;
    // An unterminated quoted display name fails with all the input consumed.
    EXPECT_EQ("[Double-Quote expected] ", run("\"open <a@example.test>", rfc2822_address_list(list)));
    // A display name far longer than a stream's usual history.
    const std::string word(200, 'n');
    EXPECT_EQ("", run(word + " " + word + " " + word + " " + word + " <long@example.test>",
                      rfc2822_address_list(list)));
    EXPECT_EQ("long@example.test", joined(list));
}

TEST(MimeShimsTest, Phrases)
{
    std::string phrase = "stale";
    // Leading and inner blanks are consumed, quotes dropped and words joined by single blanks; the
    // phrase stops before "<".
    EXPECT_EQ("<x>", run("  \"quoted word\"   atom   <x>", rfc2822_phrase(phrase)));
    EXPECT_EQ("quoted word atom", phrase);
    EXPECT_EQ("[rfc 2822 phrase expected] <x>", run("<x>", rfc2822_phrase(phrase)));
    std::string display, address;
    EXPECT_EQ("", run("Name <n@example.test>", rfc2822_name_addr(display, address)));
    EXPECT_EQ("Name/n@example.test", display + "/" + address);
    // A mailbox cannot start with "@", and nothing is consumed.
    EXPECT_EQ("[rfc 2822 mailbox expected] @x", run("@x", rfc2822_mailbox(address)));
    AddressList group;
    EXPECT_EQ("[rfc 2822 address expected] ;", run(";", rfc2822_address(group)));
}

TEST(MimeShimsTest, HeaderLines)
{
    std::string name;
    const ParserFlagSet strict;
    const ParserFlagSet lenient(PARSER_LENIENT_HEADER_NAMES);
    EXPECT_EQ(": x", run("Content-Type: x", rfc2822_header_name(name, strict)));
    EXPECT_EQ("Content-Type", name);
    EXPECT_EQ("_Name: x", run("X-My_Name: x", rfc2822_header_name(name, strict)));
    EXPECT_EQ("X-My", name);
    // In strict mode "_" ends the name, and a doubled "-" fails with "A-" already consumed.
    EXPECT_EQ("[Sequence expected] -B: x", run("A--B: x", rfc2822_header_name(name, strict)));
    // Lenient mode accepts "_" and a doubled "-", though not an empty name.
    EXPECT_EQ(": x", run("X-My_Name: x", rfc2822_header_name(name, lenient)));
    EXPECT_EQ("X-My_Name", name);
    EXPECT_EQ(": x", run("A--B: x", rfc2822_header_name(name, lenient)));
    EXPECT_EQ("[Sequence expected] : x", run(": x", rfc2822_header_name(name, lenient)));
    const std::string longName(MAX_HEADER_NAME_LENGTH + 1, 'a');
    // Names one character over MAX_HEADER_NAME_LENGTH fail in both modes.
    EXPECT_EQ(0u, run(longName + ": x", rfc2822_header_name(name, strict)).find("[Size limit exceeded"));
    EXPECT_EQ(0u, run(longName + ": x", rfc2822_header_name(name, lenient)).find("[Size limit exceeded"));

    std::string value;
    // A lone CR stays in the value; a CRLF ends the value and is consumed.
    EXPECT_EQ("next", run("a\rb\r\nnext", rfc2822_header_value(value)));
    EXPECT_EQ("a\rb", value);
    EXPECT_EQ("", run("to the end", rfc2822_header_value(value)));
    EXPECT_EQ("to the end", value);
    // Without a CRLF the value runs to the end of input, a trailing CR included.
    EXPECT_EQ("", run("ends in CR\r", rfc2822_header_value(value)));
    EXPECT_EQ("ends in CR\r", value);
    EXPECT_EQ("x", run(" \t x", rfc2822_skip_ws));
    // Only blanks and tabs are skipped, not a line break.
    EXPECT_EQ("\r\n", run("\r\n", rfc2822_skip_ws));
}
