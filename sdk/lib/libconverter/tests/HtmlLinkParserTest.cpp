// The link parser as the HTML converter uses it: with every flag, or with
// none; each case a value and the page's base URL.
#include "libconverter/HtmlLinkParser.h"
#include "libhtml/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace tamrix::converter;

namespace {

// Sets each of bits 0 to 31, so every flag the set can hold is on.
HtmlLinkParserFlags everyFlag()
{
    HtmlLinkParserFlags flags;
    for (int bit = 0; bit < 32; ++bit)
        flags.set(static_cast<HtmlLinkParserFlag>(bit));
    return flags;
}

// The mixed-case host shows that the stored base is lowercased, as BaseTakesOnlyLinks checks.
const char* const BASE_HREF = "http://www.Base.com/dir/";
// "www.base.com/dir" and the "/" before a rebased link.
const std::size_t BASE_PREFIX = 17;

} // namespace

TEST(HtmlLinkParserTest, ValuesToLinks)
{
    // "example.com/" is 12 bytes, so path255 is exactly 255 bytes, the longest link kept; one more
    // "p" and the parse gives "".
    const std::string path255 = "example.com/" + std::string(255 - 12, 'p');
    struct Case {
        bool flags;
        const char* base;
        std::string value;
        std::string link;
        bool mailto;
    };
    // Worked length cases: a rebased value of 238 "r" gives 17 + 238 = 255 bytes and is kept,
    // while 239 gives 256 and is dropped. A mailto or anchor base is ignored, so the relative
    // value stays unrebased.
    const Case cases[] = {
        {true, "", "HTTP://WWW.Example.COM/Path/File.HTML?q=1", "www.example.com/Path/File.HTML", false},
        {true, "", "http://example.com///", "example.com", false},
        {true, "", "http://Example.com:8080/", "example.com:8080", false},
        {true, "", "http://exa mple.com/a b", "example.com/a", false},
        {true, "", " \thttp://example.com/a\r\nb", "example.com/ab", false},
        {true, "", "mailto:John.Doe@Example.COM?subject=Hi", "john.doe@example.com", true},
        {true, "", "MAILTO:a@b.com x@y.com", "a@b.com", true},
        {true, "", "http://x.com/go?to=mailto:Bob@Host.org", "bob@host.org", true},
        {true, "", "#top", "", false},
        {true, BASE_HREF, "page.html", "www.base.com/dir/page.html", false},
        {true, BASE_HREF, "/Other/Page.HTML", "www.base.com/dir/Other/Page.HTML", false},
        {true, BASE_HREF, "http://Other.com/X", "other.com/X", false},
        {true, "", "Index.html", "index.html", false},
        {true, "", "javascript:void(0)", "", false},
        {true, "", "http://192.168.1.1/admin", "", false},
        {true, "", "http://%77%77%77.example.com/", "www.example.com", false},
        {true, "", "http://www.example.com/a%20b", "www.example.com/a%20b", false},
        {true, "", "http://www.example.com/%zz%41", "www.example.com/%zz%41", false},
        {true, "", "http://www.example.com/%41%4", "www.example.com/%41%4", false},
        {true, "", "http://" + path255, path255, false},
        {true, "", "http://" + path255 + "p", "", false},
        {true, BASE_HREF, std::string(255 - BASE_PREFIX, 'r'),
         "www.base.com/dir/" + std::string(255 - BASE_PREFIX, 'r'), false},
        {true, BASE_HREF, std::string(256 - BASE_PREFIX, 'r'), "", false},
        {true, "mailto:a@b.com", "page.html", "page.html", false},
        {true, "#anchor", "Page.html", "page.html", false},
        {true, "", "", "", false},
        {false, "", "#top", "#top", false},
        {false, BASE_HREF, "//Rel/Path/", "Rel/Path", false},
        {false, "", "javascript:void(0)", "javascript:void(0)", false},
        {false, "", "http://192.168.1.1/admin", "192.168.1.1/admin", false},
        {false, "", "mailto:A@B.com", "a@b.com", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.flags ? "all flags, base '" : "no flag, base '") + std::string(c.base) + "', value '" +
                     c.value + "'");
        HtmlLinkParser parser("[A-Za-z]{2,7}", c.flags ? everyFlag() : HtmlLinkParserFlags());
        // An empty base string means setBase is never called.
        if (*c.base)
            parser.setBase(c.base);
        // mailto starts as the opposite of the expected value, so the check below proves parse
        // wrote it rather than left it.
        bool mailto = !c.mailto;
        EXPECT_EQ(c.link, parser.parse(c.value, mailto));
        EXPECT_EQ(c.mailto, mailto);
    }
}

TEST(HtmlLinkParserTest, BaseTakesOnlyLinks)
{
    HtmlLinkParser parser("[A-Za-z]{2,7}", everyFlag());
    // A mailto value and an anchor are not taken as a base; both leave base() empty.
    parser.setBase("mailto:a@b.com");
    EXPECT_EQ("", parser.base());
    parser.setBase("#top");
    EXPECT_EQ("", parser.base());
    parser.setBase(BASE_HREF);
    // A web base is stored without scheme or trailing slash and with the host lowercased.
    EXPECT_EQ("www.base.com/dir", parser.base());
}

// A link past MAX_LINK_LENGTH is dropped before the domain search, whose
// cost grows with the square of a link like this one up to the regex
// library's match limit (some 80 ms each at 4 KB).
TEST(HtmlLinkParserTest, LongLinkIsDroppedBeforeTheDomainSearch)
{
    HtmlLinkParser parser("[A-Za-z]{2,7}", everyFlag());
    std::string value = "http://";
    for (int label = 0; label < 2000; ++label)
        value += "a.";
    value += "abcdefg-";
    const double start = html::test::cpuSeconds();
    for (int round = 0; round < 50; ++round) {
        // mailto starts true so the check shows that the dropped link also clears it.
        bool mailto = true;
        EXPECT_EQ("", parser.parse(value, mailto));
        EXPECT_FALSE(mailto);
    }
    // 50 parses must fit in one second of CPU budget, which only holds if each long link is
    // dropped before the search.
    EXPECT_LT(html::test::cpuSeconds() - start, html::test::cpuBudget(1.0));
}
