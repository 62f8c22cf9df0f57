// Converter results and the queries over their tree: the display entity,
// the text a rule sees, the collectors and predicates, and the first
// similarity code that is not an image code.
#include "ConverterTestSupport.h"

#include "libconverter/Converter.h"
#include "libconverter/DeviceBuffer.h"
#include "libconverter/HasConverter.h"
#include "libconverter/HasLeafReportedSizeGreaterThan.h"
#include "libconverter/HasNonEmptyInputBuffers.h"
#include "libconverter/IframeCount.h"
#include "libconverter/IsAttachment.h"
#include "libconverter/IsAttachmentOneOf.h"
#include "libconverter/IsDisplayEntity.h"
#include "libconverter/LinkAggregator.h"
#include "libconverter/ReportedAttachmentsCollector.h"
#include "libconverter/ResultQueries.h"
#include "libdebug/Exception.h"
#include "liblinks/LinkExtractorSet.h"
#include "liblinks/LinkStore.h"
#include "libsdkbase/DynamicVariables.h"
#include "libmime/tests/MimeTestSupport.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::converter;
using namespace tamrix::converter_test;

namespace {

// Builds one MIME part: the Content-Type header, any extra header lines (each must already end in
// CRLF), the blank line that ends the headers, then the body and a closing CRLF.
std::string part(const std::string& type, const std::string& body, const std::string& extra = "")
{
    return "Content-Type: " + type + "\r\n" + extra + "\r\n" + body + "\r\n";
}

std::string multipart(const std::string& type, const std::vector<std::string>& parts)
{
    // The counter gives every call its own boundary, "b1", "b2" and so on, so a multipart nested
    // in another never closes its parent; the inner text is built first, as an argument, and takes
    // the lower number.
    static int serial = 0;
    const std::string boundary = "b" + std::to_string(++serial);
    std::string text = "Content-Type: " + type + "; boundary=\"" + boundary + "\"\r\n\r\n";
    // Each part follows its delimiter line directly; with no parts the body holds only the closing
    // delimiter, an empty container.
    for (const std::string& p : parts)
        text += "--" + boundary + "\r\n" + p;
    return text + "--" + boundary + "--\r\n";
}

std::string textIn(const DeviceBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.size()));
}

// The MIME part nodes of the tree, in pre-order.
std::vector<ResultNode*> mimeNodesOf(ResultNode& root)
{
    std::vector<ResultNode*> nodes;
    sdkbase::for_each(root, [&](ResultNode& node) {
        // Only nodes whose result came from the MIME converter count; returning VISIT_CONTINUE
        // from every node lets the walk reach the whole tree.
        if (node.value()->converterType() == CONVERTER_MIME)
            nodes.push_back(&node);
        return sdkbase::VISIT_CONTINUE;
    });
    return nodes;
}

// A default Fingerprint with its first byte set, which orders codes within a set, and, when
// extended, the bytes "EXT" at 28 to 30, which findFirstNonExtSimcode passes over as the tests
// below show.
sdkbase::Fingerprint codeWith(std::uint8_t first, bool extended)
{
    sdkbase::Fingerprint code;
    code[0] = first;
    if (extended) {
        code[28] = 'E';
        code[29] = 'X';
        code[30] = 'T';
    }
    return code;
}

} // namespace

// manager is declared before builder, so it exists when the builder is given it; tree holds the
// tree of the latest treeOf call.
class ResultTreeTest : public ::testing::Test {
protected:
    ResultTreeTest() : builder(manager) {}

    ResultNode& treeOf(const mime::Email& email)
    {
        // Replacing tree destroys the previous one, so nodes taken from an earlier treeOf call
        // must not be used after the next.
        tree.reset(new ResultTree(builder.result(CONVERTER_MIME)));
        return builder.mimeNodes(tree->root(), email);
    }

    sdkbase::MemoryManager manager;
    TreeBuilder builder;
    base::UniquePtr<ResultTree> tree;
};

