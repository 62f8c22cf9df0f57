// The QRL conditions over small result trees: verdicts, explanatory lines,
// descriptions and matched ranges of every class; the part an entity
// selector chooses, the raw-dump window and the line-feed conversion; zip
// attachments without their member list.
#include "QrlTestSupport.h"

#include "libbase/UndefinedVariable.h"
#include "libconverter/DeviceBuffer.h"
#include "libio/StringStream.h"
#include "libqrl/EntityTextRegexMatch.h"
#include "libqrl/HasArchiveMember.h"
#include "libqrl/HasHeader.h"
#include "libqrl/IntComparison.h"
#include "libqrl/IsPlainText.h"
#include "libqrl/NegatedCondition.h"
#include "libqrl/RegexMatch.h"
#include "libqrl/StringComparison.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::qrl;
using qrl_test::MailTree;

namespace {

// One text/plain part with a Subject and an X-Mark header; it sets no QRL variables, so a test
// that needs one sets it on the root result first.
const std::string PLAIN_MAIL = "Subject: hello\r\nX-Mark: 1\r\nContent-Type: text/plain\r\n\r\nbody text\r\n";

// Runs tryIt into a string stream and returns what it wrote; the verdict goes to *verdict only
// when a pointer is given.
std::string tried(const Condition& condition, const converter::ResultTree& tree, bool* verdict = nullptr)
{
    io::StringStream text;
    const bool result = condition.tryIt(tree, text.stream());
    if (verdict)
        *verdict = result;
    return text.str();
}

// Returns the message of the base::UndefinedVariable that compute throws, or "no exception" when
// compute returns; an exception of any other type passes through to the test.
std::string undefinedMessage(const Condition& condition, const converter::ResultTree& tree)
{
    try {
        condition.compute(tree);
    } catch (const base::UndefinedVariable& e) {
        return e.message();
    }
    return "no exception";
}

// One row of the variable test: the condition, its verdict, the exact tryIt line, whose text
// before " (" must equal meaning(), and the range that trace must write.
struct VariableCase {
    base::SharedPtr<Condition> condition;
    bool verdict;
    std::string line;
    // Range of trace on true; begin -1 where trace leaves the record alone.
    int begin;
    int end;
};

// Every pattern of these tests is compiled with REGEX_MULTILINE.
base::Regex pattern(const std::string& text)
{
    return base::Regex(text, base::BitFlags<base::RegexFlags, 32>(base::REGEX_MULTILINE));
}

} // namespace

