/*
 * Tests for Header: lookups by name regardless of case, raw and stripped value styles, edits that
 * keep field order and set the modified flag, and refusal of names or values that would break the
 * header text. stripCommentWhitespace is checked on comments, quoted strings, folds and trailing
 * blanks. A failed lookup throws HeaderNotFound, while a refused edit leaves the fields and flag
 * as they were.
 */
#include "libdebug/tests/MessageOf.h"
#include "libmime/Header.h"
#include "libmime/HeaderNotFound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::mime;
using debug::test::assertionOf;
using debug::test::messageOf;

namespace {

// Renders each field as "name:value|" in header order, so order, spelling and values are checked
// in one comparison.
std::string fieldsOf(const Header& header)
{
    std::string text;
    for (const Header::Field& field : header)
        text += field.first + ":" + field.second + "|";
    return text;
}

// Clears the modified flag after building, so each test sees only the changes of its own edits.
Header headerOf(std::initializer_list<Header::Field> fields)
{
    Header header;
    for (const Header::Field& field : fields)
        header.append(field.first, field.second);
    header.setModified(false);
    return header;
}

} // namespace

TEST(HeaderTest, LookupsIgnoreTheCaseOfNames)
{
    const Header header = headerOf({{"Content-Type", "text/plain"}, {"Received", "one"}, {"RECEIVED", "two"}});
    EXPECT_TRUE(header.has("content-type"));
    EXPECT_EQ(2u, header.count("received"));
    EXPECT_EQ("one", header.first("Received"));
    EXPECT_EQ("two", header.last("received"));
    EXPECT_EQ("text/plain", header.last("CONTENT-TYPE"));
    std::vector<std::string> values{"stale"};
    // all() empties the output vector before filling it, so "stale" is gone even when nothing
    // matches.
    header.all("x-missing", values);
    EXPECT_TRUE(values.empty());
    header.all("Received", values);
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), values);
    // Lookups never set the modified flag.
    EXPECT_FALSE(header.isModified());
}

TEST(HeaderTest, MissingFieldsAreHeaderNotFound)
{
    const Header header;
    EXPECT_TRUE(header.empty());
    try {
        header.first("X-Missing");
        FAIL() << "no exception";
    } catch (const HeaderNotFound& e) {
        EXPECT_EQ("Header X-Missing not found", e.message());
        EXPECT_EQ("X-Missing", e.name());
    }
    EXPECT_THROW(header.last("X-Missing", STYLE_STRIPPED), HeaderNotFound);
}

TEST(HeaderTest, StylesGiveRawOrStrippedValues)
{
    const Header header = headerOf({{"Subject", "first\r\n\tsecond (note)"}});
    EXPECT_EQ("first\r\n\tsecond (note)", header.first("Subject", STYLE_RAW));
    // The stripped style unfolds the line into one blank and drops the comment with the blanks
    // around it.
    EXPECT_EQ("first second", header.first("Subject", STYLE_STRIPPED));
    // Only the two styles exist; any other value fails an assertion.
    EXPECT_EQ("Invalid header style",
              assertionOf([&] { header.first("Subject", static_cast<HeaderStyle>(2)); }));
}

TEST(HeaderTest, EditsKeepOrderAndSetTheFlag)
{
    Header header = headerOf({{"A", "1"}, {"Subject", "x"}, {"B", "2"}, {"subject", "y"}, {"C", "3"}});
    // Removing an absent name changes nothing, so the flag stays clear.
    header.remove("X-Absent");
    EXPECT_FALSE(header.isModified());

    // replace removes each field with the name in any case and puts one field with the caller's
    // spelling where the first of them was.
    header.replace("Subject", "z");
    EXPECT_EQ("A:1|Subject:z|B:2|C:3|", fieldsOf(header));
    EXPECT_TRUE(header.isModified());

    header.setModified(false);
    // For an absent name replace appends at the end.
    header.replace("X-New", "v");
    EXPECT_EQ("A:1|Subject:z|B:2|C:3|X-New:v|", fieldsOf(header));
    EXPECT_TRUE(header.isModified());

    header.prepend("Received", "r");
    Header::iterator b = header.begin();
    // After the prepend the order is Received, A, Subject, B, so three steps reach B.
    std::advance(b, 3);
    // insert puts the field before the iterator and returns an iterator to the new field.
    Header::iterator inserted = header.insert(b, "Before-B", "i");
    EXPECT_EQ("Before-B", inserted->first);
    header.remove("a");
    EXPECT_EQ("Received:r|Subject:z|Before-B:i|B:2|C:3|X-New:v|", fieldsOf(header));
    // The iterator to a field stays valid while others are removed.
    EXPECT_EQ("B", b->first);

    Header other = headerOf({{"Only", "one"}});
    // After the swap both headers count as modified, even the one that was clear before.
    header.swap(other);
    EXPECT_EQ("Only:one|", fieldsOf(header));
    EXPECT_TRUE(header.isModified());
    EXPECT_TRUE(other.isModified());
    header.setModified(false);
    // clear sets the flag again after it was reset.
    header.clear();
    EXPECT_TRUE(header.empty());
    EXPECT_TRUE(header.isModified());
}

