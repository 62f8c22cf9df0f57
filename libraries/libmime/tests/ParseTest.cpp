/*
 * Tests the MIME parser by rendering each parsed entity tree as a one-line string and comparing it
 * with expected strings. Each fixture is parsed strictly and with every tolerance flag, with both
 * LF and CR LF line ends. Further tests check each tolerance flag alone, raw header values, body
 * byte offsets, and that a failed parse leaves an Email unchanged. The last test parses
 * 100000-level nestings on a thread with a small stack and expects the tree to stop at 100 levels
 * below the top.
 */
#include "MimeTestSupport.h"

#include "libdebug/tests/MessageOf.h"
#include "libio/IoException.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <pthread.h>
#include <string>

using namespace tamrix;
using namespace tamrix::mime;
using namespace tamrix::mime_test;
using debug::test::messageOf;

namespace {

// A default-constructed flag set serves as the strict parse; TOLERANT holds every flag that
// allParserFlags gives.
const ParserFlagSet STRICT;
const ParserFlagSet TOLERANT = allParserFlags();

// Drops every CR, including a lone one, so that trees of LF and CR LF input compare equal.
std::string withoutCr(const std::string& text)
{
    std::string result;
    for (char c : text)
        if (c != '\r')
            result.push_back(c);
    return result;
}

std::string escaped(const std::string& text)
{
    std::string result;
    // CRs are removed first, then each LF is written as a backslash and n, so "a\r\nb" becomes
    // "a\\nb" and a tree stays on one line.
    for (char c : withoutCr(text))
        result += c == '\n' ? std::string("\\n") : std::string(1, c);
    return result;
}

// The tree in one line: content type, boundary, charset and file name,
// preamble and postamble of containers, decoded bodies of leaves (line ends
// as LF), parts in parentheses.
std::string tree(const Entity& entity)
{
    std::string text = entity.contentType();
    if (!entity.boundary().empty())
        text += " b=" + entity.boundary();
    if (!entity.charset().empty())
        text += " cs=" + entity.charset();
    if (!entity.filename().empty())
        text += " fn=" + entity.filename();
    // Any entity without parts prints its decoded body and stops here. This includes a multipart
    // with no boundary parameter and one cut off by the depth limit, as the fixtures show.
    if (entity.numParts() == 0) {
        text += " \"" + escaped(decodedBody(entity)) + "\"";
        return text;
    }
    if (!entity.preamble().empty())
        text += " pre=\"" + escaped(entity.preamble()) + "\"";
    if (!entity.postamble().empty())
        text += " post=\"" + escaped(entity.postamble()) + "\"";
    text += " (";
    // Recurses into each part; the separator goes before every part but the first.
    for (unsigned int i = 0; i < entity.numParts(); ++i)
        text += (i ? ", " : "") + tree(entity.part(i));
    return text + ")";
}

// The tree, or the parse failure in brackets.
std::string parseTree(const std::string& text, const ParserFlagSet& flags, unsigned int depth)
{
    // Only io::ParseFailed becomes a bracketed message, so fixtures can list expected errors as
    // strings; any other exception fails the test.
    try {
        return tree(parsed(text, flags, depth));
    } catch (const io::ParseFailed& e) {
        return "[" + e.message() + "]";
    }
}

const std::string MIME = "MIME-Version: 1.0\n";
// Lacks a MIME-Version line, so the version fixtures and the flag test can prepend one or leave it
// out.
const std::string ONE_PART = "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\na\n--b--\n";
const std::string ONE_PART_TREE = "multipart/mixed b=b (text/plain \"a\")";

struct Fixture {
    const char* name;
    std::string text;
    std::string strict;   // the tree of a strict parse, or its error
    std::string tolerant; // the same with every tolerance flag; "" when equal
    // Passed to parse as the depth limit; ALL means unlimited.
    unsigned int depth;
};

const unsigned int ALL = Entity::UNLIMITED_DEPTH;

// Each entry gives one input and its expected trees. For example, "missing closing delimiter"
// fails strictly with "[Missing mime boundary]". Tolerantly it gives two parts, and the last keeps
// its trailing LF because no delimiter follows to take it.
const Fixture FIXTURES[] = {
    {"plain text", "Subject: hi\n\nbody\n", "text/plain \"body\\n\"", "", ALL},
    {"no empty line after the header", "Subject: hi\n", "text/plain \"\"", "", ALL},
    {"header and empty line only", "Subject: hi\n\n", "text/plain \"\"", "", ALL},
    {"blank before the colon", "Content-Type : text/html\n\nx", "text/html \"x\"", "", ALL},
    {"first line begins with a blank", " indented\nSubject: x\n\nbody",
     "[Invalid mime header]", "text/plain \" indented\\nSubject: x\\n\\nbody\"", ALL},
    {"line without a colon ends the header", "Subject: x\nnot a field\n\nbody",
     "[Invalid mime header]", "text/plain \"not a field\\n\\nbody\"", ALL},
    {"lenient header names", "X_Under: 1\n\nbody", "[Invalid mime header]", "text/plain \"body\"", ALL},
    {"charset and encoded name",
     "Content-Type: text/plain; charset=\"UTF-8\"; name=\"=?iso-8859-1?Q?r=E9sum=E9?=.txt\"\n"
     "Content-Transfer-Encoding: quoted-printable\n\ncaf=C3=A9 =\nsoft\n",
     "text/plain cs=UTF-8 fn=r\xe9sum\xe9.txt \"caf\xc3\xa9 soft\\n\"", "", ALL},
    {"multipart with preamble and epilogue",
     MIME + "Content-Type: multipart/mixed; boundary=\"frontier\"\n\n"
            "preamble line 1\npreamble line 2\n--frontier\nContent-Type: text/plain\n\nfirst\n"
            "--frontier\nContent-Type: application/octet-stream\n"
            "Content-Disposition: attachment; filename=\"=?utf-8?B?w6kuYmlu?=\"\n"
            "Content-Transfer-Encoding: base64\n\naGVs\nbG8=\n"
            "--frontier--\nepilogue line\n",
     "multipart/mixed b=frontier pre=\"preamble line 1\\npreamble line 2\" post=\"epilogue line\\n\" "
     "(text/plain \"first\", application/octet-stream fn=\xc3\xa9.bin \"hello\")",
     "", ALL},
    {"empty preamble and a delimiter line with trailing text",
     MIME + "Content-Type: multipart/alternative; boundary=b\n\n--b   trailing\nContent-Type: text/plain\n\n"
            "a\n--b\nContent-Type: text/html\n\n<p>b</p>\n--b--\n",
     "multipart/alternative b=b (text/plain \"a\", text/html \"<p>b</p>\")", "", ALL},
    {"multipart without a boundary parameter", MIME + "Content-Type: multipart/mixed\n\n--x\nbody\n--x--\n",
     "multipart/mixed \"--x\\nbody\\n--x--\\n\"", "", ALL},
    {"missing closing delimiter",
     MIME + "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\na\n"
            "--b\nContent-Type: text/plain\n\nb\n",
     "[Missing mime boundary]", "multipart/mixed b=b (text/plain \"a\", text/plain \"b\\n\")", ALL},
    {"closing delimiter followed by blanks",
     MIME + "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\na\n--b--  \n",
     "[Missing mime boundary]", "multipart/mixed b=b (text/plain \"a\")", ALL},
    {"data after a closing delimiter with blanks is a further part",
     MIME + "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\na\n--b--  \n"
            "Content-Type: text/html\n\nmore\n--b--\n",
     "multipart/mixed b=b (text/plain \"a\", text/html \"more\")", "", ALL},
    {"inner multipart closed by the outer delimiter",
     MIME + "Content-Type: multipart/mixed; boundary=outer\n\n--outer\n"
            "Content-Type: multipart/alternative; boundary=inner\n\n--inner\nContent-Type: text/plain\n\nx\n"
            "--outer\nContent-Type: text/plain\n\ny\n--outer--\n",
     "[Missing mime boundary]",
     "multipart/mixed b=outer (multipart/alternative b=inner (text/plain \"x\"), text/plain \"y\")", ALL},
    {"part without content type",
     MIME + "Content-Type: multipart/mixed; boundary=b\n\n--b\nX-Other: 1\n\nplain\n--b--\n",
     "[Missing Content-Type header]", "multipart/mixed b=b (text/plain \"plain\")", ALL},
    {"boundary in RFC 2231 form",
     MIME + "Content-Type: multipart/mixed; boundary*=us-ascii''XYZ\n\n--XYZ\n"
            "Content-Type: application/pdf; name=x.pdf\n\nPDF\n--XYZ--\n",
     "multipart/mixed b=XYZ (application/pdf fn=x.pdf \"PDF\")", "", ALL},
    {"boundary in RFC 2231 sections",
     MIME + "Content-Type: multipart/mixed; boundary*0=\"XY\";\n boundary*1=\"Z\"\n\n--XYZ\n"
            "Content-Type: application/pdf; name=x.pdf\n\nPDF\n--XYZ--\n",
     "multipart/mixed b=XYZ (application/pdf fn=x.pdf \"PDF\")", "", ALL},
    {"digest parts are mails unless typed",
     MIME + "Content-Type: multipart/digest; boundary=d\n\n--d\n\n"
            "Subject: one\nContent-Type: multipart/mixed; boundary=i\n\n--i\n\ninner\n"
            "--i\nContent-Type: application/pdf; name=x.pdf\n\nPDF\n--i--\n"
            "--d\nContent-Type: text/plain\n\nnote\n--d--\n",
     "[Missing Content-Type header]",
     "multipart/digest b=d (message/rfc822 (multipart/mixed b=i (text/plain \"inner\", "
     "application/pdf fn=x.pdf \"PDF\")), text/plain \"note\")",
     ALL},
    {"a type without subtype", "Content-Type: text\n\nx", "text/plain \"x\"", "", ALL},
    {"malformed types are plain text, in a digest too",
     MIME + "Content-Type: multipart/digest; boundary=d\n\n--d\nContent-Type:\n\nfirst\n"
            "--d\nContent-Type: text/plain/x\n\nsecond\n--d\nContent-Type: multipart/\n\n--x\nthird\n--d--\n",
     "multipart/digest b=d (text/plain \"first\", text/plain \"second\", text/plain \"--x\\nthird\")", "", ALL},
    {"embedded message",
     MIME + "Content-Type: message/rfc822\n\nSubject: inner\nContent-Type: text/plain; charset=us-ascii\n\n"
            "inner body\n",
     "message/rfc822 (text/plain cs=us-ascii \"inner body\\n\")", "", ALL},
    {"embedded message without content type",
     MIME + "Content-Type: message/rfc822\n\nSubject: inner\n\ninner body\n",
     "[Missing Content-Type header]", "message/rfc822 (text/plain \"inner body\\n\")", ALL},
    {"nested multiparts and messages",
     MIME + "Content-Type: multipart/mixed; boundary=a\n\n--a\n"
            "Content-Type: message/rfc822\n\nContent-Type: multipart/related; boundary=c\n\n--c\n"
            "Content-Type: text/html\n\n<img>\n--c\nContent-Type: image/gif; name=i.gif\n"
            "Content-Transfer-Encoding: base64\n\nR0lG\n--c--\n\n--a--\n",
     "multipart/mixed b=a (message/rfc822 (multipart/related b=c "
     "(text/html \"<img>\", image/gif fn=i.gif \"GIF\")))",
     "", ALL},
    {"depth 0 keeps the body whole",
     MIME + "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\na\n--b--\n",
     "multipart/mixed b=b \"--b\\nContent-Type: text/plain\\n\\na\\n--b--\\n\"", "", 0},
    {"depth 1 does not split parts further",
     MIME + "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
            "Content-Type: multipart/alternative; boundary=c\n\n--c\nContent-Type: text/plain\n\nx\n--c--\n"
            "--b--\n",
     "multipart/mixed b=b (multipart/alternative b=c \"--c\\nContent-Type: text/plain\\n\\nx\\n--c--\")", "", 1},
    {"MIME-Version with a comment",
     "MIME-Version: 1.0 (generated)\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
     "Content-Type: text/plain\n\na\n--b--\n",
     "multipart/mixed b=b (text/plain \"a\")", "", ALL},
    {"MIME-Version 1.1", "MIME-Version: 1.1\n" + ONE_PART, "[Invalid mime version]", ONE_PART_TREE, ALL},
    {"no MIME-Version", ONE_PART, "[Invalid mime version]", ONE_PART_TREE, ALL},
    {"the last MIME-Version counts", "MIME-Version: 2.0\nMime-version: 1.0\n" + ONE_PART, ONE_PART_TREE, "", ALL},
    {"text needs no MIME-Version", "Content-Type: text/plain\n\nx", "text/plain \"x\"", "", ALL},
};

} // namespace