TEST(QrlConditionTest, VariableConditionsAnswerExplainAndTrace)
{
    MailTree mail(PLAIN_MAIL);
    // The variables live on the root result; the integer ones are signed, as the -1 rows below
    // show.
    mail.root().setQrlVariable(sdkbase::BODY_LINK_COUNT, 7);
    mail.root().setQrlVariable(sdkbase::SORVANE_ID, -1);
    mail.root().setQrlVariable(sdkbase::HEADER_SUBJECT, "Cheap Pills Here");
    mail.root().setQrlVariable(sdkbase::MAIL_FROM, "abc");

    // Worked range: 'Pills' starts after the six bytes 'Cheap ' and is five bytes long, so the
    // search and the regex both give 6 to 11, the end exclusive; a whole match of 'abc' gives 0 to
    // 3, and a prefix match of 'cheap' gives 0 to 5.
    const std::vector<VariableCase> cases = {
        {base::make_shared<Greater>(sdkbase::BODY_LINK_COUNT, 5), true, "body-link-count > 5 (7) -> true\n", -1, 0},
        {base::make_shared<Equal>(sdkbase::BODY_LINK_COUNT, 7), true, "body-link-count == 7 (7) -> true\n", -1, 0},
        {base::make_shared<NotEqual>(sdkbase::BODY_LINK_COUNT, 7), false, "body-link-count != 7 (7) -> false\n", -1, 0},
        {base::make_shared<LessEqual>(sdkbase::BODY_LINK_COUNT, 6), false, "body-link-count <= 6 (7) -> false\n", -1,
         0},
        {base::make_shared<GreaterEqual>(sdkbase::BODY_LINK_COUNT, -7), true, "body-link-count >= -7 (7) -> true\n",
         -1, 0},
        // Signed: -1 is below 0.
        {base::make_shared<Less>(sdkbase::SORVANE_ID, 0), true, "sorvane-id < 0 (-1) -> true\n", -1, 0},
        {base::make_shared<Greater>(sdkbase::SORVANE_ID, 0), false, "sorvane-id > 0 (-1) -> false\n", -1, 0},
        {base::make_shared<Compare>(sdkbase::MAIL_FROM, "ABC"), false, "mail-from equal 'ABC' ('abc') -> false\n", 0,
         0},
        {base::make_shared<Compare>(sdkbase::MAIL_FROM, "abc"), true, "mail-from equal 'abc' ('abc') -> true\n", 0, 3},
        {base::make_shared<NoCaseCompare>(sdkbase::MAIL_FROM, "ABC"), true,
         "mail-from equal no case 'ABC' ('abc') -> true\n", 0, 3},
        {base::make_shared<NoCaseSearch>(sdkbase::HEADER_SUBJECT, "PILLS"), true,
         "header-subject search no case 'PILLS' ('Cheap Pills Here') -> true\n", 6, 11},
        {base::make_shared<NoCaseStartsWith>(sdkbase::HEADER_SUBJECT, "cheap"), true,
         "header-subject starts with no case 'cheap' ('Cheap Pills Here') -> true\n", 0, 5},
        {base::make_shared<NoCaseStartsWith>(sdkbase::HEADER_SUBJECT, "pills"), false,
         "header-subject starts with no case 'pills' ('Cheap Pills Here') -> false\n", 0, 0},
        {base::make_shared<RegexMatch>(sdkbase::HEADER_SUBJECT, pattern("P[a-z]+s")), true,
         "header-subject matches 'P[a-z]+s' ('Cheap Pills Here') -> true\n", 6, 11},
    };
    for (const VariableCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.verdict, c.condition->compute(mail.tree()));
        // Starts at the opposite verdict, so a tryIt that never writes its out-parameter fails the
        // next check.
        bool verdict = !c.verdict;
        EXPECT_EQ(c.line, tried(*c.condition, mail.tree(), &verdict));
        EXPECT_EQ(c.verdict, verdict);
        // meaning() is the line up to the value in brackets, e.g. "body-link-count > 5".
        EXPECT_EQ(c.line.substr(0, c.line.find(" (")), c.condition->meaning());
        ConditionTrace record;
        // -5 is a sentinel that no range uses, so the checks below tell whether trace touched the
        // record.
        record.begin = -5;
        record.end = -5;
        EXPECT_EQ(c.verdict, c.condition->trace(mail.tree(), record));
        // Only a true string or regex condition sets the range; integer rows (begin -1) and false
        // verdicts must leave the sentinel in place.
        if (c.verdict && c.begin >= 0) {
            EXPECT_EQ(c.begin, record.begin);
            EXPECT_EQ(c.end, record.end);
        } else {
            EXPECT_EQ(-5, record.begin);
        }
    }
}

TEST(QrlConditionTest, MissingVariableThrowsInComputeOnly)
{
    MailTree mail(PLAIN_MAIL);
    const Greater greater(sdkbase::BODY_LINK_COUNT, 5);
    const NoCaseSearch search(sdkbase::HEADER_SUBJECT, "x");
    // compute throws UndefinedVariable naming the missing variable, while tryIt below writes "no
    // variable" and trace answers false, neither of them throwing.
    EXPECT_EQ("Undefined variable: body-link-count", undefinedMessage(greater, mail.tree()));
    EXPECT_EQ("Undefined variable: header-subject", undefinedMessage(search, mail.tree()));
    EXPECT_EQ("body-link-count > 5 -> no variable\n", tried(greater, mail.tree()));
    ConditionTrace record;
    EXPECT_FALSE(search.trace(mail.tree(), record));
    EXPECT_FALSE(greater.trace(mail.tree(), record));

    // The negation does not turn a missing variable into true for a scan;
    // its diagnosis line does say true.
    const NegatedCondition negated(base::make_shared<Greater>(sdkbase::BODY_LINK_COUNT, 5));
    // compute of the negation lets the inner exception through rather than negating it.
    EXPECT_THROW(negated.compute(mail.tree()), base::UndefinedVariable);
    // Starts false, so the check after tryIt proves that the negation's diagnosis returned true.
    bool verdict = false;
    EXPECT_EQ("body-link-count > 5 -> no variable\nnegation of body-link-count > 5 -> true\n",
              tried(negated, mail.tree(), &verdict));
    EXPECT_TRUE(verdict);
    // Once the variable exists, 9 > 5 is true and its negation false.
    mail.root().setQrlVariable(sdkbase::BODY_LINK_COUNT, 9);
    EXPECT_FALSE(negated.compute(mail.tree()));
}

TEST(QrlConditionTest, HeaderAndPlainTextConditions)
{
    MailTree plain(PLAIN_MAIL);
    MailTree html(qrl_test::multipartMail({qrl_test::mimePart("text/html", "<p>x</p>"),
                                           qrl_test::mimePart("image/png", "png")}));
    // The lower-case name still finds the X-Mark header of the plain mail; the multipart mail has
    // no such header.
    const HasHeader mark("x-mark");
    EXPECT_TRUE(mark.compute(plain.tree()));
    EXPECT_FALSE(mark.compute(html.tree()));
    EXPECT_EQ("has header 'x-mark' -> true\n", tried(mark, plain.tree()));

    const IsPlainText isPlain;
    EXPECT_TRUE(isPlain.compute(plain.tree()));
    // The multipart mail with a text/html and an image/png part counts as not plain text.
    EXPECT_FALSE(isPlain.compute(html.tree()));
    EXPECT_EQ("is plain text -> false\n", tried(isPlain, html.tree()));
    EXPECT_EQ("negation of is plain text",
              NegatedCondition(base::make_shared<IsPlainText>()).meaning());
}

