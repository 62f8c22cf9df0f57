// The plain-text pass: the outline a whole text gets (lines, paragraphs,
// one document), the inline form, string against device, and the pass put
// under a position of another tree.
#include "BlockDevice.h"
#include "TreeText.h"

#include "libio/IoException.h"
#include "libstructure/Plain.h"
#include "libstructure/Scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

using namespace tamrix;
using structure::Node;
using structure::test::dump;

namespace {

typedef base::Tree<Node> ScanTree;

std::string scanned(const std::string& text)
{
    ScanTree tree;
    structure::plain::scan(tree, text);
    return dump(tree);
}

std::string scannedInline(const std::string& text)
{
    ScanTree tree;
    structure::plain::scan_inline(tree, text);
    return dump(tree);
}

// Hands out its first block, then fails as a broken file would.
class FailingDevice : public io::MemoryDevice {
public:
    explicit FailingDevice(const std::string& text) : io::MemoryDevice(text), m_reads(0) {}

    std::size_t read(void* buffer, std::size_t size) override
    {
        if (m_reads++ > 0)
            throw io::IoException("read", "input/output error", io::IO_ERROR_UNKNOWN, __FILE__,
                                  __LINE__);
        return io::MemoryDevice::read(buffer, size);
    }
    std::size_t blockSize() const override { return 8; }

private:
    int m_reads;
};

} // namespace

TEST(PlainScanTest, DocumentOutlines)
{
    const struct {
        const char* text;
        const char* tree;
    } rows[] = {
        {"", "plain.document"},
        {"one line", "plain.document(plain.paragraph(plain.line(alpha(repeat\"2\"))))"},
        {"one line\n", "plain.document(plain.paragraph(plain.line(alpha(repeat\"2\"))))"},
        {"one line\r\n", "plain.document(plain.paragraph(plain.line(alpha(repeat\"2\"))))"},
        {"a\nb", "plain.document(plain.paragraph(plain.line(alpha) plain.line(alpha)))"},
        {"a\n\nb", "plain.document(plain.paragraph(plain.line(alpha) plain.line) "
                   "plain.paragraph(plain.line(alpha)))"},
        {"a\n\n\n\nb", "plain.document(plain.paragraph(plain.line(alpha) plain.line(repeat\"3\")) "
                       "plain.paragraph(plain.line(alpha)))"},
        {"\n\nb", "plain.document(plain.paragraph(plain.line(repeat\"2\")) "
                  "plain.paragraph(plain.line(alpha)))"},
        {"\n", "plain.document(plain.paragraph(plain.line))"},
        {"\n\n\n", "plain.document(plain.paragraph(plain.line(repeat\"3\")))"},
        {"mail a@b.com\nor x.org",
         "plain.document(plain.paragraph(plain.line(alpha email.email(email.localpart(alpha) "
         "domain.domain(domain.label(alpha) domain.toplevel\"com\"))) plain.line(alpha "
         "url.url(domain.domain(domain.label(alpha) domain.toplevel\"org\")))))"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(scanned(row.text), row.tree) << row.text;
}

TEST(PlainScanTest, InlineMakesNoOutline)
{
    EXPECT_EQ(scannedInline(""), "");
    EXPECT_EQ(scannedInline("Re: see http://x.com/a or a@b.com\r\n"),
              "alpha punct\":\" alpha url.url(url.scheme\"http\" domain.domain(domain.label(alpha) "
              "domain.toplevel\"com\") url.path(url.segment(alpha))) alpha "
              "email.email(email.localpart(alpha) domain.domain(domain.label(alpha) "
              "domain.toplevel\"com\")) break");
    EXPECT_EQ(scanned("Re: see http://x.com/a or a@b.com\r\n"),
              "plain.document(plain.paragraph(plain.line(alpha punct\":\" alpha "
              "url.url(url.scheme\"http\" domain.domain(domain.label(alpha) "
              "domain.toplevel\"com\") url.path(url.segment(alpha))) alpha "
              "email.email(email.localpart(alpha) domain.domain(domain.label(alpha) "
              "domain.toplevel\"com\")))))");
}

TEST(PlainScanTest, DeviceGivesTheStringsTree)
{
    const char* const texts[] = {
        "",
        "ftp://host.example:21/pub/a.txt?id=7&flag#top\r\n\r\nwrite to a@b.com,\n",
        "\n\n\nlast line without a break",
    };
    for (const char* text : texts) {
        for (const std::size_t block : {1, 7, 4096}) {
            ScanTree whole;
            structure::plain::scan(whole, structure::test::blockDevice(text, block));
            EXPECT_EQ(dump(whole), scanned(text)) << text << " / " << block;
            ScanTree inlined;
            structure::plain::scan_inline(inlined, structure::test::blockDevice(text, block));
            EXPECT_EQ(dump(inlined), scannedInline(text)) << text << " / " << block;
        }
    }
}

TEST(PlainScanTest, UnderAPosition)
{
    ScanTree tree;
    const ScanTree::iterator header = tree.append(tree.end(), Node(structure::test::MARK));
    structure::parser::plain::scan_inline(tree, header, "");
    EXPECT_EQ(dump(tree), "mark");
    structure::parser::plain::scan_inline(tree, header, "x.com");
    structure::parser::plain::scan_inline(tree, header, "a@b.org");
    EXPECT_EQ(dump(tree), "mark(url.url(domain.domain(domain.label(alpha) domain.toplevel\"com\")) "
                          "email.email(email.localpart(alpha) domain.domain(domain.label(alpha) "
                          "domain.toplevel\"org\")))");

    ScanTree top;
    top.append(top.end(), Node(structure::test::MARK));
    structure::parser::plain::scan(top, top.end(), structure::test::blockDevice("a", 4096));
    EXPECT_EQ(dump(top), "mark plain.document(plain.paragraph(plain.line(alpha)))");
}

TEST(PlainScanTest, FailingDeviceLeavesTheTreeUnchanged)
{
    ScanTree tree;
    const ScanTree::iterator body = tree.append(tree.end(), Node(structure::test::MARK));
    const std::string text = "first block, then the device fails: x.com a@b.org\n";
    EXPECT_THROW(structure::parser::plain::scan(tree, body, base::make_shared<FailingDevice>(text)),
                 io::IoException);
    EXPECT_EQ(dump(tree), "mark");
    EXPECT_THROW(
        structure::parser::plain::scan_inline(tree, body, base::make_shared<FailingDevice>(text)),
        io::IoException);
    EXPECT_EQ(dump(tree), "mark");
}
