/*
 * Tests the body side of parsed and built mails. Raw bytes come back unchanged until something is
 * edited, and a part's header edit re-serialises the multipart. Bodies decode by transfer encoding
 * in strict and tolerant modes, and written bodies are encoded. Also covered are file-backed
 * stores and backends, the non-ASCII report and conversion to ASCII. Each test builds its own
 * Email or Entity, so no state passes between tests.
 */
#include "MimeTestSupport.h"

#include "libcodec/Base64Decoder.h"
#include "libcodec/Codec.h"
#include "libdebug/tests/MessageOf.h"
#include "libio/Copy.h"
#include "libio/IoException.h"
#include "libio/tests/ScratchDir.h"
#include "libmime/FileBackend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace tamrix;
using namespace tamrix::mime;
using namespace tamrix::mime_test;
using debug::test::messageOf;

namespace {

// write() encodes the bytes by the entity's transfer encoding, as WrittenBodiesAreEncoded shows,
// while writeRaw() stores them as given; the flush makes everything copied reach the entity before
// the test reads it back.
void writeBody(Entity& entity, const std::string& bytes, bool raw = false)
{
    base::SharedPtr<io::Device> writer = raw ? entity.writeRaw() : entity.write();
    io::copy(bytes.data(), bytes.size(), *writer);
    writer->flush();
}

// Decodes with the codec library directly rather than through the entity, so stored text can be
// checked against the bytes written.
std::string base64Decoded(const std::string& text)
{
    codec::Base64Decoder decoder;
    return codec::convert(decoder, text, 128);
}

// Canonical form (CR LF, "Name: value"), so that dump reproduces it whole.
const std::string NESTED = crlf("MIME-Version: 1.0\n"
                                "Content-Type: multipart/mixed; boundary=\"outer\"\n"
                                "\n"
                                "This is a multi-part message.\n"
                                "--outer\n"
                                "Content-Type: multipart/alternative; boundary=inner\n"
                                "\n"
                                "--inner\n"
                                "Content-Type: text/plain\n"
                                "\n"
                                "plain\n"
                                "--inner\n"
                                "Content-Type: text/html\n"
                                "\n"
                                "<p>html</p>\n"
                                "--inner--\n"
                                "\n"
                                "--outer\n"
                                "Content-Type: application/octet-stream\n"
                                "Content-Transfer-Encoding: base64\n"
                                "\n"
                                "AAEC/w==\n"
                                "--outer--\n"
                                "trailer\n");

// Two text parts with no preamble or epilogue, the simplest multipart the edit and store tests
// start from.
const std::string FLAT = crlf("MIME-Version: 1.0\n"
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
                              "--b--\n");

// Gives each test a scratch directory (path, dir) for the files it creates.
class FileBodyTest : public io_test::ScratchDir {
};

} // namespace

// An unedited mail keeps its store, and its raw device returns the input byte for byte: LF-only
// line ends, a field without a blank after the colon and one with a blank before it.
TEST(BodyTest, UnmodifiedMailsLeaveAsTheyCame)
{
    const std::string lf = "Subject:no blank\nX-Spaced :  value\n\n" + NESTED;
    for (const std::string& text : {NESTED, FLAT, lf, crlf(lf)}) {
        const Email email = parsed(text);
        EXPECT_FALSE(email.isModified());
        EXPECT_TRUE(email.isStoreValid());
        EXPECT_EQ(text, readAll(email.rawDevice()));
        // In lf the header ends in two LFs, so the body is all of NESTED; the CR LF texts have no
        // two adjacent LFs, so the body begins four bytes past the first CR LF CR LF.
        EXPECT_EQ(text.substr(text.find("\n\n") == std::string::npos ? text.find("\r\n\r\n") + 4
                                                                      : text.find("\n\n") + 2),
                  rawBody(email));
    }
    for (const std::string& text : {NESTED, FLAT})
        EXPECT_EQ(text, dumped(parsed(text)));
}

