// The report request: built over a mail that Python's email package wrote,
// sent by a real report call to the fake database server and read back
// from the request it logged; the spam-rate figure, the From and Reply-To
// cases, a Subject that a bad downloaded link pattern would match, the
// display part's media type and the structure fingerprint's limit, which
// need no wire.
#include "EngineScanSupport.h"

#include "libbase/StringTools.h"
#include "libio/InputStream.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/ReportResponse.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::engine;
using converter::ConverterResult;
using converter::ResultNode;
using engine_test::DrivenMail;
using engine_test::EngineKit;
using engine_test::PythonMails;
using engine_test::ReportPeer;

namespace {

// The report request the server logged last.
svproto::ReportRequest loggedReport(const svproto::test::FakeSvdbServer& server)
{
    // Each logged request line containing " 2 raw=" overwrites plain, so the last such request
    // wins. The substring skips the six characters of "plain=" and keeps the hex text of the body.
    std::string plain;
    for (const std::string& line : server.lines("REQUEST "))
        if (line.find(" 2 raw=") != std::string::npos)
            plain = line.substr(line.find("plain=") + 6);
    std::string bytes = base::hexDecode(plain);
    io::StringDevice device(bytes, io::OPEN_READ);
    io::InputStream stream(device);
    svproto::ReportRequest report;
    // The full decoded length is passed, so the record is read from the whole payload.
    report.deserialize(stream, bytes.size());
    return report;
}

// An extended image code, byte 31 n, far from any text code.
sdkbase::Fingerprint extendedCode(std::uint8_t n)
{
    sdkbase::Fingerprint code;
    // Only the first 16 bytes are set to 0xFF. Bytes 16 to 27 keep what a default-constructed
    // Fingerprint holds.
    for (int i = 0; i < 16; ++i)
        code[i] = 0xFF;
    code[28] = 'E';
    code[29] = 'X';
    code[30] = 'T';
    code[31] = n;
    return code;
}

std::vector<std::string> linkTexts(const std::list<svproto::Uri>& uris)
{
    std::vector<std::string> texts;
    for (const svproto::Uri& uri : uris)
        texts.push_back(std::to_string(uri.type) + " " + uri.text);
    return texts;
}

ScanRequest scanRequest()
{
    ScanRequest request;
    request.uniqueId = "UID-1";
    request.mailFrom = net::EmailAddress("sender", "example.com");
    request.rcptTos = {net::EmailAddress("a", "d1.example"), net::EmailAddress("b", "d2.example")};
    // 0x100001388 is 2^32 + 5000, so a field that keeps only the low 32 bits reads 5000.
    request.mailSize = 0x100001388ull;
    return request;
}

} // namespace