TEST(QrlConditionTest, ArchiveMembersOfTheFirstZipOnly)
{
    // Both attachments are application/zip; the first one's file name ends in upper-case .ZIP.
    const std::string zip = "Content-Disposition: attachment; filename=\"a.ZIP\"\r\n";
    const std::string other = "Content-Disposition: attachment; filename=\"b.zip\"\r\n";
    MailTree mail(qrl_test::multipartMail({qrl_test::mimePart("text/plain", "hi"),
                                           qrl_test::mimePart("application/zip", "PK", zip),
                                           qrl_test::mimePart("application/zip", "PK", other)}));
    const HasArchiveMember exe({".exe", ".scr"});
    EXPECT_EQ("has archive member '.exe,.scr'", exe.meaning());

    // No converter sets the member list: the rule cannot be decided.
    EXPECT_EQ("Undefined variable: zip-archive-members", undefinedMessage(exe, mail.tree()));
    // Unlike the integer conditions, tryIt does not turn the missing list into a diagnosis line;
    // it throws as well.
    EXPECT_THROW(tried(exe, mail.tree()), base::UndefinedVariable);

    const std::vector<converter::ResultNode*> parts = mail.mimeNodes();
    // The root plus the three parts: parts[2] is the first zip, parts[3] the second.
    ASSERT_EQ(4u, parts.size());
    parts[3]->value()->setQrlVariable(sdkbase::ZIP_ARCHIVE_MEMBERS, sdkbase::QrlStringList{"run.EXE"});
    // A list on the second zip alone still throws: only the first zip's list is read.
    EXPECT_THROW(exe.compute(mail.tree()), base::UndefinedVariable);
    parts[2]->value()->setQrlVariable(sdkbase::ZIP_ARCHIVE_MEMBERS, sdkbase::QrlStringList{"readme.txt"});
    EXPECT_FALSE(exe.compute(mail.tree()));
    // 'run.Scr' ends in '.scr' apart from case, so the rule matches.
    parts[2]->value()->setQrlVariable(sdkbase::ZIP_ARCHIVE_MEMBERS, sdkbase::QrlStringList{"a.txt", "run.Scr"});
    EXPECT_EQ("has archive member '.exe,.scr' -> true\n", tried(exe, mail.tree()));

    // An empty suffix matches any member, so the verdict only tells whether the first zip's list
    // has entries.
    const HasArchiveMember any({""});
    EXPECT_TRUE(any.compute(mail.tree()));
    parts[2]->value()->setQrlVariable(sdkbase::ZIP_ARCHIVE_MEMBERS, sdkbase::QrlStringList());
    EXPECT_FALSE(any.compute(mail.tree()));

    // With no zip part at all the verdict is false rather than an exception, and the diagnosis
    // says why.
    MailTree noZip(PLAIN_MAIL);
    EXPECT_FALSE(exe.compute(noZip.tree()));
    EXPECT_EQ("has archive member '.exe,.scr' -> no zip archive\n", tried(exe, noZip.tree()));
}

TEST(QrlConditionTest, EntitySelectorsChooseTheirPart)
{
    // Entity numbers: -1 the whole raw mail, 1 and 2 the parts in order, 0 the display entity, and
    // 3 a part that does not exist.
    MailTree mail(qrl_test::multipartMail({qrl_test::mimePart("text/plain", "first part"),
                                           qrl_test::mimePart("text/plain", "second part")},
                                          "Subject: whole\r\n"));
    const base::Regex second = pattern("second");
    EXPECT_TRUE(EntityRegexMatch(second, -1, 4096).compute(mail.tree()));
    EXPECT_FALSE(EntityRegexMatch(second, 1, 4096).compute(mail.tree()));
    EXPECT_TRUE(EntityRegexMatch(second, 2, 4096).compute(mail.tree()));
    // The display entity: the first non-empty plain part scores highest.
    EXPECT_FALSE(EntityRegexMatch(second, 0, 4096).compute(mail.tree()));
    EXPECT_TRUE(EntityRegexMatch(pattern("first"), 0, 4096).compute(mail.tree()));

    const EntityRegexMatch third(second, 3, 4096);
    EXPECT_FALSE(third.compute(mail.tree()));
    // A missing entity gives false with its own diagnosis, not an exception.
    EXPECT_EQ("entity 3 regex 'second' -> found no entity 3\n", tried(third, mail.tree()));
    EXPECT_EQ("entity 2 regex 'second' -> true\n", tried(EntityRegexMatch(second, 2, 4096), mail.tree()));
    // The text variant's meaning leaves out the entity number.
    EXPECT_EQ("entity text regex 'second'", EntityTextRegexMatch(second, 2, 4096).meaning());

    ConditionTrace record;
    // In part 2's 'second part', 'part' follows the seven bytes 'second ', giving 7 to 11.
    EXPECT_TRUE(EntityRegexMatch(pattern("part"), 2, 4096).trace(mail.tree(), record));
    EXPECT_EQ(7, record.begin);
    EXPECT_EQ(11, record.end);

    // The raw mail is cut at the window: its subject line is in the first
    // 30 bytes, the second part's text is not.
    EXPECT_TRUE(EntityRegexMatch(pattern("Subject: whole"), -1, 30).compute(mail.tree()));
    EXPECT_FALSE(EntityRegexMatch(second, -1, 30).compute(mail.tree()));
}

