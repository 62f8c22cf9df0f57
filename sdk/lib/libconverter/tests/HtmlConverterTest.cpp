// The HTML converter: the text a reader sees, the links of attributes and
// of hidden text, the iframe count, the passes for tiny text and SCRIPT
// texts, the link cap, the tree builder's limits and the node counter.
#include "ConverterKit.h"

#include "libconverter/HtmlConverter.h"
#include "libhtml/CountingAllocator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tamrix;
using namespace tamrix::converter;
using namespace tamrix::converter_test;

namespace {

typedef std::vector<std::pair<std::uint32_t, std::string>> LinkList;

const std::uint32_t WEB_LINK = svproto::URI_TYPE_WEB;
const std::uint32_t EMAIL_LINK = svproto::URI_TYPE_EMAIL;

// Expects exactly one buffer of type text/plain and returns its text. EXPECT is used instead of
// ASSERT because this helper returns a value, and gtest's ASSERT can only be used in a void
// function.
std::string outputOf(const ConverterResult& result)
{
    EXPECT_EQ(1u, result.ioBuffers().size());
    // With no buffer, the placeholder makes the text comparison fail visibly instead of reading
    // front() of an empty list.
    if (result.ioBuffers().empty())
        return "<no buffer>";
    EXPECT_EQ("text/plain", result.ioBuffers().front()->contentType());
    return bufferText(*result.ioBuffers().front());
}

} // namespace

TEST(HtmlConverterTest, TextLinksAndIframesOfDocuments)
{
    // 120 bytes of visible text puts a page past the 100-byte line at which SCRIPT texts stop
    // being added to the output.
    const std::string longText(120, 'v');
    struct Case {
        const char* name;
        std::string html;
        std::string text;
        LinkList links;
        int iframes;
    };
    const Case cases[] = {
        {"empty input", "", "", {}, 0},
        {"two table cells", "<table><tr><td>A</td><td>B</td></tr></table>", "A B\n", {}, 0},
        {"P with two BR", "<p>x<br><br>y</p>", "x\n\ny\n", {}, 0},
        {"text, DIV, text", "a<div>b</div>c", "ab\nc\n", {}, 0},
        {"two IFRAMEs",
         "<iframe src='http://One.example.com/'></iframe><iframe src='http://two.example.com/x'></iframe>", "",
         {{WEB_LINK, "one.example.com"}, {WEB_LINK, "two.example.com/x"}}, 2},
        {"mailto link", "<a href='mailto:Someone@Example.com'>mail</a>", "mail\n",
         {{EMAIL_LINK, "someone@example.com"}}, 0},
        {"TITLE links, never its text",
         "<html><head><title>see www.title-link.com</title></head><body>text</body></html>", "text\n",
         {{WEB_LINK, "www.title-link.com"}}, 0},
        {"base URL of HEAD",
         "<html><head><base href='http://www.Base.com/dir/'></head><body><a href='Page.html'>x</a>"
         "<img src='/img/A.gif'></body></html>",
         "x\n", {{WEB_LINK, "www.base.com/dir/Page.html"}, {WEB_LINK, "www.base.com/dir/img/A.gif"}}, 0},
        {"anchors and broken links dropped", "<a href='#top'>t</a><a href='javascript:go()'>j</a>", "tj\n", {}, 0},
        {"second pass for tiny text", "<small><small>tiny text</small></small>", "tiny text\n", {}, 0},
        {"SCRIPT texts under 100 visible bytes", "<p>short</p><script>var a = 1;</script><script>b();</script>",
         "short\nvar a = 1;\nb();\n", {}, 0},
        {"no SCRIPT texts from 100 visible bytes", "<p>" + longText + "</p><script>var a = 1;</script>",
         longText + "\n", {}, 0},
        {"empty CDATA", "<p>a<![CDATA[]]>b</p>", "ab\n", {}, 0},
        {"hidden text stays out", "<body bgcolor=white><font color=white>hidden</font>shown</body>", "shown\n", {}, 0},
    };
    ConverterKit kit;
    HtmlConverter converter(false);
    kit.equip(converter);
    // Snapshot of the node allocator's leak reports. It must be unchanged after all conversions,
    // so every tree node made while converting has to be freed again.
    const std::uint64_t leaks = html::CountingAllocator<html::Node>::leakReports();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const base::UniquePtr<ConverterResult> result = kit.convert(converter, c.html);
        EXPECT_EQ(c.text, outputOf(*result));
        EXPECT_EQ(c.links, linksOf(*result));
        EXPECT_EQ(c.iframes, intVariable(*result, sdkbase::DANGEROUS_IFRAME));
        // FULL_SIZE is the input's byte count in every case, including 0 for empty input.
        EXPECT_EQ(static_cast<int>(c.html.size()), intVariable(*result, sdkbase::FULL_SIZE));
    }
    EXPECT_EQ(leaks, html::CountingAllocator<html::Node>::leakReports());
}

