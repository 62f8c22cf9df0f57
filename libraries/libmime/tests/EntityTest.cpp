/*
 * Tests for Entity: header values that hold a content type, parameters, transfer encoding and file
 * names, and the tree of parts with its store and modification flags. Parameters are read in
 * plain, quoted, RFC 2231 and RFC 2047 form, and malformed values fall back to defaults. Tree
 * edits, preamble and postamble changes and copies are checked for how they drop the parsed store
 * and set the modified flags.
 */
#include "MimeTestSupport.h"

#include "libdebug/tests/MessageOf.h"
#include "libmime/HeaderNotFound.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace tamrix;
using namespace tamrix::mime;
using namespace tamrix::mime_test;
using debug::test::assertionOf;

namespace {

// Builds an entity whose header holds the given fields, appended in the order given.
Entity withFields(std::initializer_list<Header::Field> fields)
{
    Entity entity;
    for (const Header::Field& field : fields)
        entity.header().append(field.first, field.second);
    return entity;
}

// A two-part multipart/mixed mail with boundary "b" and LF line endings, parsed anew by the tree
// and copy tests.
const std::string TWO_PARTS = "MIME-Version: 1.0\n"
                              "Content-Type: multipart/mixed; boundary=b\n"
                              "\n"
                              "--b\n"
                              "Content-Type: text/plain\n"
                              "\n"
                              "one\n"
                              "--b\n"
                              "Content-Type: text/plain\n"
                              "\n"
                              "two\n"
                              "--b--\n";

} // namespace

TEST(EntityTest, NewEntitiesAreEmpty)
{
    const Entity entity;
    EXPECT_TRUE(entity.header().empty());
    EXPECT_EQ(0u, entity.numParts());
    EXPECT_TRUE(entity.store().empty());
    EXPECT_FALSE(entity.backend().empty());
    EXPECT_FALSE(entity.isModified());
    // No store has been parsed yet, so the store counts as not valid and both parsed sizes are 0.
    EXPECT_FALSE(entity.isStoreValid());
    EXPECT_EQ(0, entity.parsedSize());
    EXPECT_EQ(0, entity.parsedBodySize());
    // Each new entity gets a backend of its own.
    EXPECT_NE(Entity().backend().get(), entity.backend().get());
}

TEST(EntityTest, ContentTypeAndParameters)
{
    // The type is lowered and its comment dropped; the parameter name Boundary matches in any case
    // while its value keeps its case; the later of the two charset parameters wins.
    const Entity entity =
        withFields({{"Content-Type", "Multipart/MIXED (a comment); Boundary=\"AbC-42\"; charset='utf-8'; "
                                     "charset=\"iso-8859-1\""}});
    EXPECT_EQ("multipart/mixed", entity.contentType());
    EXPECT_EQ("AbC-42", entity.boundary());
    EXPECT_EQ("iso-8859-1", entity.charset());
    // explodeHeader returns the type as written and empties the map before filling it: "stale" is
    // gone, and the two charset entries leave one key, so 2 entries remain.
    std::map<std::string, std::string> params{{"stale", "x"}};
    EXPECT_EQ("Multipart/MIXED", entity.explodeHeader("content-type", &params));
    EXPECT_EQ(2u, params.size());

    // Single quotes around a value are removed as double quotes are.
    EXPECT_EQ("utf-8", withFields({{"Content-Type", "text/plain; charset='utf-8'"}}).charset());
    // A value that cannot be read ends the reading; what was read counts.
    const Entity broken = withFields({{"Content-Type", "text/html; name=\"open; charset=x"}});
    EXPECT_EQ("text/html", broken.contentType());
    EXPECT_EQ("", broken.charset());

    // Without a Content-Type the defaults are text/plain with no boundary or charset, while
    // explodeHeader throws.
    const Entity none;
    EXPECT_EQ("text/plain", none.contentType());
    EXPECT_EQ("", none.boundary());
    EXPECT_EQ("", none.charset());
    EXPECT_THROW(none.explodeHeader("Content-Type"), HeaderNotFound);
}

TEST(EntityTest, ParametersInRfc2231FormWin)
{
    struct Case {
        std::string contentType;
        std::string boundary;
        std::string charset;
    };
    // An RFC 2231 parameter, single or continued, wins over a plain one of the same name in any
    // order; continuations are joined by index, and percent escapes are decoded only in a starred
    // segment.
    const Case cases[] = {
        {"multipart/mixed; boundary*=us-ascii''XYZ", "XYZ", ""},
        {"multipart/mixed; boundary*0=\"XY\"; boundary*1=\"Z\"", "XYZ", ""},
        {"multipart/mixed; boundary*0*=us-ascii'en'X%59; boundary*1=Z", "XYZ", ""},
        {"multipart/mixed; boundary=\"decoy\"; boundary*=us-ascii''real", "real", ""},
        {"text/plain; charset*=us-ascii'en'utf-8", "", "utf-8"},
        {"text/plain; charset=\"us-ascii\"; charset*0=\"iso-8859\"; charset*1=\"-1\"", "", "iso-8859-1"},
    };
    for (const Case& c : cases) {
        const Entity entity = withFields({{"Content-Type", c.contentType}});
        EXPECT_EQ(c.boundary, entity.boundary()) << c.contentType;
        EXPECT_EQ(c.charset, entity.charset()) << c.contentType;
    }
}