TEST(ReportRequestTest, SentToTheServer)
{
    // The test is skipped, not failed, when the generated mails or the fake server are
    // unavailable.
    if (!PythonMails::instance().ok())
        GTEST_SKIP() << "the mails of mails.py could not be written";
    ReportPeer peer;
    if (!peer.server.started())
        GTEST_SKIP() << peer.server.failure();
    EngineKit kit;
    DrivenMail mail(kit, PythonMails::instance().mail("report"));
    // Part 3 gets an extended image code below it.
    ResultNode& part3 = *std::next(mail.tree.root().children().begin(), 2);
    // std::next by 2 picks the third child of the root. This check confirms it is part 3 before
    // anything is attached to it.
    ASSERT_EQ("3", part3.value()->mimeId());
    ConverterResult* image = new ConverterResult(converter::CONVERTER_IMAGE);
    part3.append(image);
    // The code is added through the pointer after the node is appended, so it lands on the node
    // the tree now holds.
    image->addSimcode(extendedCode(2));

    ScanRequest request = scanRequest();
    request.clientAddress = net::SocketAddress(net::IpAddress("2001:db8::1"), 25);
    request.features.set(sdkbase::types::SCAN_FEATURE_HI);
    svproto::ReportRequest built;
    // Built with the last argument true. The requests built with false further down expect a given
    // id and no detail flags instead.
    kit.engine.constructReportRequest(built, mail.email, mail.tree, mail.displayNode, kit.extractors, request, true);
    svproto::ReportResponse answer;
    answer.simcodeId = 1;
    // simcodeId 1 coming back shows that the exchange went through the fake server with the
    // prepared response.
    EXPECT_EQ(1u, peer.answer(answer, built).simcodeId);

    // The request is read back from the server's log, so what the server decoded is compared with
    // what was built.
    const svproto::ReportRequest sent = loggedReport(peer.server);
    EXPECT_EQ(svproto::REPORT_REQUEST_NEW_ID, sent.requestType);
    EXPECT_TRUE(sent.detailFlags.isSet(svproto::REPORT_DETAIL_HI));
    EXPECT_EQ("UID-1", sent.requestId);
    EXPECT_EQ("sender", sent.senderLocalpart);
    EXPECT_EQ("example.com", sent.senderDomain);
    // IPv6 is not sent.
    EXPECT_EQ(net::IpAddress(), sent.clientIp);
    // The first recipient travels as recipientDomain with an empty local part. The other one goes
    // into recipients, also with an empty local part.
    EXPECT_EQ("", sent.recipientLocalpart);
    EXPECT_EQ("d1.example", sent.recipientDomain);
    EXPECT_EQ((std::list<svproto::MailAddress>{svproto::MailAddress("", "d2.example")}), sent.recipients);

    // From, Reply-To cut at 255 bytes, the Subject's link, then the display
    // part's links without the one the Subject had.
    const std::vector<std::string> links = linkTexts(sent.uris);
    ASSERT_EQ(4u, links.size());
    EXPECT_EQ("4 alice@example.com", links[0]);
    EXPECT_EQ("4 " + std::string(255, 'r'), links[1]);
    EXPECT_NE(std::string::npos, links[2].find("www.example.com/offer"));
    EXPECT_NE(std::string::npos, links[3].find("www.other.example/page"));

    EXPECT_EQ("text/plain", sent.contentType);
    EXPECT_EQ("", sent.filename);
    EXPECT_EQ(built.simcode, sent.simcode);
    EXPECT_EQ(built.reportedSize, sent.reportedSize);
    EXPECT_EQ(32u, sent.structureFingerprint.size());
    // This is the 5000 from the 2^32 + 5000 size of scanRequest: only the low 32 bits are sent.
    EXPECT_EQ(5000u, sent.mailSize);
    // constructReportRequest wrote its computed rate back into the caller's request. Truncating to
    // thousands shows the rate lies between 1000 and 1999.
    EXPECT_EQ(request.spamRate, sent.spamRate);
    EXPECT_EQ(1000u, sent.spamRate / 1000 * 1000);

    // Nested records: the attachments' codes, the extended one marked.
    bool extended = false;
    // Every nested record must be a new-id request with the HI flag and a 32-byte code. Only the
    // record for 3.2, the image node appended under part 3, is checked further.
    for (const svproto::ReportData& record : sent.nestedData) {
        EXPECT_EQ(svproto::REPORT_REQUEST_NEW_ID, record.requestType);
        EXPECT_TRUE(record.detailFlags.isSet(svproto::REPORT_DETAIL_HI));
        EXPECT_EQ(32u, record.simcode.size());
        if (record.nestedRequestId != "3.2")
            continue;
        extended = true;
        // The nested record's id joins the request's unique id and the nested id with '#'.
        EXPECT_EQ("UID-1#3.2", record.requestId);
        // The content type ends in -ext2, matching the 2 passed to extendedCode.
        EXPECT_EQ("application/octet-stream-ext2", record.contentType);
        EXPECT_EQ("data.bin", record.filename);
        EXPECT_EQ(extendedCode(2).binary(), record.simcode);
    }
    EXPECT_TRUE(extended);
    // Parts 2 and 3 are seeded with answer id 0, while part 1 is left out.
    EXPECT_EQ((std::map<std::string, std::uint64_t>{{"2", 0}, {"3", 0}}), request.partAnswerIds);
}