TEST_F(ResultTreeTest, DisplayEntityScoresAndStops)
{
    // plain (4), HTML showing nothing (5), an encapsulated mail whose HTML
    // shows text (never chosen), an HTML part showing text (6), plain.
    const mime::Email email = mime_test::parsed(multipart(
        "multipart/mixed",
        {part("text/plain", "plain words"), part("text/html", "<p style=\"color:white\">hidden</p>"),
         "Content-Type: message/rfc822\r\n\r\n" + part("text/html", "<p>inner</p>"),
         part("text/html", "<p>shown</p>"), part("text/plain", "late")}));
    // Seven MIME nodes: the multipart root, the five parts in order, and the encapsulated mail's
    // HTML part right after its message/rfc822 node, so index 4 is the inner HTML and index 5 the
    // shown one.
    ResultNode& root = treeOf(email);
    const std::vector<ResultNode*> parts = mimeNodesOf(root);
    ASSERT_EQ(7u, parts.size());
    // HTML converter children carry each part's rendered text; the empty text marks the white
    // paragraph as showing nothing.
    builder.converterNode(*parts[2], CONVERTER_HTML, "text/plain", "");
    builder.converterNode(*parts[4], CONVERTER_HTML, "text/plain", "inner");
    builder.converterNode(*parts[5], CONVERTER_HTML, "text/plain", "shown");

    IsDisplayEntity display(CONVERTER_MIME);
    // for_each returns the node at which the predicate stopped the walk: the score of 6 ends the
    // search, so the late plain part is never weighed.
    EXPECT_EQ(parts[5], sdkbase::for_each(root, display));
    EXPECT_EQ(6, display.score());
    EXPECT_EQ(parts[5], &display.node());

    // Without the last HTML part the hidden one wins over plain text, and
    // the encapsulated mail (score 2) is scored but not entered.
    const mime::Email shorter = mime_test::parsed(multipart(
        "multipart/mixed", {part("text/plain", "plain words"), part("text/html", "<p>hidden</p>"),
                            "Content-Type: message/rfc822\r\n\r\n" + part("text/html", "<p>inner</p>")}));
    // This rebuilds the fixture's tree, so root and parts above now refer to a destroyed tree.
    ResultNode& shortRoot = treeOf(shorter);
    const std::vector<ResultNode*> shortParts = mimeNodesOf(shortRoot);
    ASSERT_EQ(5u, shortParts.size());
    builder.converterNode(*shortParts[2], CONVERTER_HTML, "text/plain", "");
    builder.converterNode(*shortParts[4], CONVERTER_HTML, "text/plain", "inner");
    IsDisplayEntity second(CONVERTER_MIME);
    // No node stopped the walk, so for_each returns nullptr, yet the best part seen stays
    // available from node().
    EXPECT_EQ(nullptr, sdkbase::for_each(shortRoot, second));
    EXPECT_EQ(5, second.score());
    EXPECT_EQ(shortParts[2], &second.node());

    // The encapsulated mail alone: the message/rfc822 part itself.
    const mime::Email wrapped = mime_test::parsed(
        multipart("multipart/mixed", {"Content-Type: message/rfc822\r\n\r\n" + part("text/html", "<p>x</p>")}));
    IsDisplayEntity third(CONVERTER_MIME);
    sdkbase::for_each(treeOf(wrapped), third);
    EXPECT_EQ(2, third.score());
}

TEST_F(ResultTreeTest, DisplayEntityOfContainersOnly)
{
    // The mixed root holds only an empty alternative container, so no node can be chosen.
    const mime::Email email = mime_test::parsed(multipart("multipart/mixed", {multipart("multipart/alternative", {})}));
    IsDisplayEntity display(CONVERTER_MIME);
    sdkbase::for_each(treeOf(email), display);
    EXPECT_EQ(0, display.score());
    try {
        display.node();
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        // node() asserts rather than returning a null reference when nothing scored.
        EXPECT_STREQ("Assertion 'm_node != 0' failed", e.what());
    }
}