TEST(HtmlConverterTest, RawLinksKeepAnchorsAndRelativeLinks)
{
    ConverterKit kit;
    // With true, the expected links come out raw: the anchor and the javascript value are kept,
    // and the relative link is not joined to the base. Only its leading slash is dropped and its
    // case kept.
    HtmlConverter converter(true);
    kit.equip(converter);
    const base::UniquePtr<ConverterResult> result = kit.convert(
        converter, "<html><head><base href='http://www.base.com/'></head><body><a href='#Top'>t</a>"
                   "<a href='/Dir/Page.html'>p</a><a href='javascript:go()'>j</a></body></html>");
    EXPECT_EQ((LinkList{{WEB_LINK, "#Top"}, {WEB_LINK, "Dir/Page.html"}, {WEB_LINK, "javascript:go()"}}),
              linksOf(*result));
}

TEST(HtmlConverterTest, LinksStopAtOneThousand)
{
    // 1100 distinct links, 100 more than the cap, so the result must hold exactly 1000.
    std::string anchors;
    for (int i = 0; i < 1100; ++i)
        anchors += "<a href='http://host" + std::to_string(i) + ".example.com/'>x</a>";
    std::string almostFull;
    // 998 anchor links leave room for two of the three links written in the SCRIPT text, so
    // exactly two "hidden" links must appear.
    for (int i = 0; i < 998; ++i)
        almostFull += "<a href='http://host" + std::to_string(i) + ".example.com/'>x</a>";
    almostFull += "<script>www.hidden-one.com www.hidden-two.com www.hidden-three.com</script>";

    ConverterKit kit;
    HtmlConverter converter(false);
    kit.equip(converter);
    EXPECT_EQ(1000u, kit.convert(converter, anchors)->links().size());
    const base::UniquePtr<ConverterResult> result = kit.convert(converter, almostFull);
    EXPECT_EQ(1000u, result->links().size());
    int hidden = 0;
    for (const svproto::Uri& link : result->links())
        hidden += link.text.find("hidden") != std::string::npos;
    EXPECT_EQ(2, hidden);
}

TEST(HtmlConverterTest, PassedLimitsGiveTheRawBytes)
{
    // 10001 nested DIVs pass the tree builder's depth limit, and 100001 BRs in the next string
    // pass its node limit. Even the anchor and IFRAME written before the excess must then go
    // unreported.
    const std::string deep = "<a href='http://www.example.com/'>x</a><iframe src='http://www.example.org/'></iframe>" +
                             repeated("<div>", 10001) + "deep";
    const std::string wide = "<a href='http://www.example.com/'>x</a>" + repeated("<br>", 100001);
    ConverterKit kit;
    HtmlConverter converter(false);
    kit.equip(converter);
    const std::uint64_t leaks = html::CountingAllocator<html::Node>::leakReports();
    for (const std::string& html : {deep, wide}) {
        const base::UniquePtr<ConverterResult> result = kit.convert(converter, html);
        // Past a limit, the output is the raw input bytes, with no links and no iframe variable;
        // FULL_SIZE is still set.
        EXPECT_EQ(html, outputOf(*result));
        EXPECT_TRUE(result->links().empty());
        EXPECT_FALSE(result->qrlVariables().has(sdkbase::DANGEROUS_IFRAME));
        EXPECT_EQ(static_cast<int>(html.size()), intVariable(*result, sdkbase::FULL_SIZE));
    }
    EXPECT_EQ(leaks, html::CountingAllocator<html::Node>::leakReports());
}

TEST(HtmlConverterTest, NodeCounterBackAtZeroAfterAThrow)
{
    ConverterKit kit;
    HtmlConverter converter(false);
    kit.equip(converter);
    // The last request is the second pass's buffer, made while the parser's
    // tree holds its nodes.
    const std::string html = "<small><small>" + std::string(5000, 'x') + "</small></small>";
    EXPECT_EQ(std::string(5000, 'x') + "\n", outputOf(*kit.convert(converter, html)));
    // A clean first run counts the manager's allocation requests. After the list is cleared,
    // failAfter set to one less makes the last request fail, throwing bad_alloc while the tree
    // still holds its nodes.
    const int requests = static_cast<int>(kit.manager.requests.size());
    kit.manager.requests.clear();
    kit.manager.failAfter = requests - 1;
    const std::uint64_t leaks = html::CountingAllocator<html::Node>::leakReports();
    EXPECT_THROW(kit.convert(converter, html), std::bad_alloc);
    // An unchanged leak count shows the node counter got back to zero even though the conversion
    // left through an exception.
    EXPECT_EQ(leaks, html::CountingAllocator<html::Node>::leakReports());
}
