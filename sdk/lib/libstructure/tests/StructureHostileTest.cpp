// Mails built to exhaust the whole-mail structure scan: each must end, or
// raise a limit the caller catches as html::LimitExceeded, on a small
// thread stack, with heap in proportion to the mail where no limit is
// reached and within a fixed ceiling in any case.
#include "libbase/tests/support/HeapCounter.h"
#include "libbase/tests/support/RunOnStack.h"
#include "libhtml/LimitExceeded.h"
#include "libmime/Email.h"
#include "libmime/MemoryStore.h"
#include "libstructure/Fingerprint.h"
#include "libstructure/LimitExceeded.h"
#include "libstructure/Mime.h"
#include "libstructure/ScanBudget.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;

namespace {

const std::size_t SCAN_HOSTILE_STACK = 256 * 1024;
const std::uint64_t SCAN_HOSTILE_HEAP_PER_BYTE = 150;
const std::uint64_t SCAN_HOSTILE_HEAP_BASE = 64 * 1024 * 1024;
const std::uint64_t SCAN_HOSTILE_HEAP_CEILING = 640 * 1024 * 1024;
const std::size_t ONE_BYTE_TOKEN_BYTES = 2 * 1024 * 1024;

enum Outcome { ENDS, HTML_LIMIT, NODE_LIMIT, TEXT_LIMIT };

struct HostileMail {
    const char* name;
    std::string (*make)();
    Outcome outcome;
};

std::string times(const std::string& unit, std::size_t count)
{
    std::string text;
    text.reserve(unit.size() * count);
    for (std::size_t index = 0; index < count; ++index)
        text += unit;
    return text;
}

std::string oneByteTokens()
{
    return times("a.1\x80", ONE_BYTE_TOKEN_BYTES / 4);
}

std::string htmlMail(const std::string& html)
{
    return "Content-Type: text/html\r\n\r\n" + html;
}

std::string deepHtml()
{
    return htmlMail(times("<div>", 10001));
}

std::string wideHtml()
{
    return htmlMail(times("<br>", 100001));
}

std::string titleOverParagraphs(std::size_t paragraphs)
{
    return htmlMail("<b title='" + std::string(1024 * 1024, 'x') + "'>" +
                    times("<p></p>", paragraphs));
}

// The paragraphs and the copies of B they split off pass the tree
// builder's node limit.
std::string copiedTitle()
{
    return titleOverParagraphs(50000);
}

// Within the node limit, the copies' titles pass the text budget.
std::string copiedTitleWithinNodeLimit()
{
    return titleOverParagraphs(20000);
}

// Within the node limit, the copies' style values pass the text budget
// before they are read as CSS: read per copy, they would be a gigabyte.
std::string copiedStyle()
{
    return htmlMail("<b style=\"" + times("a:b;", 256 * 1024) + "\">" + times("<p></p>", 1000));
}

std::string copiedAttributes()
{
    std::string open = "<b";
    for (int index = 0; index < 100000; ++index)
        open += " a" + std::to_string(index) + "=x";
    return htmlMail(open + ">" + times("<p></p>", 1000));
}

std::string groupedSelectors()
{
    std::string sheet;
    for (int index = 0; index < 100000; ++index)
        sheet += (index ? ",s" : "s") + std::to_string(index);
    return htmlMail("<style>" + sheet + "{color:red}</style>");
}

std::string plainTokens()
{
    return "Content-Type: text/plain\r\n\r\n" + oneByteTokens();
}

std::string htmlTokens()
{
    return htmlMail("<p>" + oneByteTokens() + "</p>");
}

std::string subjectTokens()
{
    return "Subject: " + oneByteTokens() + "\r\n\r\nbody\r\n";
}

class StructureHostileTest : public ::testing::TestWithParam<HostileMail> {
public:
    // The first limit raised in a process makes state that lives as long
    // as the process; make it before any heap is compared.
    static void SetUpTestSuite()
    {
        const std::string text = deepHtml();
        test::runOnStack(SCAN_HOSTILE_STACK, [&]() {
            mime::Email mail;
            mail.parse(base::make_shared<mime::MemoryStore>(text.data(), text.size()),
                       mime::allParserFlags(), mime::Entity::MAX_DEPTH);
            EXPECT_THROW(structure::scan(mail), html::LimitExceeded);
        });
    }
};

} // namespace

TEST_P(StructureHostileTest, EndsOrRaisesALimitWithBoundedHeap)
{
    const HostileMail& shape = GetParam();
    const std::string text = shape.make();
    const std::uint64_t before = test::heapInUse();
    test::resetHeapPeak();
    Outcome outcome = ENDS;
    ASSERT_TRUE(test::runOnStack(SCAN_HOSTILE_STACK, [&]() {
        mime::Email mail;
        mail.parse(base::make_shared<mime::MemoryStore>(text.data(), text.size()),
                   mime::allParserFlags(), mime::Entity::MAX_DEPTH);
        try {
            structure::scan(mail);
        } catch (const structure::LimitExceeded& limit) {
            outcome = std::string(limit.what()).find("node") != std::string::npos ? NODE_LIMIT
                                                                                   : TEXT_LIMIT;
        } catch (const html::LimitExceeded&) {
            outcome = HTML_LIMIT;
        }
    }));
    EXPECT_EQ(outcome, shape.outcome);
    const std::uint64_t peak = test::heapPeak() - before;
    EXPECT_LT(peak, SCAN_HOSTILE_HEAP_CEILING);
    if (outcome == ENDS) {
        EXPECT_LT(peak, SCAN_HOSTILE_HEAP_PER_BYTE * text.size() + SCAN_HOSTILE_HEAP_BASE);
    }
    EXPECT_EQ(test::heapInUse(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Mails, StructureHostileTest,
    ::testing::Values(HostileMail{"deepHtml", deepHtml, HTML_LIMIT},
                      HostileMail{"wideHtml", wideHtml, HTML_LIMIT},
                      HostileMail{"copiedTitle", copiedTitle, HTML_LIMIT},
                      HostileMail{"copiedTitleWithinNodeLimit", copiedTitleWithinNodeLimit,
                                  TEXT_LIMIT},
                      HostileMail{"copiedStyle", copiedStyle, TEXT_LIMIT},
                      HostileMail{"copiedAttributes", copiedAttributes, NODE_LIMIT},
                      HostileMail{"groupedSelectors", groupedSelectors, ENDS},
                      HostileMail{"plainTokens", plainTokens, ENDS},
                      HostileMail{"htmlTokens", htmlTokens, ENDS},
                      HostileMail{"subjectTokens", subjectTokens, ENDS}),
    [](const ::testing::TestParamInfo<HostileMail>& info) { return info.param.name; });

// An attached mail inside an attached mail, 5,000 deep: the MIME library
// splits only the first levels, so the recursion over entities stays short.
TEST(StructureHostileTest, DeepMessageChainThroughTheTextVariant)
{
    std::string text = "Content-Type: text/plain\r\n\r\nbottom\r\n";
    for (int level = 0; level < 5000; ++level)
        text = "Content-Type: message/rfc822\r\n\r\n" + text;
    ASSERT_TRUE(test::runOnStack(SCAN_HOSTILE_STACK, [&]() {
        structure::ScanBudget budget;
        base::Tree<structure::Node> tree;
        structure::parser::mime::scan(tree, text);
        EXPECT_FALSE(tree.empty());
    }));
}