TEST_F(ResultTreeTest, ExtractHtml)
{
    const mime::Email email = mime_test::parsed(multipart(
        "multipart/mixed",
        {part("text/html", "<b>raw</b>"), part("text/html", "<b>seen</b>"), part("text/html", "<b>odd</b>"),
         part("text/plain", "plain")}));
    const std::vector<ResultNode*> parts = mimeNodesOf(treeOf(email));
    ASSERT_EQ(5u, parts.size());
    // Part 2 gets a text/plain HTML converter child and part 3 a child of another content type;
    // parts 1 and 4 get none.
    builder.converterNode(*parts[2], CONVERTER_HTML, "text/plain", "seen");
    builder.converterNode(*parts[3], CONVERTER_HTML, "application/x-other", "other");
    const std::pair<ResultNode*, std::string> cases[] = {
        {parts[1], "<b>raw</b>"}, {parts[2], "seen"}, {parts[3], "other"}, {parts[4], "plain"}};
    // A part without a converter child yields its own body, one with a child yields the child's
    // text whatever its content type, and the returned count equals the bytes written.
    for (const auto& c : cases) {
        // Each case starts from a fresh 100-byte buffer, and textIn shows it ends up exactly as
        // long as the text.
        DeviceBuffer buffer(100);
        EXPECT_EQ(c.second.size(), extractHtml(buffer, *c.first));
        EXPECT_EQ(c.second, textIn(buffer));
    }

    ResultTree empty(nullptr);
    DeviceBuffer buffer(8);
    EXPECT_THROW(extractHtml(buffer, empty.root()), debug::AssertionFailed);
}

TEST_F(ResultTreeTest, ResultWithoutBuffers)
{
    ConverterResult result(CONVERTER_BINARY);
    EXPECT_EQ("", getContentType(result));
    EXPECT_EQ("", result.mimeId());
    DeviceBuffer buffer(8);
    std::vector<unsigned char> before = {'k', 'e', 'p', 't'};
    // swapBuffer puts four bytes into the buffer, to see that copying from a result with no
    // buffers leaves them in place.
    buffer.swapBuffer(before);
    EXPECT_EQ(0u, copyToBuffer(buffer, result));
    EXPECT_EQ("kept", textIn(buffer));
    try {
        result.entity();
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_STREQ("Assertion 'm_entity != 0' failed", e.what());
    }
}

TEST_F(ResultTreeTest, LinksAndCodesAreSets)
{
    ConverterResult result(CONVERTER_PLAIN_TEXT);
    // Two links with equal text but different types collapse into one, and the first added, the
    // email link, is kept.
    result.addLink(svproto::Uri(svproto::URI_TYPE_EMAIL, "a@example.org"));
    result.addLink(svproto::Uri(svproto::URI_TYPE_WEB, "a@example.org"));
    ASSERT_EQ(1u, result.links().size());
    EXPECT_EQ(static_cast<std::uint32_t>(svproto::URI_TYPE_EMAIL), result.links().begin()->type);
    // Codes are kept once each, ordered so that the one with first byte 1 comes first; a second
    // REPORTED_SIZE replaces the first.
    result.addSimcode(codeWith(2, false));
    result.addSimcode(codeWith(1, false));
    result.addSimcode(codeWith(2, false));
    ASSERT_EQ(2u, result.simcodes().size());
    EXPECT_EQ(1, (*result.simcodes().begin())[0]);
    result.setQrlVariable(sdkbase::REPORTED_SIZE, 5);
    result.setQrlVariable(sdkbase::REPORTED_SIZE, 6);
    EXPECT_EQ(6, result.qrlVariables().get(sdkbase::REPORTED_SIZE));
}