TEST(ParseTest, FixturesGiveTheirTrees)
{
    for (const Fixture& f : FIXTURES) {
        // An empty tolerant string means the tolerant parse must give the strict result.
        const std::string tolerant = f.tolerant.empty() ? f.strict : f.tolerant;
        // Each fixture is parsed four times: strict and tolerant, each with LF and CR LF line
        // ends; the name identifies the failing fixture.
        EXPECT_EQ(f.strict, parseTree(f.text, STRICT, f.depth)) << f.name;
        EXPECT_EQ(tolerant, parseTree(f.text, TOLERANT, f.depth)) << f.name;
        // CR LF line ends give the same tree.
        EXPECT_EQ(f.strict, parseTree(crlf(f.text), STRICT, f.depth)) << f.name << " (CR LF)";
        EXPECT_EQ(tolerant, parseTree(crlf(f.text), TOLERANT, f.depth)) << f.name << " (CR LF)";
    }
}

TEST(ParseTest, EveryToleranceFlagHasItsOwnEffect)
{
    // A header that begins with a blank fails strictly; skipping the invalid header alone keeps
    // the whole text as a text/plain body.
    const std::string badHeader = " indented\n\nbody";
    EXPECT_EQ("text/plain \" indented\\n\\nbody\"",
              parseTree(badHeader, PARSER_SKIP_INVALID_HEADER, ALL));
    // The closing delimiter and the final LF are both missing; only PARSER_ALLOW_MISSING_BOUNDARY
    // is set here.
    const std::string unclosed = MIME + "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: a/b\n\nx";
    EXPECT_EQ("multipart/mixed b=b (a/b \"x\")", parseTree(unclosed, PARSER_ALLOW_MISSING_BOUNDARY, ALL));
    // The part has an empty header, so it has no Content-Type; the flag makes it text/plain.
    const std::string untyped = MIME + "Content-Type: multipart/mixed; boundary=b\n\n--b\n\nx\n--b--";
    EXPECT_EQ("multipart/mixed b=b (text/plain \"x\")", parseTree(untyped, PARSER_ALLOW_MISSING_CONTENT_TYPE, ALL));
    // ONE_PART has no MIME-Version line, which the strict parse rejects with "[Invalid mime
    // version]".
    EXPECT_EQ(ONE_PART_TREE, parseTree(ONE_PART, PARSER_SKIP_MIME_VERSION_CHECK, ALL));
    // A dot in the field name is accepted only under lenient names; nothing follows the empty
    // line, so the body is empty.
    EXPECT_EQ("text/plain \"\"", parseTree("X.Dot: 1\n\n", PARSER_LENIENT_HEADER_NAMES, ALL));
}

