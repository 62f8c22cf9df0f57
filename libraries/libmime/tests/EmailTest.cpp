/*
 * Tests for Email: the base header a new mail gets, boundary strings, the field accessors and
 * setters, completing a header with fixHeader, wrapping a mail into multipart/related with attach,
 * and parsing from memory devices, seekable devices and files. Mails are mostly built with the
 * shared support helpers and checked through their header, parts and raw device. Parsing switches
 * a mail to a backend of its own, and a FileBackend can be handed in to receive the copied bytes.
 */
#include "MimeTestSupport.h"

#include "libbase/Timestamp.h"
#include "libio/MemoryDevice.h"
#include "libio/VectorDevice.h"
#include "libmime/DeviceStore.h"
#include "libio/tests/ScratchDir.h"
#include "libmime/FileBackend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

using namespace tamrix;
using namespace tamrix::mime;
using namespace tamrix::mime_test;

namespace {

// Joins the field names in header order, each followed by ";", so one string comparison checks
// both the order and the spelling of the fields.
std::string names(const Header& header)
{
    std::string text;
    for (const Header::Field& field : header)
        text += field.first + ";";
    return text;
}

// Fixture whose path() and dir() point into a scratch directory, for tests that need real files.
class EmailFileTest : public io_test::ScratchDir {
};

} // namespace

TEST(EmailTest, NewMailsHaveTheBaseHeader)
{
    const Email email;
    EXPECT_EQ("MIME-Version;Message-Id;X-Mailer;", names(email.header()));
    EXPECT_EQ("1.0", email.header().first("MIME-Version"));
    EXPECT_EQ("tamrix mime tools", email.header().first("X-Mailer"));
    // The expected length is "<" (1) + 16 hex digits + "@localhost>" (11) = 28.
    EXPECT_EQ(28u, email.messageId().size());
    EXPECT_TRUE(std::regex_match(email.messageId(), std::regex("<[0-9A-F]{16}@localhost>"))) << email.messageId();
    // Each default-constructed mail draws its own id, so two new mails differ.
    EXPECT_NE(email.messageId(), Email().messageId());
}

TEST(EmailTest, Boundaries)
{
    // The argument appears as written between "boundary-" and the eight lowercase hex digits.
    EXPECT_TRUE(std::regex_match(Email::generateBoundary(0), std::regex("tamrix-mime-boundary-0-[0-9a-f]{8}")));
    EXPECT_TRUE(std::regex_match(Email::generateBoundary(12), std::regex("tamrix-mime-boundary-12-[0-9a-f]{8}")));
}

TEST(EmailTest, FieldAccessors)
{
    // The input uses bare LF endings; the folded Subject comes back with CRLF before the tab.
    Email email = parsed("From: =?utf-8?q?J=C3=BCrgen?= <j@example.test>\nsubject: folded\n\tsubject\n\nbody");
    EXPECT_EQ("=?utf-8?q?J=C3=BCrgen?= <j@example.test>", email.from());
    EXPECT_EQ("folded\r\n\tsubject", email.subject());
    // These accessors give "" for an absent field, while Header::first throws HeaderNotFound for
    // one.
    EXPECT_EQ("", email.to());
    EXPECT_EQ("", email.sender());
    EXPECT_EQ("", email.messageId());
    EXPECT_EQ("", email.date());
    email.setTo("a@example.test");
    email.setSender("s@example.test");
    email.setMessageId("<1@example.test>");
    email.setSubject("new");
    email.setFrom("f@example.test");
    // 365 days plus 3661.5 seconds is expected to read as 01:01:01 on the first day of 1971; the
    // half second is dropped and the zone is +0000.
    email.setDate(base::Timestamp(86400.0 * 365 + 3661.5));
    // Replaced fields take the setter's spelling of the name, at the old place.
    EXPECT_EQ("From;Subject;To;Sender;Message-Id;Date;", names(email.header()));
    EXPECT_EQ("new", email.subject());
    EXPECT_EQ("Fri, 01 Jan 1971 01:01:01 +0000", email.date());
    // A line break followed by a non-blank line is refused, and the old Subject stays.
    EXPECT_THROW(email.setSubject("two\r\nBcc: injected@example.test"), debug::InvalidArgumentException);
    EXPECT_EQ("new", email.subject());
}