TEST_F(ResultTreeTest, LeafReportedSize)
{
    ResultTree sized(builder.result(CONVERTER_MIME));
    ResultNode& twelve = builder.converterNode(sized.root(), CONVERTER_PLAIN_TEXT, "text/plain", "tiny");
    twelve.value()->setQrlVariable(sdkbase::REPORTED_SIZE, 12);
    ResultNode& thirteen = builder.converterNode(sized.root(), CONVERTER_PLAIN_TEXT, "text/plain", "tiny");
    thirteen.value()->setQrlVariable(sdkbase::REPORTED_SIZE, 13);
    ResultNode& negative = builder.converterNode(sized.root(), CONVERTER_PLAIN_TEXT, "text/plain", "tiny");
    negative.value()->setQrlVariable(sdkbase::REPORTED_SIZE, -1);
    // This node has no REPORTED_SIZE and is judged by its 13-byte buffer: over 12, but not over
    // 13.
    ResultNode& unsized = builder.converterNode(sized.root(), CONVERTER_BINARY, "a/b", std::string(13, 'x'));

    // The comparison is strict, and a negative reported size is never over a non-negative limit.
    const HasLeafReportedSizeGreaterThan over12(12);
    EXPECT_FALSE(over12(twelve));
    EXPECT_TRUE(over12(thirteen));
    EXPECT_FALSE(over12(negative));
    EXPECT_TRUE(over12(unsized));
    EXPECT_FALSE(HasLeafReportedSizeGreaterThan(13)(thirteen));
    EXPECT_FALSE(HasLeafReportedSizeGreaterThan(13)(unsized));
    // Both sides as signed 32-bit numbers: a limit of 2^32 - 1 reads as -1.
    EXPECT_TRUE(HasLeafReportedSizeGreaterThan(0xFFFFFFFFu)(twelve));
    // A node with children never matches.
    sized.root().value()->setQrlVariable(sdkbase::REPORTED_SIZE, 1000);
    EXPECT_FALSE(over12(sized.root()));
    // find_if_op turns the predicate into a visitor that stops at the first match in walk order;
    // twelve comes first but fails, so thirteen is returned.
    EXPECT_EQ(&thirteen, sdkbase::for_each(sized.root(),
                                           sdkbase::find_if_op<ConverterResult*, HasLeafReportedSizeGreaterThan>(
                                               HasLeafReportedSizeGreaterThan(12))));
}

TEST_F(ResultTreeTest, LinkAggregatorFilters)
{
    ResultTree links(builder.result(CONVERTER_MIME));
    ConverterResult* child = builder.result(CONVERTER_PLAIN_TEXT);
    links.root().append(child);
    links.root().value()->addLink(svproto::Uri(svproto::URI_TYPE_WEB, "example.org/start"));
    // The empty web link is still stored and counted by the unfiltered aggregator, which gathers
    // all six links of root and child.
    links.root().value()->addLink(svproto::Uri(svproto::URI_TYPE_WEB, ""));
    child->addLink(svproto::Uri(svproto::URI_TYPE_EMAIL, "x@mail.example.org"));
    child->addLink(svproto::Uri(svproto::URI_TYPE_WEB, "other.net/example.org"));
    child->addLink(svproto::Uri(svproto::URI_TYPE_PHONE, "1234567"));
    child->addLink(svproto::Uri(svproto::URI_TYPE_PHONE, "example.or"));

    LinkAggregator all;
    sdkbase::for_each(links.root(), all);
    EXPECT_EQ(6u, all.links().size());

    // Kept are links whose text contains the filter anywhere, even in a path; "example.or" and the
    // empty text fail, and the result comes out in text order, not in the order added.
    LinkAggregator filtered("example.org");
    sdkbase::for_each(links.root(), filtered);
    std::vector<std::string> texts;
    for (const auto& link : filtered.links())
        texts.push_back(link.text);
    EXPECT_EQ((std::vector<std::string>{"example.org/start", "other.net/example.org", "x@mail.example.org"}), texts);
}