TEST(ParseTest, HeaderValuesAreKeptRaw)
{
    // The same header is tried with LF and with CR LF line ends.
    for (const std::string& text : {std::string("Subject: first\n\tsecond\nX-Cr: a\rb\nTo:  spaced  \n\n"),
                                    crlf("Subject: first\n\tsecond\nX-Cr: a\rb\nTo:  spaced  \n\n")}) {
        const Email email = parsed(text, STRICT);
        // For both inputs, the folded subject comes back with CR LF before the tab and the lone CR
        // in X-Cr is kept. To loses the blanks after the colon but keeps the trailing ones.
        EXPECT_EQ("first\r\n\tsecond", email.subject());
        EXPECT_EQ("a\rb", email.header().first("X-Cr"));
        EXPECT_EQ("spaced  ", email.to());
    }
}

TEST(ParseTest, BodyRangesAndSizes)
{
    // The offsets in the comments are byte positions; each range's end is exclusive.
    const std::string text = MIME +                                      // 0..18
                             "Content-Type: multipart/mixed; boundary=b\n" // 18..60
                             "\n"                                         // 60
                             "pre\n"                                      // 61..65
                             "--b\n"                                      // 65..69
                             "Content-Type: text/plain\n"                 // 69..94
                             "\n"                                         // 94
                             "abc\n"                                      // 95..99
                             "--b--\n"                                    // 99..105
                             "post";                                      // 105..109
    const Email email = parsed(text);
    // The body starts right after the empty line that ends the header and runs to the end of the
    // text, so its size is 109 - 61 = 48.
    EXPECT_EQ(61, email.bodyStart());
    EXPECT_EQ(109, email.bodyEnd());
    EXPECT_EQ(109, email.parsedSize());
    EXPECT_EQ(48, email.parsedBodySize());
    const Entity& part = email.part(0);
    // The part's body is "abc" at 95..98; the LF at 98 belongs to the following "--b--" delimiter,
    // not to the body.
    EXPECT_EQ(95, part.bodyStart());
    EXPECT_EQ(98, part.bodyEnd());
    // The part's parsed size runs from its header at 69 to its body end at 98, i.e. 29 bytes.
    EXPECT_EQ(98 - 69, part.parsedSize());
    EXPECT_EQ("abc", rawBody(part));
    // The preamble likewise drops the LF before the first delimiter; the postamble is everything
    // after the closing line.
    EXPECT_EQ("pre", email.preamble());
    EXPECT_EQ("post", email.postamble());
    // Parts read from the same store object as the top-level email.
    EXPECT_EQ(email.store().get(), part.store().get());
}