// Editing one part's header invalidates the store and re-serialises the multipart: preamble,
// postamble and bodies stay, while the padded delimiter line comes back bare.
TEST(BodyTest, HeaderEditsReserialiseTheDelimiters)
{
    Email email = parsed(crlf("MIME-Version: 1.0\n"
                              "Content-Type: multipart/mixed; boundary=b\n"
                              "\n"
                              "pre\n"
                              "--b   padded\n"
                              "Content-Type: text/plain\n"
                              "\n"
                              "one\n"
                              "--b\n"
                              "Content-Type: text/plain\n"
                              "\n"
                              "two\n"
                              "--b--\n"
                              "post\n"));
    const base::SharedPtr<Store> parsedStore = email.store();
    // Part 1 is the second part; the new field goes after its Content-Type in "Name: value" form.
    email.part(1).header().append("X-Scanned", "yes");
    EXPECT_FALSE(email.isStoreValid());
    EXPECT_EQ(crlf("pre\n"
                   "--b\n"
                   "Content-Type: text/plain\n"
                   "\n"
                   "one\n"
                   "--b\n"
                   "Content-Type: text/plain\n"
                   "X-Scanned: yes\n"
                   "\n"
                   "two\n"
                   "--b--\n"
                   "post\n"),
              rawBody(email));
    EXPECT_NE(parsedStore.get(), email.store().get());
    // No trailing CR LF: the line break in front of a delimiter belongs to the delimiter.
    EXPECT_EQ("two", rawBody(email.part(1)));
    EXPECT_EQ(email.store().get(), email.part(0).store().get());
    // The raw bytes of the mail are the re-serialised ones now.
    EXPECT_EQ(0u, readAll(email.rawDevice()).find("MIME-Version: 1.0\r\n"));
}

// A top-level field change leaves the raw bytes alone; only the dump shows the new Subject, after
// the last existing field.
TEST(BodyTest, TopHeaderEditsShowInDumpsOnly)
{
    Email email = parsed(FLAT);
    email.setSubject("changed");
    EXPECT_EQ(FLAT, readAll(email.rawDevice()));
    // FLAT's header is everything before the first CR LF CR LF, so the expected dump is that
    // header, CR LF and the new field, then the unchanged empty line and body.
    EXPECT_EQ(FLAT.substr(0, FLAT.find("\r\n\r\n")) + "\r\nSubject: changed" + FLAT.substr(FLAT.find("\r\n\r\n")),
              dumped(email));
}

// Each part has its own transfer encoding; the name matches in any letter case, as the
// Quoted-Printable part shows.
TEST(BodyTest, BodiesDecodeByTheirTransferEncoding)
{
    Email email = parsed(crlf("MIME-Version: 1.0\n"
                              "Content-Type: multipart/mixed; boundary=b\n"
                              "\n"
                              "--b\n"
                              "Content-Type: application/octet-stream\n"
                              "Content-Transfer-Encoding: base64\n"
                              "\n"
                              "aGVs bG8g\n"
                              "d29y*bGQ=\n"
                              "--b\n"
                              "Content-Type: text/plain\n"
                              "Content-Transfer-Encoding: Quoted-Printable\n"
                              "\n"
                              "caf=C3=A9 =ZZ soft=\n"
                              "break\n"
                              "--b\n"
                              "Content-Type: text/plain\n"
                              "Content-Transfer-Encoding: 8bit\n"
                              "\n"
                              "=C3 raw\n"
                              "--b\n"
                              "Content-Type: text/plain\n"
                              "Content-Transfer-Encoding: x-unknown\n"
                              "\n"
                              "aGVsbG8=\n"
                              "--b--\n"));
    // The base64 part holds a blank and a stray '*': tolerant decoding gets past them, strict
    // decoding throws.
    EXPECT_EQ("hello world", decodedBody(email.part(0), ENCODING_TOLERANT));
    EXPECT_THROW(decodedBody(email.part(0), ENCODING_STRICT), io::IoException);
    // "=ZZ" is no valid escape and stays as written under tolerant decoding, and the "=" at a line
    // end joins "soft" and "break"; strict decoding throws.
    EXPECT_EQ("caf\xc3\xa9 =ZZ softbreak", decodedBody(email.part(1), ENCODING_TOLERANT));
    EXPECT_THROW(decodedBody(email.part(1), ENCODING_STRICT), io::IoException);
    // 8bit means no decoding, so even strict mode keeps "=C3" literally; an unknown encoding name
    // likewise returns the body undecoded.
    EXPECT_EQ("=C3 raw", decodedBody(email.part(2), ENCODING_STRICT));
    EXPECT_EQ("aGVsbG8=", decodedBody(email.part(3), ENCODING_STRICT));
}

