// The MIME structure parser: entities, known headers, address headers and
// bodies; the text variant against a mail parsed beforehand.
#include "TreeText.h"

#include "libmime/Email.h"
#include "libmime/MemoryStore.h"
#include "libstructure/Mime.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using structure::Node;
using structure::test::dump;

namespace {

typedef base::Tree<Node> MimeStructure;

std::string mimeStructureOf(const std::string& text)
{
    MimeStructure tree;
    structure::parser::mime::scan(tree, text);
    return dump(tree);
}

} // namespace

TEST(MimeStructureTest, EntitiesHeadersAndBodies)
{
    const std::string multipart = "MIME-Version: 1.0\r\n"
                                  "Content-Type: multipart/alternative; boundary=b\r\n\r\n"
                                  "--b\r\nContent-Type: text/plain\r\n\r\nx\r\n"
                                  "--b\r\nContent-Type: text/html\r\n\r\n<p>x</p>\r\n--b--\r\n";
    const std::string mixed = "MIME-Version: 1.0\r\n"
                              "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
                              "--b\r\nContent-Type: image/png\r\nSubject: 1\r\n"
                              "Content-Transfer-Encoding: base64\r\n\r\niVBO\r\n"
                              "--b\r\nContent-Type: message/rfc822\r\n\r\n"
                              "Subject: in\r\nContent-Type: text/plain\r\n\r\nbody\r\n--b--\r\n";
    struct Case {
        std::string mail;
        const char* expected;
    };
    const Case cases[] = {
        // No Content-Type: plain text; both spellings of Subject, no
        // Reply-To.
        {"Subject: a\r\nSUBJECT: 1\r\nReply-To: x@y.com\r\n\r\nhi\r\n",
         "mime.entity\"text.plain\"(mime.headers(mime.header\"subject\"(alpha) "
         "mime.header\"subject\"(digit)) "
         "mime.body(plain.document(plain.paragraph(plain.line(alpha)))))"},
        // To keeps its two addresses only, folded; From keeps all.
        {"To: Joe Bloggs <joe@example.com>, ann@example.org\r\nFrom: Joe <joe@example.com>\r\n\r\n",
         "mime.entity\"text.plain\"(mime.headers(mime.header\"to\"(email.email(repeat\"2\")) "
         "mime.header\"from\"(alpha punct\"<\" email.email(email.localpart(alpha) "
         "domain.domain(domain.label(alpha) domain.toplevel\"com\")) punct\">\")) "
         "mime.body(plain.document))"},
        {"Cc: nobody\r\n\r\n",
         "mime.entity\"text.plain\"(mime.headers(mime.header\"cc\") mime.body(plain.document))"},
        {"X-Other: 1\r\n\r\n", "mime.entity\"text.plain\"(mime.headers mime.body(plain.document))"},
        {multipart,
         "mime.entity\"multipart.alternative\"(mime.headers mime.body("
         "mime.entity\"text.plain\"(mime.headers mime.body(plain.document(plain.paragraph("
         "plain.line(alpha))))) "
         "mime.entity\"text.html\"(mime.headers mime.body(html.document("
         "html.element\"P\"(alpha))))))"},
        // An image's body is never read; an attached mail is one below the
        // BODY.
        {mixed,
         "mime.entity\"multipart.mixed\"(mime.headers mime.body("
         "mime.entity\"image.png\"(mime.headers(mime.header\"subject\"(digit)) mime.body) "
         "mime.entity\"message.rfc822\"(mime.headers mime.body("
         "mime.entity\"text.plain\"(mime.headers(mime.header\"subject\"(alpha)) "
         "mime.body(plain.document(plain.paragraph(plain.line(alpha)))))))))"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mimeStructureOf(c.mail), c.expected) << c.mail;

        // The text variant gives the tree of the mail parsed beforehand.
        mime::Email mail;
        mail.parse(base::make_shared<mime::MemoryStore>(c.mail.data(), c.mail.size()),
                   mime::ParserFlagSet(), mime::Entity::MAX_DEPTH);
        MimeStructure tree;
        structure::parser::mime::scan(tree, mail);
        EXPECT_EQ(dump(tree), c.expected) << c.mail;
    }
}

TEST(MimeStructureTest, ScansBelowAPosition)
{
    MimeStructure tree;
    tree.append(tree.end(), Node("mark"));
    structure::parser::mime::scan(tree, tree.begin(), std::string("X-Other: 1\r\n\r\n"));
    EXPECT_EQ(dump(tree),
              "\"mark\"(mime.entity\"text.plain\"(mime.headers mime.body(plain.document)))");
}