TEST(ParseTest, FailedParsesLeaveTheEntityAlone)
{
    Email email = parsed("Subject: kept\n\nbody");
    email.header().append("X-Edit", "1");
    // messageOf returns the message of the exception the lambda throws, so this checks that the
    // reparse failed.
    EXPECT_EQ("Invalid mime header", messageOf([&] { email.parse(storeOf(" bad"), STRICT, ALL); }));
    // The failed parse kept the old subject, the header edit made after parsing, and the old body.
    EXPECT_EQ("kept", email.subject());
    EXPECT_TRUE(email.header().has("X-Edit"));
    EXPECT_EQ("body", rawBody(email));
}

namespace {

// Builds nested multipart/mixed headers, each followed by its first delimiter, then a text/plain
// leaf, then the closing delimiters.
std::string nestedMultiparts(unsigned int levels)
{
    std::string text = MIME;
    char boundary[32];
    for (unsigned int i = 0; i < levels; ++i) {
        // The fixed width of seven digits keeps any boundary from being a prefix of another.
        // Delimiter matching looks only at the beginning of the line, as the trailing-text fixture
        // shows, so "b1" would also match "b10" lines.
        std::snprintf(boundary, sizeof boundary, "b%07u", i);
        text += std::string("Content-Type: multipart/mixed; boundary=") + boundary + "\n\n--" + boundary + "\n";
    }
    text += "Content-Type: text/plain\n\ninnermost\n";
    // Closes from the innermost level outward: i runs from levels - 1 down to 0.
    for (unsigned int i = levels; i-- > 0;) {
        std::snprintf(boundary, sizeof boundary, "b%07u", i);
        text += std::string("--") + boundary + "--\n";
    }
    return text;
}

std::string nestedMessages(unsigned int levels)
{
    // Each level is a message/rfc822 whose body begins with the next level's header.
    std::string text = MIME;
    for (unsigned int i = 0; i < levels; ++i)
        text += "Content-Type: message/rfc822\n\n";
    return text + "Content-Type: text/plain\n\ninnermost\n";
}

// Follows the last part at each level down to a leaf and counts the entities on that path, top
// included; an entity without parts gives 1.
unsigned int height(const Entity& entity)
{
    unsigned int levels = 1;
    const Entity* e = &entity;
    while (e->numParts() > 0) {
        e = &e->part(e->numParts() - 1);
        ++levels;
    }
    return levels;
}

// Walks the same path as height, but returns a non-const leaf so that its header can be edited.
Entity& deepest(Entity& entity)
{
    Entity* e = &entity;
    while (e->numParts() > 0)
        e = &e->part(e->numParts() - 1);
    return *e;
}

// Parses the mail on a thread whose stack is as small as a fiber's, then
// copies it, edits its deepest entity and writes it out, and reports the
// tree's height and whether the bytes came back.
struct DeepParse {
    DeepParse(const std::string& mail, unsigned int parseDepth) : text(mail), depth(parseDepth) {}