TEST(BodyTest, WrittenBodiesAreEncoded)
{
    Entity entity;
    entity.header().append("Content-Type", "application/octet-stream");
    entity.header().append("Content-Transfer-Encoding", "base64");
    std::string bytes;
    // The values i*7 give non-text bytes for the encoder.
    for (int i = 0; i < 200; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    writeBody(entity, bytes);
    const std::string text = rawBody(entity);
    EXPECT_EQ(bytes, base64Decoded(text));
    std::istringstream lines(text);
    std::string line;
    std::size_t count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // getline drops the LF, so each line but the last holds 76 characters plus CR; the shorter
        // last line is not checked.
        if (lines.peek() != EOF) {
            EXPECT_EQ(77u, line.size()) << "76 characters and the CR";
            EXPECT_EQ('\r', line.back());
        }
    }
    // 200 bytes make 67 groups of four, 268 characters; at 76 per line that is three full lines
    // and one of 40, four lines in all.
    EXPECT_EQ(4u, count);
    EXPECT_EQ(bytes, decodedBody(entity, ENCODING_STRICT));

    // A new body replaces the parts.
    Email email = parsed(FLAT);
    writeBody(email, "flat now", true);
    EXPECT_EQ(0u, email.numParts());
    EXPECT_TRUE(email.isModified());
    EXPECT_EQ("flat now", rawBody(email));
    EXPECT_EQ(FLAT.substr(0, FLAT.find("\r\n\r\n") + 4) + "flat now", dumped(email));
}

// Rewriting the body of a mail parsed from a file gives the new body on reading, while the file
// still holds the old bytes.
TEST_F(FileBodyTest, ParsedFilesAreNeverWritten)
{
    const std::string mail = path("mail.eml");
    std::ofstream(mail, std::ios::binary) << "Subject: kept\r\n\r\nthe original body\r\n";
    Email email;
    email.parse(io::Path(mail), allParserFlags(), Entity::UNLIMITED_DEPTH);
    writeBody(email, "a new body", true);
    EXPECT_EQ("a new body", rawBody(email));
    std::ifstream in(mail, std::ios::binary);
    std::ostringstream file;
    file << in.rdbuf();
    EXPECT_EQ("Subject: kept\r\n\r\nthe original body\r\n", file.str());
}

// With a FileBackend set, a part's header edit puts the re-serialised tree into one file in the
// scratch directory.
TEST_F(FileBodyTest, FileBackendsHoldReserialisedTrees)
{
    base::SharedPtr<Backend> backend(new FileBackend(io::Path(dir())));
    Email email = parsed(FLAT);
    email.setBackend(backend);
    email.part(0).header().append("X-Edit", "1");
    // An empty preamble leaves the line break in front of the first delimiter.
    EXPECT_EQ(crlf("\n--b\nContent-Type: text/plain\nX-Edit: 1\n\none\n--b\nContent-Type: text/plain\n\ntwo\n--b--\n"),
              rawBody(email));
    EXPECT_EQ(1u, static_cast<FileBackend&>(*backend).files().size());
}

// Syncing into the very store the tree reads from keeps that store object, both parts still read
// back, and the store then starts with the mail's header.
TEST(BodyTest, SyncingIntoTheStoreTheTreeReadsFromIsSafe)
{
    Email email = parsed(FLAT);
    const base::SharedPtr<Store> store = email.store();
    email.part(0).header().append("X-Edit", "1");
    email.syncToStore(store);
    EXPECT_EQ(store.get(), email.store().get());
    EXPECT_EQ(store.get(), email.part(1).store().get());
    EXPECT_EQ("one", rawBody(email.part(0)));
    EXPECT_EQ("two", rawBody(email.part(1)));
    EXPECT_EQ(0u, readAll(store->read()).find("MIME-Version: 1.0\r\n"));

    std::string text;
    io::StringDevice sink(text, io::OPEN_WRITE);
    io::OutputStream stream(sink);
    // Syncing again into the same store, this time also writing to a stream, fails with this
    // message.
    EXPECT_EQ("store in use by the entity", messageOf([&] { email.syncToStore(store, stream); }));
}