// The converter data is prepared once. Each row then overwrites the link and attachment counts on
// the root before the rate is computed again.
TEST(ReportRequestTest, Spamrate)
{
    EngineKit kit;
    mime::Email email = mime_test::parsed("Subject: s\r\n\r\nbody\r\n");
    email.setParsedSize(2000);
    converter::ResultTree tree(new ConverterResult(converter::CONVERTER_MIME));
    std::uint32_t counter = 0;
    kit.engine.prepareConverterData(email, tree.root(), counter, kit.manager, kit.variables);
    ConverterResult& root = *tree.root().value();
    // The variables are initialized before the full size and the counts are set, so the values set
    // afterwards are the ones the computation reads.
    Engine::initializeQrlVariables(root);
    root.setQrlVariable(sdkbase::DISPLAY_ENTITY_FULL_SIZE, 2000);
    const struct {
        int links;
        int attachments;
        bool display;
        std::uint32_t rate;
    } rows[] = {
        {3, 0, true, 363},
        {60, 1, true, 1369},
        {-1, 0, true, 360},
        {7, 0, false, 9306},
    };
    // The -1 row gives 360, three below the three-link row. The row without a display node passes
    // nullptr and gives 9306.
    for (const auto& row : rows) {
        root.setQrlVariable(sdkbase::BODY_LINK_COUNT, row.links);
        root.setQrlVariable(sdkbase::BODY_ATTACHMENT_COUNT, row.attachments);
        EXPECT_EQ(row.rate, kit.engine.computeSpamrate(tree, row.display ? &tree.root() : nullptr)) << row.links;
    }
    // Pairs with prepareConverterData above, on the same root.
    kit.engine.cleanupConverterData(tree.root());
}

// Each From value yields at most one type 4 link. Balanced brackets give the bracketed address and
// empty brackets give nothing. Unbalanced brackets keep the whole raw value, a bare address is
// trimmed, and parenthesised comments are dropped.
TEST(ReportRequestTest, HeaderAddresses)
{
    EngineKit kit;
    const struct {
        const char* from;
        std::vector<std::string> links;
    } rows[] = {
        {"Alice <alice@example.com>", {"4 alice@example.com"}},
        {"<>", {}},
        {"<  >", {}},
        {"Alice <alice@example.com", {"4 Alice <alice@example.com"}},
        {"b> x <c", {"4 b> x <c"}},
        {"  bob@example.org ", {"4 bob@example.org"}},
        {"Carol (boss) <carol@example.net> (work)", {"4 carol@example.net"}},
    };
    for (const auto& row : rows) {
        const DrivenMail mail(kit, std::string("From: ") + row.from + "\r\n\r\nno links here\r\n");
        ScanRequest request = scanRequest();
        svproto::ReportRequest report;
        kit.engine.constructReportRequest(report, mail.email, mail.tree, mail.displayNode, kit.extractors, request,
                                          false);
        EXPECT_EQ(row.links, linkTexts(report.uris)) << row.from;
        // With the last argument false, the request asks for a given id and carries no detail
        // flags.
        EXPECT_EQ(svproto::REPORT_REQUEST_GIVEN_ID, report.requestType);
        EXPECT_TRUE(report.detailFlags.empty());
    }
}