    std::string text;
    unsigned int depth;
    unsigned int levels = 0;
    bool sameBytes = false;
    bool editWritten = false;
    std::string error;

    // Serves as the pthread entry point. Exceptions are caught and stored as text so none escapes
    // the thread; the caller reads the fields after the join.
    static void* run(void* argument)
    {
        DeepParse& self = *static_cast<DeepParse*>(argument);
        try {
            Email email = parsed(self.text, TOLERANT, self.depth);
            self.levels = height(email);
            // Reading the raw device of the top entity must give back the input bytes unchanged.
            self.sameBytes = readAll(email.rawDevice()) == self.text;
            // Copying, editing the deepest entity of the copy and dumping it must also work
            // through the whole depth on the small stack.
            Email copy(email);
            deepest(copy).header().append("X-Deep", "1");
            self.editWritten = dumped(copy).find("X-Deep: 1") != std::string::npos;
        } catch (const std::exception& e) {
            self.error = e.what();
        }
        return nullptr;
    }
};

void runOnSmallStack(DeepParse& job)
{
    // A 256 KiB stack makes any recursion that follows the 100000 input levels run out of stack,
    // rather than pass unnoticed.
    pthread_attr_t attributes;
    // An ASSERT in this void function returns early on failure, leaving the job untouched; the
    // caller's checks then fail on its initial fields.
    ASSERT_EQ(0, pthread_attr_init(&attributes));
    ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, 256 * 1024));
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(&thread, &attributes, &DeepParse::run, &job));
    // The join must come before the caller reads the job, which the thread writes into.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

} // namespace

TEST(ParseTest, NestingIsClampedAtOneHundredLevels)
{
    for (const std::string& text : {nestedMultiparts(100000), nestedMessages(100000)}) {
        // An unlimited limit, one of 100000 and one of exactly 100 all stop the tree at the same
        // height.
        for (unsigned int depth : {ALL, 100000u, 100u}) {
            DeepParse job(text, depth);
            runOnSmallStack(job);
            EXPECT_EQ("", job.error);
            // The top entity and 100 levels below it; the last keeps the
            // rest of the nesting as its body.
            EXPECT_EQ(101u, job.levels) << depth;
            // The raw bytes and the edited dump must come out right even though the last entity
            // holds the remaining levels unparsed.
            EXPECT_TRUE(job.sameBytes) << depth;
            EXPECT_TRUE(job.editWritten) << depth;
        }
    }
    // A limit below 100 is kept as given: 7 levels below the top plus the top give 8.
    DeepParse shallow(nestedMessages(100000), 7);
    runOnSmallStack(shallow);
    EXPECT_EQ(8u, shallow.levels);
}