TEST_F(ResultTreeTest, CollectorsAndPredicates)
{
    const mime::Email email = mime_test::parsed(multipart(
        "multipart/mixed",
        {part("text/plain", "hi"),
         part("application/octet-stream", "MZ", "Content-Disposition: attachment; filename=\"Setup.EXE\"\r\n"),
         multipart("multipart/alternative", {part("text/html", "")})}));
    ResultNode& root = treeOf(email);
    const std::vector<ResultNode*> parts = mimeNodesOf(root);
    ASSERT_EQ(5u, parts.size());
    ResultNode& html = builder.converterNode(*parts[4], CONVERTER_HTML, "text/plain", "");
    // DANGEROUS_IFRAME is 1 on the HTML converter node, 0 on the HTML part and 2 on the plain
    // part.
    html.value()->setQrlVariable(sdkbase::DANGEROUS_IFRAME, 1);
    parts[4]->value()->setQrlVariable(sdkbase::DANGEROUS_IFRAME, 0);
    parts[1]->value()->setQrlVariable(sdkbase::DANGEROUS_IFRAME, 2);

    ReportedAttachmentsCollector attachments(root);
    sdkbase::for_each(root, attachments);
    // The collector reports the three parts that are not multipart containers, and neither
    // container.
    EXPECT_EQ((std::vector<const ResultNode*>{parts[1], parts[2], parts[4]}), attachments.nodes());

    IframeCount iframes(CONVERTER_MIME);
    sdkbase::for_each(root, iframes);
    // The HTML converter node has no MIME id of its own.
    EXPECT_EQ((std::vector<std::string>{""}), iframes.mimeIds());
    // The converter type given to the constructor changes which flags count: with CONVERTER_IMAGE
    // a second flag, from a node whose MIME id is "1", is reported ahead of the HTML node's.
    IframeCount all(CONVERTER_IMAGE);
    sdkbase::for_each(root, all);
    EXPECT_EQ((std::vector<std::string>{"1", ""}), all.mimeIds());

    // The cases show a match on the extension or the whole file name regardless of case, but not
    // on another name with that extension; a part with no file name never matches.
    EXPECT_TRUE(IsAttachment(CONVERTER_MIME, ".exe")(*parts[2]));
    EXPECT_TRUE(IsAttachment(CONVERTER_MIME, "setup.exe")(*parts[2]));
    EXPECT_FALSE(IsAttachment(CONVERTER_MIME, "x.exe")(*parts[2]));
    EXPECT_FALSE(IsAttachment(CONVERTER_MIME, "")(*parts[1]));
    EXPECT_FALSE(IsAttachment(CONVERTER_HTML, ".exe")(*parts[2]));
    // Asking a node whose converter is not MIME makes IsAttachment assert, while a MIME node under
    // another type only fails to match.
    EXPECT_THROW(IsAttachment(CONVERTER_HTML, ".exe")(html), debug::AssertionFailed);
    EXPECT_TRUE(IsAttachmentOneOf(CONVERTER_MIME, {".zip", ".EXE"})(*parts[2]));
    EXPECT_FALSE(IsAttachmentOneOf(CONVERTER_MIME, {".zip"})(*parts[2]));

    EXPECT_TRUE(HasConverter(CONVERTER_HTML)(html));
    EXPECT_FALSE(HasConverter(CONVERTER_HTML)(*parts[4]));
    // The plain part's two-byte body counts as a non-empty input buffer; the HTML part's empty
    // body does not.
    EXPECT_TRUE(HasNonEmptyInputBuffers(CONVERTER_MIME)(*parts[1]));
    EXPECT_FALSE(HasNonEmptyInputBuffers(CONVERTER_MIME)(*parts[4]));
    EXPECT_FALSE(HasNonEmptyInputBuffers(CONVERTER_HTML)(*parts[1]));
    // The entity keeps the part's own type while the converter node reports the type of the text
    // it produced.
    EXPECT_EQ("text/html", getEntityContentType(*parts[4]->value()));
    EXPECT_EQ("text/plain", getContentType(*html.value()));
}

