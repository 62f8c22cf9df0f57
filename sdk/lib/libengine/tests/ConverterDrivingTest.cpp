// Converter driving over mails that Python's email package wrote: the MIME
// ids in Python's walk order, the attachment limit, the depth limit, a
// failing converter, the mail-level QRL variables, and the dump of one
// part into the working directory.
#include "EngineScanSupport.h"

#include "libconverter/BinaryConverter.h"
#include "libconverter/IoBuffer.h"
#include "libio/File.h"
#include "libio/Path.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::engine;
using converter::ConverterResult;
using converter::ResultNode;
using engine_test::DrivenMail;
using engine_test::EngineKit;
using engine_test::PythonMails;

namespace {

// Skips the test when the Python-written mails are missing. It expands to a bare if statement, so
// it stands as a statement of its own at the top of a test.
#define REQUIRE_PYTHON_MAILS()                                  \
    if (!PythonMails::instance().ok())                          \
    GTEST_SKIP() << "the mails of mails.py could not be written"

// Walks the tree with sdkbase::for_each and counts the visited nodes for which predicate holds.
// Returning VISIT_CONTINUE keeps the walk going to the end.
std::size_t countNodes(const ResultNode& tree, bool (*predicate)(const ResultNode&))
{
    std::size_t count = 0;
    sdkbase::for_each(tree, [&](const ResultNode& node) {
        count += predicate(node) ? 1 : 0;
        return sdkbase::VISIT_CONTINUE;
    });
    return count;
}

bool isConverterOutput(const ResultNode& node)
{
    // Nodes of the MIME converter are the prepared mail structure, so counting every other type
    // counts only what converters produced.
    return node.value()->converterType() != converter::CONVERTER_MIME;
}

// A converter that always fails as a converter may.
class FailingConverter : public converter::Converter {
public:
    // It registers as an image converter, and its convert always throws debug::Exception.
    FailingConverter() : Converter(converter::CONVERTER_IMAGE) {}
    void convert(const converter::IoBuffer&, ConverterResult&) const override
    {
        throw debug::Exception("cannot convert", __FILE__, __LINE__);
    }
};

// Runs the failing converter beside the binary one over every buffer.
class FailingFactory : public converter::ConverterFactory {
public:
    explicit FailingFactory(EngineKit& kit)
        : ConverterFactory(kit.extractors, kit.variables, kit.manager, false, false)
    {
    }
    // Every content type gets the same pair of converters, so each buffer sees one failure and one
    // success.
    Converters getConverters(const std::string&) const override
    {
        Converters converters;
        converters.insert(init(base::make_shared<FailingConverter>()));
        converters.insert(init(base::make_shared<converter::BinaryConverter>()));
        return converters;
    }
};

} // namespace

// For each mail, the leaves are numbered 1, 2, 3 and so on in tree order, and each must hold the
// leaf text that Python listed at the same position.
TEST(ConverterDrivingTest, MimeIdsFollowPythonsWalkOrder)
{
    REQUIRE_PYTHON_MAILS();
    EngineKit kit;
    for (const char* name : {"nested", "childless", "plain", "two-attachments", "sixty"}) {
        const DrivenMail driven(kit, PythonMails::instance().mail(name));
        const std::vector<std::string> expected = PythonMails::instance().leaves(name);
        const auto leaves = driven.leaves();
        // The sixty-part mail gets nodes for its first 50 leaves only.
        ASSERT_EQ(std::min<std::size_t>(expected.size(), 50), leaves.size()) << name;
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            EXPECT_EQ(std::to_string(i + 1), leaves[i].first) << name;
            EXPECT_EQ(expected[i], leaves[i].second) << name << " leaf " << i + 1;
        }
    }
}

TEST(ConverterDrivingTest, ChildlessMultipartIsConvertedAsPlainText)
{
    REQUIRE_PYTHON_MAILS();
    EngineKit kit;
    const DrivenMail driven(kit, PythonMails::instance().mail("childless"));
    // The second top-level child is the multipart part without children, MIME id 2.
    const ResultNode& empty = *std::next(driven.tree.root().children().begin());
    ASSERT_EQ("2", empty.value()->mimeId());
    // The childless multipart's buffer is typed text/plain, and its first output comes from the
    // plain-text converter.
    EXPECT_EQ("text/plain", empty.value()->ioBuffers().front()->contentType());
    ASSERT_FALSE(empty.children().empty());
    EXPECT_EQ(converter::CONVERTER_PLAIN_TEXT, empty.children().front().value()->converterType());
}

