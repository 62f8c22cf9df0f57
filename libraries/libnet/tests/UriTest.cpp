/*
 * Checks Uri against expected values: parsing into protocol, host, path and query, printing,
 * setters, swap, clear, and ordering. A table drives the parse-and-print test, and every printed
 * form must parse back to the same text. The remaining tests pin down the default state, verbatim
 * setters, and comparisons in which only the host ignores case.
 */
#include "libnet/Uri.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace net {
namespace {

// One table row: the input text, the four parts it must split into, and what toString() must give.
// Each char pointer is compared with a std::string result through EXPECT_EQ.
struct UriCase {
    const char* text;
    const char* protocol;
    const char* host;
    const char* path;
    const char* query;
    const char* printed;
};

const UriCase URI_CASES[] = {
    {"ldap://server:389", "ldap", "server:389", "/", "", "ldap://server:389/"},
    {"ldaps://server/ou=x?cn?sub", "ldaps", "server", "/ou=x", "cn?sub", "ldaps://server/ou=x?cn?sub"},
    {"x://[::1]:636/a", "x", "[::1]:636", "/a", "", "x://[::1]:636/a"},
    {"server:389", "", "", "server:389", "", "server:389"},
    {"://server", "", "server", "/", "", "http://server/"},
    {"ldap://", "ldap", "", "/", "", "ldap:///"},
    {"", "", "", "", "", ""},
    {"ab", "", "", "ab", "", "ab"},
    {"?x", "", "", "", "x", "?x"},
    {"a?b://c", "", "", "a", "b://c", "a?b://c"},
    {"x:/y://z", "x:/y", "z", "/", "", "x:/y://z/"},
    {"ldap:///base", "ldap", "", "/base", "", "ldap:///base"},
    {"http://h/p#frag?q#r", "http", "h", "/p#frag", "q#r", "http://h/p#frag?q#r"},
    {"http://User@Host:8080/A%20b", "http", "User@Host:8080", "/A%20b", "", "http://User@Host:8080/A%20b"},
};

TEST(UriTest, ParsesAndPrintsTheTable)
{
    for (const UriCase& c : URI_CASES) {
        // All rows run in one test, so the trace names the failing input.
        SCOPED_TRACE(c.text);
        const Uri uri{std::string(c.text)};
        EXPECT_EQ(c.protocol, uri.protocol());
        EXPECT_EQ(c.host, uri.host());
        EXPECT_EQ(c.path, uri.path());
        EXPECT_EQ(c.query, uri.query());
        EXPECT_EQ(c.printed, uri.toString());
        // What was printed reads back as the same URI.
        EXPECT_EQ(uri.toString(), Uri(uri.toString()).toString());
    }
}

TEST(UriTest, EmptyClearAndSetters)
{
    Uri uri;
    EXPECT_TRUE(uri.empty());
    EXPECT_EQ("/", uri.toString());
    EXPECT_FALSE(Uri(std::string()).empty());

    uri.setProtocol("ldaps");
    uri.setHost("h:636");
    uri.setPath("dc=x");
    uri.setQuery("?");
    EXPECT_EQ("ldaps://h:636dc=x??", uri.toString());
    EXPECT_FALSE(uri.empty());

    Uri other(std::string("ldap://a/b?c"));
    uri.swap(other);
    EXPECT_EQ("ldap://a/b?c", uri.toString());
    // swap exchanges every part, so the setter-built host moves to other.
    EXPECT_EQ("h:636", other.host());

    uri.clear();
    EXPECT_TRUE(uri.empty());
    EXPECT_EQ("/", uri.toString());
    // After clear() the Uri equals a default-constructed one.
    EXPECT_EQ(Uri(), uri);
}

TEST(UriTest, HostsCompareWithoutCaseTheRestExactly)
{
    const Uri upperScheme(std::string("LDAP://server"));
    const Uri lowerScheme(std::string("ldap://server"));
    EXPECT_EQ(Uri(std::string("LDAP://Server")), upperScheme);
    EXPECT_FALSE(Uri(std::string("LDAP://Server")) < upperScheme);
    EXPECT_FALSE(upperScheme < Uri(std::string("LDAP://Server")));

    EXPECT_NE(lowerScheme, upperScheme);
    // The protocol compares exactly, and 'L' (0x4C) sorts before 'l' (0x6C).
    EXPECT_TRUE(upperScheme < lowerScheme);
    EXPECT_FALSE(lowerScheme < upperScheme);

    EXPECT_NE(Uri(std::string("ldap://h/A")), Uri(std::string("ldap://h/a")));
    EXPECT_NE(Uri(std::string("ldap://h/?A")), Uri(std::string("ldap://h/?a")));

    // Hosts equal but for case: the next field decides.
    EXPECT_TRUE(Uri(std::string("ldap://HOST/b")) < Uri(std::string("ldap://host/c")));
    EXPECT_TRUE(Uri(std::string("ldap://host/b")) < Uri(std::string("ldap://HOST/c")));
    // Hosts order by their lower-case form, then by length.
    EXPECT_TRUE(Uri(std::string("ldap://a/z")) < Uri(std::string("ldap://B/a")));
    EXPECT_TRUE(Uri(std::string("ldap://ab/z")) < Uri(std::string("ldap://abc/a")));
    // A proper prefix sorts first; bytes compare unsigned.
    EXPECT_TRUE(Uri(std::string("ldap://h/a")) < Uri(std::string("ldap://h/ab")));
    // The byte 0xE4 sorts after 'b' only because bytes compare unsigned; as a signed char it would
    // be negative.
    EXPECT_TRUE(Uri(std::string("ldap://h/a")) < Uri(std::string("ldap://h/\xe4")));
}

} // namespace
} // namespace net
} // namespace tamrix