TEST(BodyTest, AsciiTests)
{
    // NESTED holds only ASCII bytes, so the result set is empty; a non-ASCII Subject sets that bit
    // alone.
    EXPECT_TRUE(parsed(NESTED).isAscii().empty());

    AsciiResultSet subject;
    subject.set(NON_ASCII_SUBJECT);
    EXPECT_EQ(subject, parsed("Subject: caf\xc3\xa9\n\nplain").isAscii());

    const Email mixed = parsed(crlf("MIME-Version: 1.0\n"
                                    "X-N\xe4me: v\n"
                                    "From: J\xfcrgen <j@example.test>\n"
                                    "X-Other: \xff\n"
                                    "Content-Type: multipart/mixed; boundary=b\n"
                                    "\n"
                                    "pr\xe9\n"
                                    "--b\n"
                                    "Content-Type: application/octet-stream\n"
                                    "Content-Transfer-Encoding: base64\n"
                                    "\n"
                                    "AA\xff=\n"
                                    "--b\n"
                                    "Content-Type: text/plain\n"
                                    "\n"
                                    "8-bit \xe9\n"
                                    "--b--\n"
                                    "p\xf6st"));
    // One bit for each place a byte above 0x7F occurs in mixed: a field name, the From value,
    // another field value, preamble, base64 body, unencoded text body and postamble; with no
    // Subject, NON_ASCII_SUBJECT stays clear.
    AsciiResultSet expected;
    for (AsciiResults bit : {NON_ASCII_PREAMBLE, NON_ASCII_POSTAMBLE, NON_ASCII_HEADER_NAME, NON_ASCII_FROM,
                             NON_ASCII_BODY, NON_ASCII_HEADER_VALUE, NON_ASCII_ENCODED_BODY})
        expected.set(bit);
    EXPECT_EQ(expected, mixed.isAscii());
}

TEST(BodyTest, ConvertToAsciiEncodesEightBitLeaves)
{
    const std::string body = "gr\xfc\xdf" "e\r\nline two\r\n";
    // An 8bit leaf becomes base64: its single Content-Transfer-Encoding field keeps its place
    // after Subject, and the body decodes back to the original bytes.
    Email leaf = parsed(crlf("Subject: s\nContent-Transfer-Encoding: 8bit\nContent-Type: text/plain\n\n") + body);
    leaf.convertToAscii();
    std::vector<std::string> encodings;
    leaf.header().all("Content-Transfer-Encoding", encodings);
    EXPECT_EQ(std::vector<std::string>{"base64"}, encodings);
    EXPECT_EQ("Content-Transfer-Encoding", std::next(leaf.header().begin())->first);
    EXPECT_EQ(body, base64Decoded(rawBody(leaf)));
    EXPECT_EQ(body, decodedBody(leaf, ENCODING_STRICT));
    EXPECT_TRUE(leaf.isAscii().empty());
    EXPECT_TRUE(leaf.isModified());

    // With no such field, a base64 one is appended as the last field.
    Email bare = parsed("Subject: s\n\n\xe9t\xe9");
    bare.convertToAscii();
    EXPECT_EQ("Content-Transfer-Encoding", bare.header().rbegin()->first);
    EXPECT_EQ("base64", bare.header().last("Content-Transfer-Encoding"));
    EXPECT_EQ("\xe9t\xe9", decodedBody(bare));

    // A body already declared quoted-printable keeps that encoding and its raw bytes, yet the mail
    // counts as modified.
    const std::string qp = "Subject: s\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\nraw \xe9 byte";
    Email encoded = parsed(qp);
    encoded.convertToAscii();
    EXPECT_EQ("quoted-printable", encoded.header().first("Content-Transfer-Encoding"));
    EXPECT_EQ("raw \xe9 byte", rawBody(encoded));
    EXPECT_TRUE(encoded.isModified());
}

TEST(BodyTest, ConvertToAsciiRewritesMultiparts)
{
    // The preamble's non-ASCII byte becomes a quoted-printable escape and the 8bit part becomes
    // base64, while the ASCII part and delimiters stay; reparsing decodes the part back.
    Email email = parsed(crlf("MIME-Version: 1.0\n"
                              "Content-Type: multipart/mixed; boundary=b\n"
                              "\n"
                              "pr\xe9\n"
                              "--b\n"
                              "Content-Type: text/plain\n"
                              "\n"
                              "ascii\n"
                              "--b\n"
                              "Content-Type: text/plain; charset=utf-8\n"
                              "Content-Transfer-Encoding: 8bit\n"
                              "\n"
                              "caf\xc3\xa9\n"
                              "--b--\n"));
    email.convertToAscii();
    EXPECT_TRUE(email.isAscii().empty());
    EXPECT_EQ("pr=E9", email.preamble());
    const std::string text = readAll(email.rawDevice());
    EXPECT_EQ(crlf("MIME-Version: 1.0\n"
                   "Content-Type: multipart/mixed; boundary=b\n"
                   "\n"
                   "pr=E9\n"
                   "--b\n"
                   "Content-Type: text/plain\n"
                   "\n"
                   "ascii\n"
                   "--b\n"
                   "Content-Type: text/plain; charset=utf-8\n"
                   "Content-Transfer-Encoding: base64\n"
                   "\n"
                   "Y2Fmw6k=\n"
                   "--b--\n"),
              text);
    const Email again = parsed(text);
    EXPECT_EQ("caf\xc3\xa9", decodedBody(again.part(1)));
}