TEST(ConverterDrivingTest, DepthLimit)
{
    REQUIRE_PYTHON_MAILS();
    EngineKit kit;
    {
        // Depth 0: the single part's own buffer is converted, and only it.
        const DrivenMail plain(kit, PythonMails::instance().mail("plain"), 0);
        ASSERT_FALSE(plain.tree.root().children().empty());
        for (const ResultNode& output : plain.tree.root().children()) {
            EXPECT_TRUE(isConverterOutput(output));
            EXPECT_TRUE(output.children().empty());
        }
        // The HTML converter's text is converted again only below depth 0.
        const std::string html = "Content-Type: text/html\r\n\r\n<p>Hello <b>there</b></p>\r\n";
        const DrivenMail shallow(kit, html, 0);
        const DrivenMail deeper(kit, html, 1);
        // The HTML text gives one converter output at depth 0 and two at depth 1. The second is
        // the conversion of the HTML converter's text.
        EXPECT_EQ(1u, countNodes(shallow.tree.root(), isConverterOutput));
        EXPECT_EQ(2u, countNodes(deeper.tree.root(), isConverterOutput));
    }
    // A multipart root is only descended: with depth 0 nothing is converted.
    const DrivenMail multipart(kit, PythonMails::instance().mail("alternative"), 0);
    EXPECT_EQ(0u, countNodes(multipart.tree.root(), isConverterOutput));
    const DrivenMail converted(kit, PythonMails::instance().mail("alternative"), 1);
    EXPECT_LT(0u, countNodes(converted.tree.root(), isConverterOutput));
}

TEST(ConverterDrivingTest, FailingConverterLosesOnlyItsOwnNode)
{
    REQUIRE_PYTHON_MAILS();
    EngineKit kit;
    const mime::Email email = mime_test::parsed(PythonMails::instance().mail("two-attachments"));
    converter::ResultTree tree(new ConverterResult(converter::CONVERTER_MIME));
    std::uint32_t counter = 0;
    // prepareConverterData builds the MIME nodes that runConverters then works on with an empty
    // feature set. cleanupConverterData at the end is the counterpart of the preparation.
    kit.engine.prepareConverterData(email, tree.root(), counter, kit.manager, kit.variables);
    kit.engine.runConverters(FailingFactory(kit), tree.root(), Engine::Features(), 20);
    // Each of the three leaves has one binary output and nothing else.
    for (const ResultNode& leaf : tree.root().children()) {
        // The failing image converter left no node beside the binary output, and the other
        // converter still ran.
        ASSERT_EQ(1u, leaf.children().size()) << leaf.value()->mimeId();
        EXPECT_EQ(converter::CONVERTER_BINARY, leaf.children().front().value()->converterType());
    }
    kit.engine.cleanupConverterData(tree.root());
}