TEST(EmailTest, FixHeaderCompletesAHeader)
{
    Email bare = parsed("X-Other: 1\n\nbody");
    // Starting from a header with none of From, Message-Id, Subject or Date, all four are filled:
    // the id becomes "<id@domain>", the subject a single blank and the date the current time in
    // +0000.
    EXPECT_TRUE(bare.fixHeader("sender@example.test", "ID42", "gateway.example.test"));
    EXPECT_EQ("sender@example.test", bare.from());
    EXPECT_EQ("<ID42@gateway.example.test>", bare.messageId());
    EXPECT_EQ(" ", bare.subject());
    EXPECT_TRUE(std::regex_match(bare.date(),
                                 std::regex("[A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} \\d{2}:\\d{2}:\\d{2} \\+0000")))
        << bare.date();
    // From was set to the given sender itself, so no Sender field is added.
    EXPECT_FALSE(bare.header().has("Sender"));

    struct Case {
        const char* header;
        const char* sender; // the Sender field afterwards, "-" for none
    };
    // A From naming just the given sender, in any letter case, removes Sender; a From naming
    // someone else, several addresses or none sets Sender to the given sender; without a From, a
    // Sender naming the sender goes while any other Sender stays.
    const Case cases[] = {
        {"From: Someone <SENDER@Example.Test>\nSender: other@example.test\n", "-"},
        {"From: someone@example.test\nSender: other@example.test\n", "sender@example.test"},
        {"From: a@example.test, sender@example.test\n", "sender@example.test"},
        {"From: , , \n", "sender@example.test"},
        {"Sender: Sender <sender@example.test>\n", "-"},
        {"Sender: other@example.test\n", "other@example.test"},
    };
    for (const Case& c : cases) {
        // Every case already has Subject, Date and Message-Id, and fixHeader leaves them as they
        // are.
        Email email = parsed(std::string(c.header) + "Subject: kept\nDate: kept\nMessage-Id: <kept>\n\nbody");
        email.fixHeader("sender@example.test", "id", "domain");
        EXPECT_EQ(c.sender, email.header().has("Sender") ? email.sender() : "-") << c.header;
        EXPECT_EQ("kept", email.subject());
        EXPECT_EQ("kept", email.date());
        EXPECT_EQ("<kept>", email.messageId());
    }
}

TEST(EmailTest, AttachWrapsTheMailIntoMultipartRelated)
{
    // The body holds 8-bit bytes, so its charset and transfer encoding must travel with it into
    // the first part.
    Email email = parsed("Subject: report\nContent-Type: text/plain; charset=iso-8859-1\n"
                         "Content-Transfer-Encoding: 8bit\n\ngr\xfc\xdf" "e\n");
    Entity image;
    image.header().append("Content-Type", "image/png");
    image.header().append("Content-Transfer-Encoding", "base64");
    {
        base::SharedPtr<io::Device> writer = image.write();
        writer->write("\x89PNG", 4);
        writer->flush();
    }
    // The mail becomes multipart/related, with a boundary of the same form as generateBoundary(0);
    // its former content becomes part 0 and the image part 1.
    email.attach(image);
    EXPECT_EQ("multipart/related", email.contentType());
    EXPECT_TRUE(std::regex_match(email.header().first("Content-Type"),
                                 std::regex("multipart/related;\r\n\tboundary=\"tamrix-mime-boundary-0-[0-9a-f]{8}\"")));
    // Looked up with different capitalisation, since header lookups ignore the case of names.
    EXPECT_EQ("1.0", email.header().first("Mime-Version"));
    // The transfer encoding moves into the first part; the multipart top level has none.
    EXPECT_FALSE(email.header().has("Content-Transfer-Encoding"));
    EXPECT_EQ("report", email.subject());
    ASSERT_EQ(2u, email.numParts());
    const Entity& content = email.part(0);
    // The former type keeps its parameters: the charset still says how to
    // read the text.
    EXPECT_EQ("text/plain; charset=iso-8859-1", content.header().first("Content-Type"));
    EXPECT_EQ("8bit", content.header().first("Content-Transfer-Encoding"));
    EXPECT_EQ("gr\xfc\xdf" "e\n", rawBody(content));

    Entity second;
    second.header().append("Content-Type", "text/plain");
    // A mail that is already multipart/related gets the new entity as one more part instead of
    // being wrapped again, so the count goes from 2 to 3.
    email.attach(second);
    EXPECT_EQ(3u, email.numParts());

    // Dumping and parsing again keeps the first part's charset and body, and decodes the base64
    // part back to the bytes written.
    const Email again = parsed(dumped(email));
    ASSERT_EQ(3u, again.numParts());
    EXPECT_EQ("iso-8859-1", again.part(0).charset());
    EXPECT_EQ("gr\xfc\xdf" "e\n", decodedBody(again.part(0)));
    EXPECT_EQ("\x89PNG", decodedBody(again.part(1)));
}