TEST(ReportRequestTest, ASubjectMatchingABadDownloadedPatternStillScans)
{
    // A replacement naming a group its regex lacks: refused when the set is
    // built, logged then and not at every scan.
    svproto::LinkPattern bad;
    bad.trigger = "/r/";
    bad.pattern = "[a-z.]+/r/[^ ]+";
    bad.before = 40;
    bad.after = 120;
    svproto::LinkTransform transform;
    transform.expression = "/r/(.*)";
    // In C++ source "/\\2" is a slash then backslash 2. That refers to group 2, while the
    // expression has only one group.
    transform.replacement = "/\\2";
    bad.transforms.push_back(transform);
    svproto::UpdateResponse answer = engine_test::fullAnswer(1, 1, 1);
    answer.linkPatterns.push_back(bad);
    EngineKit kit;
    kit.client.setUpdateAnswer(answer);
    ASSERT_TRUE(kit.engine.update(true));

    const mime::Email email = mime_test::parsed("Subject: go to x/r/yz or www.example.com\r\n\r\nbody\r\n");
    // Two scans, with an update after each. Neither scan may throw, although the Subject contains
    // the pattern's trigger "/r/".
    for (int round = 0; round < 2; ++round) {
        ScanRequest request;
        request.memoryManager = &kit.manager;
        request.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
        ASSERT_NO_THROW(kit.engine.scanEmail(&email, &request, "id"));
        kit.engine.update(true);
    }
    const std::vector<svproto::ReportRequest> reports = kit.client.reportRequests();
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(std::vector<std::string>{"1 www.example.com"}, linkTexts(reports[1].uris));
    // The sink escapes quotes and backslashes.
    std::vector<std::string> refused;
    for (const std::string& line : kit.sink.lines())
        if (line.find("Link pattern refused: ") != std::string::npos)
            refused.push_back(line);
    // Exactly one refusal line appears across the first update, both scans and the updates that
    // follow each scan.
    ASSERT_EQ(1u, refused.size());
    // The pattern text holds no quote or backslash, so the sink's escaping leaves it as written.
    EXPECT_NE(std::string::npos, refused[0].find("[a-z.]+/r/[^ ]+")) << refused[0];
    EXPECT_NE(std::string::npos, refused[0].find("Invalid substitution pattern: invalid back reference"))
        << refused[0];
}

// Here the multipart root itself is passed as the display node, instead of mail.displayNode.
TEST(ReportRequestTest, DisplayPartAndClient)
{
    if (!PythonMails::instance().ok())
        GTEST_SKIP() << "the mails of mails.py could not be written";
    EngineKit kit;
    const DrivenMail mail(kit, PythonMails::instance().mail("alternative"));
    ScanRequest request = scanRequest();
    request.clientAddress = net::SocketAddress(net::IpAddress("192.0.2.7"), 25);
    svproto::ReportRequest report;
    // A multipart display part is reported as plain text.
    kit.engine.constructReportRequest(report, mail.email, mail.tree, &mail.tree.root(), kit.extractors, request, false);
    EXPECT_EQ("text/plain", report.contentType);
    // An IPv4 client address is sent as it is, unlike the IPv6 one in the first test.
    EXPECT_EQ(net::IpAddress("192.0.2.7"), report.clientIp);
    // The seeded ids are those of the parts beside the display part.
    EXPECT_EQ((std::map<std::string, std::uint64_t>{{"1", 0}, {"2", 0}}), request.partAnswerIds);
}

TEST(ReportRequestTest, StructureBeyondItsLimitsIsLeftOut)
{
    EngineKit kit;
    std::string deep;
    // 10001 nested <b> tags make the HTML structure deep enough to pass the fingerprint's limit.
    for (int i = 0; i < 10001; ++i)
        deep += "<b>";
    const DrivenMail mail(kit, "Content-Type: text/html\r\nSubject: deep\r\n\r\n" + deep + "x\r\n", 0);
    ScanRequest request = scanRequest();
    svproto::ReportRequest report;
    kit.engine.constructReportRequest(report, mail.email, mail.tree, mail.displayNode, kit.extractors, request, false);
    // The fingerprint is empty, while the content type and the spam rate are still filled in.
    EXPECT_TRUE(report.structureFingerprint.empty());
    EXPECT_EQ("text/html", report.contentType);
    EXPECT_NE(0u, report.spamRate);
}