TEST(HeaderTest, EditsRefuseFieldsThatWouldBreakTheHeader)
{
    struct Case {
        std::string name;
        std::string value;
        const char* error;
    };
    // A fold, a CRLF or LF followed by white space, is allowed; a bare CR, a line break before a
    // non-blank, a trailing line break, a blank line and a NUL are not. A name may not be empty or
    // hold a blank, colon, tab or 8-bit byte.
    const Case cases[] = {
        {"X-Ok", "folded\r\n\tline", nullptr},
        {"X-Ok", "folded\n continuation", nullptr},
        {"X-Ok", "", nullptr},
        {"X-Ok", "8-bit \xe9 text", nullptr},
        {"X-Bad", "one\r\nInjected: field", "Invalid header value"},
        {"X-Bad", "one\nInjected: field", "Invalid header value"},
        {"X-Bad", "one\rInjected: field", "Invalid header value"},
        {"X-Bad", "ends in a line break\r\n", "Invalid header value"},
        {"X-Bad", "blank line\r\n\r\n body", "Invalid header value"},
        {"X-Bad", std::string("nul\0byte", 8), "Invalid header value"},
        {"", "value", "Invalid header name"},
        {"Two words", "value", "Invalid header name"},
        {"Colon:", "value", "Invalid header name"},
        {"Tab\t", "value", "Invalid header name"},
        {"\xe9t\xe9", "value", "Invalid header name"},
    };
    for (const Case& c : cases) {
        // Accepted fields expect the "no exception" text that messageOf gives back.
        const std::string expected = c.error ? c.error : "no exception";
        Header header = headerOf({{"Subject", "s"}});
        // All four edit methods apply the same checks.
        EXPECT_EQ(expected, messageOf([&] { header.append(c.name, c.value); })) << c.name << "/" << c.value;
        EXPECT_EQ(expected, messageOf([&] { header.prepend(c.name, c.value); })) << c.name;
        EXPECT_EQ(expected, messageOf([&] { header.insert(header.begin(), c.name, c.value); })) << c.name;
        EXPECT_EQ(expected, messageOf([&] { header.replace(c.name, c.value); })) << c.name;
        // A refused edit leaves the fields and the flag as they were.
        if (c.error) {
            EXPECT_EQ("Subject:s|", fieldsOf(header));
            EXPECT_FALSE(header.isModified());
        }
    }
}

TEST(HeaderTest, StripCommentWhitespace)
{
    // Comments nest and may hold an escaped parenthesis; quoted strings stay whole; an
    // unterminated comment drops the rest, while an unterminated quote stays. A fold becomes one
    // blank, a lone CR is dropped, inner tabs stay, outer blanks are trimmed, and a removed
    // comment leaves the blanks around it.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" \t\r\n ", ""},
        {"text/plain (comment) ;", "text/plain  ;"},
        {"1.0 (produced by a mailer)", "1.0"},
        {"first\r\n\tsecond", "first second"},
        {"\"quoted (not a comment)\"", "\"quoted (not a comment)\""},
        {"\"escaped \\\" quote (x)\" (y)", "\"escaped \\\" quote (x)\""},
        {"\"unterminated (x)", "\"unterminated (x)"},
        {"a (b (c) d) e", "a  e"},
        {"word (unterminated comment", "word"},
        {"a (escaped \\) paren) b", "a  b"},
        {"trailing\\", "trailing\\"},
        {"back\\slash", "back\\slash"},
        {"  leading and\ttabs  ", "leading and\ttabs"},
        {"cr\rdropped", "crdropped"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, Header::stripCommentWhitespace(c.first)) << c.first;
}

TEST(HeaderTest, CopiesKeepFieldsAndFlag)
{
    // The append after headerOf leaves the source modified, and the copy keeps that flag.
    Header header = headerOf({{"A", "1"}});
    header.append("B", "2");
    const Header copy(header);
    EXPECT_EQ("A:1|B:2|", fieldsOf(copy));
    EXPECT_TRUE(copy.isModified());
}