TEST(ConverterDrivingTest, MailVariables)
{
    REQUIRE_PYTHON_MAILS();
    EngineKit kit;
    const DrivenMail nested(kit, PythonMails::instance().mail("nested"));
    EXPECT_EQ("sender@example.com", nested.textVariable(sdkbase::MAIL_FROM));
    EXPECT_EQ("from a.example by b.example\r\nfrom c.example by a.example\r\n",
              nested.textVariable(sdkbase::HEADER_RECEIVED));
    EXPECT_EQ("multipart/mixed", nested.textVariable(sdkbase::HEADER_CONTENT_TYPE));
    EXPECT_EQ("mails.py", nested.textVariable(sdkbase::HEADER_X_MAILER));
    EXPECT_EQ("Test mail", nested.textVariable(sdkbase::HEADER_SUBJECT));
    // The HTML alternative is shown.
    EXPECT_EQ("text", nested.textVariable(sdkbase::DISPLAY_ENTITY_CONTENT_TYPE));
    EXPECT_EQ("html", nested.textVariable(sdkbase::DISPLAY_ENTITY_CONTENT_SUBTYPE));
    EXPECT_EQ("utf-8", nested.textVariable(sdkbase::DISPLAY_ENTITY_CHARSET));
    // The display node is the part with MIME id 2, the HTML alternative.
    EXPECT_EQ("2", nested.displayNode->value()->mimeId());
    EXPECT_EQ(1, nested.intVariable(sdkbase::BODY_LINK_COUNT));
    EXPECT_EQ(0, nested.intVariable(sdkbase::BODY_MAILTO_COUNT));
    // The first attachment is the encapsulated mail's PDF, named in RFC 2047.
    EXPECT_EQ("application", nested.textVariable(sdkbase::ATTACH_1_CONTENT_TYPE));
    EXPECT_EQ("pdf", nested.textVariable(sdkbase::ATTACH_1_CONTENT_SUBTYPE));
    // The expected name is the decoded form of the RFC 2047 name, as UTF-8 bytes.
    EXPECT_EQ("Bericht \xc3\xbc" "ber M\xc3\xa4rz.pdf", nested.textVariable(sdkbase::ATTACH_1_NAME));
    EXPECT_EQ(8, nested.intVariable(sdkbase::ATTACH_1_MIME_STRUCTURE_ID));
    EXPECT_EQ(9, nested.intVariable(sdkbase::ATTACH_2_MIME_STRUCTURE_ID));

    const DrivenMail plain(kit, PythonMails::instance().mail("plain"));
    EXPECT_EQ(2, plain.intVariable(sdkbase::BODY_LINK_COUNT));
    EXPECT_EQ(1, plain.intVariable(sdkbase::BODY_MAILTO_COUNT));
    EXPECT_EQ(0, plain.intVariable(sdkbase::BODY_ATTACHMENT_COUNT));
    // A mail without attachments reads -1 in every per-attachment integer, in the first simcode
    // state and in the body link state.
    for (const sdkbase::QrlVariable<int>* variable :
         {&sdkbase::ATTACH_1_MIME_STRUCTURE_ID, &sdkbase::ATTACH_1_REPORTED_SIZE, &sdkbase::ATTACH_1_IMAGE_HEIGHT,
          &sdkbase::ATTACH_1_IMAGE_WIDTH, &sdkbase::ATTACH_1_IMAGE_ASPECT_RATIO, &sdkbase::ATTACH_1_IMAGE_COMPRESSION,
          &sdkbase::ATTACH_2_MIME_STRUCTURE_ID, &sdkbase::ATTACH_2_REPORTED_SIZE, &sdkbase::ATTACH_2_IMAGE_HEIGHT,
          &sdkbase::ATTACH_2_IMAGE_WIDTH, &sdkbase::ATTACH_1_SIMCODE_STATE, &sdkbase::BODY_LINK_STATE})
        EXPECT_EQ(-1, plain.intVariable(*variable));
    // Its per-attachment texts are empty.
    for (const sdkbase::QrlVariable<std::string>* variable :
         {&sdkbase::ATTACH_1_CONTENT_TYPE, &sdkbase::ATTACH_1_CONTENT_SUBTYPE, &sdkbase::ATTACH_1_NAME})
        EXPECT_EQ("", plain.textVariable(*variable));

    const DrivenMail alternative(kit, PythonMails::instance().mail("alternative"));
    // The parts of a multipart/alternative mail are not counted as attachments.
    EXPECT_EQ(0, alternative.intVariable(sdkbase::BODY_ATTACHMENT_COUNT));
}

TEST(ConverterDrivingTest, AttachmentVariablesPreferTheBinarySize)
{
    REQUIRE_PYTHON_MAILS();
    EngineKit kit;
    const DrivenMail mail(kit, PythonMails::instance().mail("two-attachments"));
    EXPECT_EQ(2, mail.intVariable(sdkbase::BODY_ATTACHMENT_COUNT));
    EXPECT_EQ("image", mail.textVariable(sdkbase::ATTACH_1_CONTENT_TYPE));
    EXPECT_EQ("png", mail.textVariable(sdkbase::ATTACH_1_CONTENT_SUBTYPE));
    EXPECT_EQ("first.png", mail.textVariable(sdkbase::ATTACH_1_NAME));
    EXPECT_EQ(3, mail.intVariable(sdkbase::ATTACH_1_MIME_STRUCTURE_ID));
    EXPECT_EQ(4, mail.intVariable(sdkbase::ATTACH_2_MIME_STRUCTURE_ID));
    // Only the PNG has image dimensions, 2 wide and 3 high, so the second attachment's height
    // reads -1.
    EXPECT_EQ(3, mail.intVariable(sdkbase::ATTACH_1_IMAGE_HEIGHT));
    EXPECT_EQ(2, mail.intVariable(sdkbase::ATTACH_1_IMAGE_WIDTH));
    EXPECT_EQ(-1, mail.intVariable(sdkbase::ATTACH_2_IMAGE_HEIGHT));
    // The binary converter's sizes, not the image converter's.
    const ResultNode* binary = nullptr;
    // The second top-level child is the PNG attachment, and the third is the binary one.
    const ResultNode& png = *std::next(mail.tree.root().children().begin());
    ASSERT_TRUE(Engine::findConverterNode(converter::CONVERTER_BINARY, png, binary));
    // The attachment's reported size equals the binary converter's REPORTED_SIZE and differs from
    // the image converter's, so the binary output wins when a part has both.
    EXPECT_EQ(binary->value()->qrlVariables().get(sdkbase::REPORTED_SIZE),
              mail.intVariable(sdkbase::ATTACH_1_REPORTED_SIZE));
    const ResultNode* image = nullptr;
    ASSERT_TRUE(Engine::findConverterNode(converter::CONVERTER_IMAGE, png, image));
    EXPECT_NE(image->value()->qrlVariables().get(sdkbase::REPORTED_SIZE),
              mail.intVariable(sdkbase::ATTACH_1_REPORTED_SIZE));
    const ResultNode& bin = *std::next(mail.tree.root().children().begin(), 2);
    ASSERT_TRUE(Engine::findConverterNode(converter::CONVERTER_BINARY, bin, binary));
    EXPECT_EQ(binary->value()->qrlVariables().get(sdkbase::REPORTED_SIZE),
              mail.intVariable(sdkbase::ATTACH_2_REPORTED_SIZE));
}