// RFC 2045 5.2: a value that is no type/subtype pair of tokens reads as
// plain text, in a digest too.
TEST(EntityTest, AMalformedTypeIsPlainText)
{
    const struct {
        const char* value;
        const char* type;
    } cases[] = {
        {"Text; charset=utf-8", "text/plain"},
        {"image", "text/plain"},
        {"", "text/plain"},
        {" ", "text/plain"},
        {";boundary=x", "text/plain"},
        {"text/plain/x", "text/plain"},
        {"multipart/", "text/plain"},
        {"/html", "text/plain"},
        {"text/h[t]ml", "text/plain"},
        {"text/html", "text/html"},
        {"Application/Vnd.MS-Excel+XML", "application/vnd.ms-excel+xml"},
        {"multipart/mixed; boundary=x", "multipart/mixed"},
    };
    // "text/h[t]ml" falls back because brackets are no token characters, while valid pairs come
    // back lowered.
    for (const auto& c : cases)
        EXPECT_EQ(c.type, withFields({{"Content-Type", c.value}}).contentType()) << c.value;
}

TEST(EntityTest, TransferEncoding)
{
    // Without the field the encoding is 7bit; a given value is lowered and its comment and white
    // space are stripped.
    EXPECT_EQ("7bit", Entity().transferEncoding());
    EXPECT_EQ("base64", withFields({{"Content-Transfer-Encoding", " Base64 (binary data)"}}).transferEncoding());
}

TEST(EntityTest, FileNames)
{
    struct Case {
        std::string contentType;
        std::string disposition;
        std::string filename;
    };
    // Content-Disposition's filename wins over Content-Type's name, which is used only when the
    // other is absent. A continuation gap ends the name, so "filename*3" after "*1" is lost. A
    // value without the charset'lang' prefix still has its escapes decoded, and a lone trailing
    // "%" stays.
    const Case cases[] = {
        {"application/pdf; name=\"from type.pdf\"", "attachment", "from type.pdf"},
        {"application/pdf; name=\"type.pdf\"", "attachment; filename=\"disposition.pdf\"", "disposition.pdf"},
        {"application/pdf", "attachment", ""},
        {"", "", ""},
        // RFC 2047 words; white space between two words is not part of the name.
        {"", "attachment; filename=\"=?utf-8?q?caf=C3=A9_menu?= =?UTF-8?B?LnBkZg==?=\"", "caf\xc3\xa9 menu.pdf"},
        {"", "attachment; filename=\"=?utf-8?x?raw_text?=.doc\"", "raw_text.doc"},
        {"", "attachment; filename=\"a=b.txt\"", "a=b.txt"},
        {"", "attachment; filename=\"=?utf-8?Q?unterminated\"", "=?utf-8?Q?unterminated"},
        // A "=" without two hex digits stays, at the end of a word too; an
        // escaped "_" is no blank.
        {"", "attachment; filename=\"=?utf-8?q?report=?=\"", "report="},
        {"", "attachment; filename=\"=?utf-8?q?a=_?=\"", "a= "},
        {"", "attachment; filename=\"=?utf-8?q?a=4?=\"", "a=4"},
        {"", "attachment; filename=\"=?utf-8?q?a=3D=5F_?=\"", "a=_ "},
        // Only white space between two words goes.
        {"", "attachment; filename=\"=?utf-8?q?a?= =?b\"", "a =?b"},
        {"", "attachment; filename=\"=?utf-8?q?a?=\r\n =?utf-8?q?b c?=\"", "a\r\n =?utf-8?q?b c?="},
        // RFC 2231: one encoded value, and continuations, encoded or not.
        {"", "attachment; filename*=utf-8''%E2%82%AC%20rate.exe", "\xe2\x82\xac rate.exe"},
        {"", "attachment; filename*=iso-8859-1'de'Gr%FC%DFe.txt", "Gr\xfc\xdf" "e.txt"},
        {"", "attachment; filename*0*=utf-8''%E2%82; filename*1*=%AC; filename*2=\" rate.exe\"",
         "\xe2\x82\xac rate.exe"},
        {"", "attachment; filename*0=\"part one \"; filename*1=\"and two\"; filename*3=lost", "part one and two"},
        {"application/octet-stream; name*=utf-8''virus.exe", "inline", "virus.exe"},
        // The extended form is what mail readers show; it decides.
        {"", "attachment; filename=\"harmless.txt\"; filename*=utf-8''harmful.exe", "harmful.exe"},
        {"", "attachment; filename*=no-quotes%41", "no-quotesA"},
        {"", "attachment; filename*=utf-8''100%", "100%"},
    };
    for (const Case& c : cases) {
        Entity entity;
        // Empty strings add no field at all, so the "" case reads a header without either field.
        if (!c.contentType.empty())
            entity.header().append("Content-Type", c.contentType);
        if (!c.disposition.empty())
            entity.header().append("Content-Disposition", c.disposition);
        EXPECT_EQ(c.filename, entity.filename()) << c.contentType << " / " << c.disposition;
    }
}