TEST(EmailTest, AttachKeepsAFormerMultipartReadable)
{
    Email email = parsed("MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=inner\n\n"
                         "--inner\nContent-Type: text/plain\n\none\n--inner\nContent-Type: text/plain\n\ntwo\n"
                         "--inner--\n");
    Entity part;
    part.header().append("Content-Type", "text/plain");
    // The former multipart/mixed becomes part 0 as a whole, and its own two parts can still be
    // read after dumping and parsing again.
    email.attach(part);
    const Email again = parsed(dumped(email));
    ASSERT_EQ(2u, again.numParts());
    ASSERT_EQ(2u, again.part(0).numParts());
    EXPECT_EQ("two", decodedBody(again.part(0).part(1)));
}

TEST(EmailTest, ParsesDevicesIntoItsBackend)
{
    const std::string text = "Subject: device\r\n\r\nbody";
    io::MemoryDevice device(text);
    Email email;
    // Kept to compare with the backend the mail has after parsing.
    const base::SharedPtr<Backend> backend = email.backend();
    // The third argument is the depth limit, the same position where the next test passes
    // Entity::UNLIMITED_DEPTH.
    email.parse(device, allParserFlags(), 100);
    EXPECT_EQ("device", email.subject());
    EXPECT_EQ(text, readAll(email.rawDevice()));
    // The parsed mail goes on with a backend of its own.
    EXPECT_NE(backend.get(), email.backend().get());
}

TEST(EmailTest, ParsesOverASeekableDeviceAndLeavesItAlone)
{
    const std::string text = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                             "--b\r\nContent-Type: text/plain\r\n\r\none\r\n--b--\r\n";
    std::vector<unsigned char> bytes(text.begin(), text.end());
    io::VectorDevice device(bytes, io::OPEN_READ | io::OPEN_WRITE);
    Email email;
    // Parsing here reads through a DeviceStore over the caller's read/write device.
    email.parse(base::SharedPtr<Store>(new DeviceStore(device)), ParserFlagSet(), Entity::UNLIMITED_DEPTH);
    ASSERT_EQ(1u, email.numParts());
    EXPECT_EQ("one", rawBody(email.part(0)));
    EXPECT_EQ(text, readAll(email.rawDevice()));
    // An edit to a part shows up in the mail's raw device, yet the caller's byte vector stays
    // unchanged.
    email.part(0).header().append("X-Edit", "1");
    EXPECT_NE(std::string::npos, readAll(email.rawDevice()).find("X-Edit: 1"));
    EXPECT_EQ(text, std::string(bytes.begin(), bytes.end()));
}

TEST_F(EmailFileTest, ParsesFilesInPlaceAndCopiesDevicesIntoFileStores)
{
    const std::string text = "Subject: file\r\n\r\nbody\r\n";
    // Written in binary mode so that the CRLF endings reach the file unchanged.
    std::ofstream(path("mail.eml"), std::ios::binary) << text;
    Email email;
    // The third argument is a depth limit of 1; the body is read raw, CRLF included.
    email.parse(io::Path(path("mail.eml")), allParserFlags(), 1);
    EXPECT_EQ("file", email.subject());
    EXPECT_EQ("body\r\n", rawBody(email));

    // A FileBackend in the scratch directory; parsing a memory device into this mail copies the
    // bytes into exactly one file of it.
    base::SharedPtr<FileBackend> backend(new FileBackend(io::Path(dir())));
    Email copied{base::SharedPtr<Backend>(backend)};
    io::MemoryDevice device(text);
    copied.parse(device, allParserFlags(), 1);
    ASSERT_EQ(1u, backend->files().size());
    EXPECT_EQ(text, readAll(copied.rawDevice()));
}