// The tree is built by hand: a MIME root with a given FULL_SIZE, and under it a plain-text output
// with a given REPORTED_SIZE. The rows expect reported times 100 over full, so 512 * 100 / 2048 =
// 25, and 0 when full is 0. The product 3000000000 in the last row exceeds the signed 32-bit
// range.
TEST(ConverterDrivingTest, TextRatio)
{
    EngineKit kit;
    const mime::Email email = mime_test::parsed("Subject: s\r\n\r\nbody\r\n");
    const struct {
        int reported;
        int full;
        int ratio;
    } rows[] = {
        {512, 2048, 25},
        {512, 0, 0},
        // 32-bit arithmetic would overflow here.
        {30000000, 60000000, 50},
    };
    for (const auto& row : rows) {
        converter::ResultTree tree(new ConverterResult(converter::CONVERTER_MIME));
        std::uint32_t counter = 0;
        kit.engine.prepareConverterData(email, tree.root(), counter, kit.manager, kit.variables);
        tree.root().value()->setQrlVariable(sdkbase::FULL_SIZE, row.full);
        ConverterResult* output = new ConverterResult(converter::CONVERTER_PLAIN_TEXT);
        tree.root().append(output);
        output->setQrlVariable(sdkbase::REPORTED_SIZE, row.reported);
        const ResultNode* display = nullptr;
        // The display entity's full size is expected from the MIME root, and its reported size
        // from the plain-text output under it.
        kit.engine.finalizeConverterData(tree, ScanRequest(), display);
        EXPECT_EQ(row.ratio, tree.root().value()->qrlVariables().get(sdkbase::BODY_TEXT_RATIO)) << row.reported;
        EXPECT_EQ(row.full, tree.root().value()->qrlVariables().get(sdkbase::DISPLAY_ENTITY_FULL_SIZE));
        EXPECT_EQ(row.reported, tree.root().value()->qrlVariables().get(sdkbase::DISPLAY_ENTITY_REPORTED_SIZE));
        kit.engine.cleanupConverterData(tree.root());
    }
}

TEST(ConverterDrivingTest, DumpHoldsTheDecodedBody)
{
    REQUIRE_PYTHON_MAILS();
    // With the umask cleared, the file mode shows only what dumpEntityToDisk asks for: 0600
    // without the antivirus and 0644 with it.
    const mode_t umaskBefore = ::umask(0);
    for (bool antivirus : {false, true}) {
        EngineConfig settings;
        settings.antivir.enabled = antivirus;
        EngineKit kit(settings);
        const mime::Email email = mime_test::parsed(PythonMails::instance().mail("nested"));
        // The quoted-printable alternative.
        const mime::Entity& part = email.part(0).part(0);
        io::Path path;
        const base::SharedPtr<io::File> file = kit.engine.dumpEntityToDisk(part, path);
        std::string expected;
        // The quoted-printable body decodes to three identical lines.
        for (int i = 0; i < 3; ++i)
            expected += "Caf\xc3\xa9 text with a link http://www.example.com/offer and =equals=\r\n";
        EXPECT_EQ(expected, mime_test::readAll(*file));
        // find must return 0, so the path starts with the working directory followed by the
        // entity- prefix.
        EXPECT_EQ(0u, path.toString().find(kit.work.path() + "/entity-")) << path.toString();
        struct stat status;
        ASSERT_EQ(0, ::stat(path.toString().c_str(), &status));
        EXPECT_EQ(antivirus ? 0644u : 0600u, status.st_mode & 07777u);
    }
    ::umask(umaskBefore);
}

TEST(ConverterDrivingTest, FailedDumpLeavesNoFile)
{
    REQUIRE_PYTHON_MAILS();
    EngineKit kit;
    const mime::Email email = mime_test::parsed(PythonMails::instance().mail("two-attachments"));
    // The writes fail past the file size limit of a child process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Forking keeps the file size limit out of the test process.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits of 100 bytes on any file the child writes.
        const rlimit limit = {100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        io::Path path;
        try {
            // Exit code 0 means the dump threw, and 1 means it succeeded despite the limit.
            kit.engine.dumpEntityToDisk(email.part(2), path);
        } catch (const debug::Exception&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    // The parent then checks that the failed dump left no partly written entity file behind.
    EXPECT_TRUE(engine_test::filesNamed(kit.work.path(), "entity-").empty());
}