TEST(QrlConditionTest, DisplaySelectorEndsAtAnEncapsulatedMail)
{
    // The first part is an encapsulated mail holding a text/html part; the second is plain text.
    MailTree mail(qrl_test::multipartMail(
        {"Content-Type: message/rfc822\r\n\r\n" + qrl_test::mimePart("text/html", "<p>inner</p>"),
         qrl_test::mimePart("text/plain", "visible words")}));
    // The walk stops at the message/rfc822 part, which was scored: the
    // plain part after it is never looked at.
    EXPECT_FALSE(EntityRegexMatch(pattern("visible"), 0, 4096).compute(mail.tree()));
    // The chosen entity's bytes contain the encapsulated html text.
    EXPECT_TRUE(EntityRegexMatch(pattern("inner"), 0, 4096).compute(mail.tree()));
}

TEST(QrlConditionTest, EmptyPartNeverRunsTheExpression)
{
    // Part 1 is empty: even '.*', which matches empty text, is false there, while the one-byte
    // part 2 matches.
    MailTree mail(qrl_test::multipartMail({qrl_test::mimePart("text/plain", ""),
                                           qrl_test::mimePart("text/plain", "x")}));
    EXPECT_FALSE(EntityRegexMatch(pattern(".*"), 1, 4096).compute(mail.tree()));
    EXPECT_TRUE(EntityRegexMatch(pattern(".*"), 2, 4096).compute(mail.tree()));
}

TEST(QrlConditionTest, EntityTextUsesTheHtmlConvertersText)
{
    // One text/html part, so mimeNodes gives the root and that part.
    MailTree mail(qrl_test::multipartMail({qrl_test::mimePart("text/html", "<b>raw</b>")}));
    const std::vector<converter::ResultNode*> parts = mail.mimeNodes();
    ASSERT_EQ(2u, parts.size());
    // Hangs an HTML converter result with the text "seen text" under the part; the text variant
    // searches that result, the plain variant the part's raw body with its tags.
    mail.builder().converterNode(*parts[1], converter::CONVERTER_HTML, "text/plain", "seen text");
    EXPECT_TRUE(EntityTextRegexMatch(pattern("seen text"), 1, 4096).compute(mail.tree()));
    EXPECT_FALSE(EntityTextRegexMatch(pattern("<b>"), 1, 4096).compute(mail.tree()));
    EXPECT_TRUE(EntityRegexMatch(pattern("<b>"), 1, 4096).compute(mail.tree()));
}

TEST(QrlConditionTest, LinefeedsBecomeCrLfWithinTheWindow)
{
    struct Case {
        std::string in;
        std::uint64_t maxSize;
        std::string out;
    };
    // Each lone \n becomes \r\n and an existing \r\n stays as it is; the window limits the input,
    // so "a\nb" with 2 reads "a\n" and yields the 3 bytes "a\r\n".
    const std::vector<Case> cases = {
        {"a\nb\r\nc", 100, "a\r\nb\r\nc"},
        {"a\nb", 2, "a\r\n"},
        {"\n", 100, "\r\n"},
        {"\r\n\n", 100, "\r\n\r\n"},
        {"", 100, ""},
    };
    for (const Case& c : cases) {
        const EntityRegexMatch condition(pattern("x"), 1, c.maxSize);
        // The buffer's bytes are swapped in from the case's input.
        converter::DeviceBuffer in(64);
        std::vector<unsigned char> bytes(c.in.begin(), c.in.end());
        in.swapBuffer(bytes);
        // Starts with a stray 'z', so the expected outputs show that convertLinefeeds replaces
        // what out held instead of appending to it.
        std::vector<char> out = {'z'};
        condition.convertLinefeeds(out, in);
        EXPECT_EQ(c.out, std::string(out.begin(), out.end())) << c.in;
    }
}