TEST(EntityTest, LongFileNamesDecodeWhole)
{
    // Longer than any stream history: the grammar still goes back as far
    // as it needs to.
    const std::string word(400, 'a');
    Entity entity;
    // The blanks after the encoded word but inside the quotes stay part of the name, and the fold
    // before filename is accepted.
    entity.header().append("Content-Disposition", "attachment;\r\n filename=\"=?utf-8?q?" + word + "?=  \"");
    EXPECT_EQ(word + "  ", entity.filename());
    // A fold between two valid encoded words is white space between words and goes, unlike the
    // case above where the second word holds a space.
    entity.header().replace("Content-Disposition",
                            "attachment; filename=\"=?utf-8?q?" + word + "?=\r\n =?utf-8?q?.exe?=\"");
    EXPECT_EQ(word + ".exe", entity.filename());
}

TEST(EntityTest, TreeEditsDropTheStore)
{
    Email email = parsed(TWO_PARTS);
    ASSERT_EQ(2u, email.numParts());
    EXPECT_TRUE(email.isStoreValid());
    EXPECT_FALSE(email.isModified());

    Entity added = withFields({{"Content-Type", "text/plain"}});
    // append returns a reference to the part in the tree, here at index 2, sharing the mail's
    // backend.
    Entity& part = email.append(added);
    EXPECT_EQ(&part, &email.part(2));
    EXPECT_EQ(email.backend().get(), part.backend().get());
    // Any change to the tree drops the parsed store and marks the mail modified.
    EXPECT_FALSE(email.isStoreValid());
    EXPECT_TRUE(email.store().empty());
    EXPECT_TRUE(email.isModified());

    // An index past the last part fails an assertion with this message, and the tree is left
    // unchanged.
    EXPECT_EQ("No such entity", assertionOf([&] { email.erase(3); }));
    EXPECT_EQ("No such entity", assertionOf([&] { email.part(3); }));
    EXPECT_EQ(3u, email.numParts());
    // An insert index past the end appends instead of failing: 3 parts become 4 with X-Last at
    // index 3.
    email.insert(7, withFields({{"X-Last", "1"}}));
    EXPECT_TRUE(email.part(3).header().has("X-Last"));
    email.prepend(withFields({{"X-First", "1"}}));
    EXPECT_TRUE(email.part(0).header().has("X-First"));
    email.insert(1, withFields({{"X-Second", "1"}}));
    EXPECT_TRUE(email.part(1).header().has("X-Second"));
    email.erase(0);
    // Prepend and insert give 6 parts; erasing index 0 leaves 5, with X-Second first.
    EXPECT_EQ(5u, email.numParts());
    EXPECT_TRUE(email.part(0).header().has("X-Second"));
}

TEST(EntityTest, CopiesAndAssignmentTrackModifications)
{
    Email email = parsed(TWO_PARTS);
    email.setPreamble("changed");
    EXPECT_TRUE(email.isModified());
    const Entity copy(email);
    // A copy starts unmodified but keeps the preamble, the parts and the same backend.
    EXPECT_FALSE(copy.isModified());
    EXPECT_EQ("changed", copy.preamble());
    EXPECT_EQ(2u, copy.numParts());
    EXPECT_EQ(email.backend().get(), copy.backend().get());

    Entity edited(copy);
    // A header edit on a part marks both the copy and its part flag modified.
    edited.part(1).header().append("X-Edit", "1");
    EXPECT_TRUE(edited.isModified());
    EXPECT_TRUE(edited.isPartModified());

    Entity target;
    // Assignment, unlike copy construction, marks the target and its header modified.
    target = copy;
    EXPECT_TRUE(target.isModified());
    EXPECT_TRUE(target.header().isModified());
    EXPECT_EQ(2u, target.numParts());
    Entity& alias = target;
    // Assigning an entity to itself keeps its parts.
    target = alias;
    EXPECT_EQ(2u, target.numParts());
}

TEST(EntityTest, PreambleAndPostambleEditsMarkTheEntity)
{
    Email email = parsed(TWO_PARTS);
    // A postamble change drops the parsed store just as tree edits do.
    email.setPostamble("after");
    EXPECT_TRUE(email.store().empty());
    EXPECT_TRUE(email.isModified());
    EXPECT_EQ("after", email.postamble());
}