TEST_F(ResultTreeTest, FirstNonExtendedSimcode)
{
    ResultTree codes(builder.result(CONVERTER_MIME));
    ConverterResult* image = builder.result(CONVERTER_IMAGE);
    image->addSimcode(codeWith(1, true));
    image->setQrlVariable(sdkbase::REPORTED_SIZE, 10);
    ResultNode& imageNode = codes.root().append(image);
    imageNode.append(builder.result(CONVERTER_IMAGE)).value()->addSimcode(codeWith(2, true));

    sdkbase::Fingerprint code = codeWith(99, false);
    std::uint64_t size = 77;
    // On failure both out-parameters keep the values they came in with.
    EXPECT_FALSE(findFirstNonExtSimcode(codes.root(), code, size));
    EXPECT_EQ(codeWith(99, false), code);
    EXPECT_EQ(77u, size);

    // In pre-order: the text code under the image node comes before the
    // later sibling's.
    ConverterResult* text = builder.result(CONVERTER_PLAIN_TEXT);
    text->addSimcode(codeWith(5, false));
    // The extended code 4 orders before 5 but is skipped; the match carries the node's
    // REPORTED_SIZE, -2, converted to an unsigned 64-bit size.
    text->addSimcode(codeWith(4, true));
    text->setQrlVariable(sdkbase::REPORTED_SIZE, -2);
    imageNode.children().front().append(text);
    ConverterResult* later = builder.result(CONVERTER_BINARY);
    later->addSimcode(codeWith(3, false));
    codes.root().append(later);
    EXPECT_TRUE(findFirstNonExtSimcode(codes.root(), code, size));
    EXPECT_EQ(codeWith(5, false), code);
    EXPECT_EQ(static_cast<std::uint64_t>(-2), size);

    // A code without REPORTED_SIZE leaves size alone.
    size = 1;
    // The search may start at any node: from the last child it finds that binary result's code.
    EXPECT_TRUE(findFirstNonExtSimcode(codes.root().children().back(), code, size));
    EXPECT_EQ(codeWith(3, false), code);
    EXPECT_EQ(1u, size);
}

TEST_F(ResultTreeTest, DeepTreesNeedNoRecursion)
{
    const int DEPTH = 200000;
    ResultTree deep(builder.result(CONVERTER_MIME));
    // The same result is appended at every level, building a chain of 200000 nodes that ends in
    // one text result; reaching it must not exhaust the stack.
    ConverterResult* shared = builder.result(CONVERTER_IMAGE);
    shared->addSimcode(codeWith(1, true));
    ResultNode* node = &deep.root();
    for (int i = 0; i < DEPTH; ++i)
        node = &node->append(shared);
    ConverterResult* last = builder.result(CONVERTER_PLAIN_TEXT);
    last->addSimcode(codeWith(8, false));
    node->append(last);
    sdkbase::Fingerprint code;
    std::uint64_t size = 0;
    EXPECT_TRUE(findFirstNonExtSimcode(deep.root(), code, size));
    EXPECT_EQ(codeWith(8, false), code);
}

namespace {

// A converter whose convert does nothing, enough to exercise init and the accessors.
class NullConverter : public Converter {
public:
    NullConverter() : Converter(CONVERTER_BINARY) {}
    void convert(const IoBuffer&, ConverterResult&) const override {}
};

} // namespace

TEST(ConverterTest, InitOnceBeforeUse)
{
    NullConverter converter;
    EXPECT_EQ(CONVERTER_BINARY, converter.type());
    try {
        // Every accessor asserts until init has stored its three references.
        converter.memoryManager();
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_STREQ("Assertion 'm_memoryManager != 0' failed", e.what());
    }
    EXPECT_THROW(converter.linkExtractorSet(), debug::AssertionFailed);
    EXPECT_THROW(converter.dynamicVariables(), debug::AssertionFailed);

    const sdkbase::DynamicVariableContainer variables;
    const links::LinkExtractorSet set(links::LinkStore(), variables);
    sdkbase::MemoryManager manager;
    converter.init(set, variables, manager);
    EXPECT_EQ(&manager, &converter.memoryManager());
    EXPECT_EQ(&variables, &converter.dynamicVariables());
    EXPECT_EQ(&set, &converter.linkExtractorSet());
    // init may run only once: the assertion requires all three stored pointers to be null.
    try {
        converter.init(set, variables, manager);
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_STREQ("Assertion 'm_linkExtractorSet == 0 && m_dynamicVariables == 0 && m_memoryManager == 0' failed",
                     e.what());
    }
}
