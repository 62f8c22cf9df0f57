/*
 * Tests the wire form of protocol records against bytes assembled with the Wire.h helpers (be32,
 * record, member, str, u32). Each test writes a record and compares it with expected bytes or
 * reads it back, and most check that writing the read-back copy reproduces the same bytes. read
 * returns the error text, empty on success, and can report how many bytes it consumed. Limits on
 * strings and lists are probed at the largest accepted size and at one beyond it.
 */
#include "libsvproto/tests/Wire.h"

#include "libsvproto/ConnectRequest.h"
#include "libsvproto/ConnectResponse.h"
#include "libsvproto/FeatureResponse.h"
#include "libsvproto/LinkDataResponse.h"
#include "libsvproto/MailActionRequest.h"
#include "libsvproto/MailActionResponse.h"
#include "libsvproto/NocRequest.h"
#include "libsvproto/PingRequest.h"
#include "libsvproto/PingResponse.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/UpdateRequest.h"
#include "libsvproto/UpdateResponse.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace svproto {
namespace {

using namespace test;

// The exact text the readers report when a string, list or record exceeds its limit.
const std::string TOO_LARGE = "Size limit exceeded";

// n records of the element's wire form as a list.
std::string listOf(std::size_t n, const std::string& element)
{
    // The size word counts the count word plus all elements, but not itself. Two elements of 10
    // bytes give be32(24), then be32(2), then the 20 bytes.
    std::string list = be32(static_cast<std::uint32_t>(4 + n * element.size())) + be32(static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        list += element;
    return list;
}

TEST(MessageTest, RequestsOnTheWire)
{
    // A request without members is its type word followed by a zero record size.
    EXPECT_EQ(write(PingRequest()), be32(3) + be32(0));

    ConnectRequest connect;
    connect.clientIdentity = "id";
    connect.productId = "Sorvane SMTP@SDK:4.0.0";
    connect.connectNumber = 7;
    const std::string wire = write(connect);
    // The connect request begins with an 8-byte text marker instead of a type word, then be32(1).
    // Its record starts at byte 12.
    EXPECT_EQ(wire.substr(0, 12), std::string("sorvan8 ") + be32(1));
    EXPECT_EQ(wire.substr(12), record(member(317, str("id")) + member(318, str("Sorvane SMTP@SDK:4.0.0")) +
                                      member(319, u32(7))));
    ConnectRequest readBack;
    EXPECT_EQ(read(readBack, wire), "");
    EXPECT_EQ(readBack.productId, connect.productId);
    EXPECT_EQ(readBack.connectNumber, 7u);
    // A different marker is refused, and the error quotes the marker that was expected.
    EXPECT_EQ(read(readBack, "sorvan9 " + be32(1) + be32(0)), "sorvan8  expected");

    // The type code is checked before anything else is read.
    ReportRequest report;
    std::int64_t consumed = 0;
    EXPECT_EQ(read(report, be32(3) + be32(0), 0, &consumed), "Unexpected type header");
    // Only the 4-byte type word was taken before the refusal.
    EXPECT_EQ(consumed, 4);

    MailActionRequest action;
    EXPECT_EQ(read(action, be32(4) + record(member(400, str(std::string(128, 'a'))))), "");
    // For tag 400, 128 bytes is the longest string accepted; 129 is refused.
    EXPECT_EQ(read(action, be32(4) + record(member(400, str(std::string(129, 'a'))))), TOO_LARGE);
}

TEST(MessageTest, TheReportRequestIsOneRecord)
{
    ReportRequest report;
    report.recipientLocalpart = "rcpt";
    report.requestId = "id1";
    report.recipients.push_back(MailAddress("b", "example.org"));
    report.mailSize = 1234;
    report.detailFlags.set(REPORT_DETAIL_HI);
    ReportData nested;
    nested.nestedRequestId = "1.2";
    report.nestedData.push_back(nested);

    const std::string wire = write(report);
    // The address in 520 is an untagged size word followed by its two strings, and the nested data
    // in 537 is itself a tagged record.
    const std::string expected =
        be32(2) + record(member(400, str("rcpt")) + member(509, str("id1")) +
                         member(520, listOf(1, be32(20) + str("b") + str("example.org"))) +
                         member(537, listOf(1, record(member(536, str("1.2"))))) + member(710, u32(1234)) +
                         member(800, u32(1)));
    EXPECT_EQ(wire, expected);
    // size() leaves out the 8 bytes of the type word and the record size.
    EXPECT_EQ(report.size() + 8, wire.size());

    ReportRequest readBack;
    EXPECT_EQ(read(readBack, wire), "");
    EXPECT_EQ(readBack.recipientLocalpart, "rcpt");
    ASSERT_EQ(readBack.nestedData.size(), 1u);
    EXPECT_EQ(readBack.nestedData.front().nestedRequestId, "1.2");
    EXPECT_TRUE(readBack.detailFlags.isSet(REPORT_DETAIL_HI));
    // Writing the read-back copy must give the same bytes, which shows that reading lost nothing.
    EXPECT_EQ(write(readBack), wire);
    readBack.clear();
    EXPECT_TRUE(readBack.empty());
    // clear empties the members but keeps the request type.
    EXPECT_EQ(readBack.type(), REQUEST_REPORT);
}

TEST(MessageTest, ResponseHeaders)
{
    // Status 2 and the one-byte message "x".
    const std::string ping = std::string("\x00\x00\x00\x03\x00\x00\x00\x15"
                                         "\x00\x00\x01\x01\x00\x00\x00\x04\x00\x00\x00\x02"
                                         "\x00\x00\x01\x02\x00\x00\x00\x01\x78",
                                         29);
    PingResponse response;
    response.status = STATUS_SYNTAX_ERROR;
    response.message = "x";
    EXPECT_EQ(write(response), ping);
    PingResponse readBack;
    EXPECT_EQ(read(readBack, ping), "");
    EXPECT_EQ(readBack.status, STATUS_SYNTAX_ERROR);
    EXPECT_EQ(readBack.message, "x");

    // Members in their empty state are not written, so an all-default response is just its type
    // word and a zero size.
    EXPECT_EQ(write(ConnectResponse()), std::string("\x00\x00\x00\x01\x00\x00\x00\x00", 8));
    EXPECT_EQ(write(LinkDataResponse()), std::string("\x00\x00\x00\x14\x00\x00\x00\x00", 8));

    // The type code of a response is not compared; the message has its limit.
    EXPECT_EQ(read(readBack, be32(99) + record(member(258, str(std::string(4096, 'm'))))), "");
    // 4096 bytes is the longest message accepted; the next read shows that 4097 is refused.
    EXPECT_EQ(readBack.message.size(), 4096u);
    EXPECT_EQ(read(readBack, be32(3) + record(member(258, str(std::string(4097, 'm'))))), TOO_LARGE);
    // Tag 257 arrives with a size header of 8 and an 8-byte value, which the status member does
    // not accept.
    EXPECT_EQ(read(readBack, be32(3) + record(member(257, be32(8) + be64(0)))), "Wrong size header for this type");
}

TEST(MessageTest, TheReportResponse)
{
    ReportResponse response;
    response.result = REPORT_RESULT_NO_SUCH_ID;
    response.simcodeState = CounterState(3, 0x0205);
    response.urlType = MAILTYPE_BULK_ADVERTISING;
    SenderRule rule;
    rule.mailType = MAILTYPE_SPAM;
    SenderCondition condition;
    condition.type = SENDER_CONDITION_FIELD_EQUALS;
    condition.parameter = "X-Mailer:bad";
    rule.conditions.push_back(condition);
    response.senderRules.push_back(rule);
    ReportResponseData nested;
    nested.nestedRequestId = "2";
    nested.simcodeId = 42;
    response.nestedData.push_back(nested);

    const std::string wire = write(response);
    ReportResponse readBack;
    EXPECT_EQ(read(readBack, wire), "");
    EXPECT_EQ(readBack.status, STATUS_OK);
    EXPECT_EQ(readBack.result, REPORT_RESULT_NO_SUCH_ID);
    EXPECT_EQ(readBack.simcodeState.state, 0x0205u);
    EXPECT_EQ(readBack.urlType, MAILTYPE_BULK_ADVERTISING);
    ASSERT_EQ(readBack.senderRules.size(), 1u);
    ASSERT_EQ(readBack.senderRules.front().conditions.size(), 1u);
    EXPECT_EQ(readBack.senderRules.front().conditions.front().parameter, "X-Mailer:bad");
    ASSERT_EQ(readBack.nestedData.size(), 1u);
    EXPECT_EQ(readBack.nestedData.front().simcodeId, 42u);
    EXPECT_EQ(write(readBack), wire);

    // Members in ascending tag order: 510, 513, 514, 522, 537.
    EXPECT_EQ(wire.substr(8, 12), member(510, u32(3)));
    // 514 carries CounterState(3, 0x0205), whose state 0x0205 is 517. Its offset of 24 is the 8
    // header bytes, the 12 bytes of member 510 and the 4-byte tag 513, followed by the written
    // rule list.
    EXPECT_EQ(wire.find(member(514, be32(8) + be32(3) + be32(517))), 24 + write(response.senderRules).size());

    // An unknown tag between two known ones.
    EXPECT_EQ(read(readBack, be32(2) + record(member(510, u32(5)) + member(515, str("??")) + member(559, u32(8)))),
              "");
    // The unknown tag 515 is skipped by its size, so tag 559 after it is still read into senderId,
    // and result 5 reads as access denied.
    EXPECT_EQ(readBack.result, REPORT_RESULT_ACCESS_DENIED);
    EXPECT_EQ(readBack.senderId, 8u);

    // Read into a ping response: the header is taken, the rest skipped.
    response.status = STATUS_INTERNAL_ERROR;
    response.message = "m";
    PingResponse ping;
    // Status and message belong to the common header, so a ping response can take them from a
    // report response's bytes.
    EXPECT_EQ(read(ping, write(response)), "");
    EXPECT_EQ(ping.status, STATUS_INTERNAL_ERROR);
    EXPECT_EQ(ping.message, "m");
}

TEST(MessageTest, ListLimitsOfResponses)
{
    const std::string action = record(member(405, str("a")));
    MailActionResponse actions;
    EXPECT_EQ(read(actions, be32(4) + record(member(406, listOf(255, action)))), "");
    EXPECT_EQ(actions.actions.size(), 255u);
    std::int64_t consumed = 0;
    const std::string tooMany = be32(4) + record(member(406, listOf(256, action)));
    EXPECT_EQ(read(actions, tooMany, 0, &consumed), TOO_LARGE);
    // The 20 bytes are the type word, the record size, tag 406, and the list's size and count
    // words. The count alone causes the refusal.
    EXPECT_EQ(consumed, 4 + 4 + 4 + 8) << "refused before any action is read";
    // Tag 403 allows at most 32 bytes.
    EXPECT_EQ(read(actions, be32(4) + record(member(403, str(std::string(33, 'x'))))), TOO_LARGE);

    const std::string rule = record(member(402, u32(3)));
    ReportResponse report;
    EXPECT_EQ(read(report, be32(2) + record(member(513, listOf(1000, rule)))), "");
    EXPECT_EQ(report.senderRules.size(), 1000u);
    // A report response's sender-rule list allows 1000 entries; 1001 is refused.
    EXPECT_EQ(read(report, be32(2) + record(member(513, listOf(1001, rule)))), TOO_LARGE);
}

TEST(MessageTest, CodeTexts)
{
    EXPECT_EQ(toString(STATUS_OK), "ok");
    EXPECT_EQ(toString(STATUS_CONNECTION_LOST), "connnection lost");
    // A value without a name gives "unknown" here instead of failing an assertion, unlike the
    // mail-type texts.
    EXPECT_EQ(toString(static_cast<Status>(5)), "unknown");
    EXPECT_EQ(toString(REPORT_RESULT_NO_SUCH_ID), "no such id");
    EXPECT_EQ(toString(REPORT_RESULT_INTERNAL_ERROR), "internal error");
    EXPECT_EQ(toString(static_cast<ReportResult>(1)), "unknown");
    EXPECT_EQ(toString(CONNECT_RESULT_BUSY), "busy");
    EXPECT_EQ(toString(static_cast<ConnectResult>(7)), "unknown");
    EXPECT_EQ(toString(RESPONSE_ACTION), "action");
    EXPECT_EQ(toString(RESPONSE_LINK_DATA), "linkData");
    EXPECT_EQ(toString(static_cast<ResponseType>(5)), "unknown");
    EXPECT_EQ(toString(REQUEST_UPDATE), "update");
}

TEST(MessageTest, DebugTextOfAResponse)
{
    FeatureResponse response;
    response.status = STATUS_SYNTAX_ERROR;
    response.features["spam"] = "on";
    // The debug text lists each member by its tag and shows both strings of a map entry with their
    // byte counts.
    EXPECT_EQ(dumpOf(response), "{ <length = 38>\n"
                                "  257 = 2;\n"
                                "  530 = [ <length = 18, elements = 1>\n"
                                "    \"spam\" (4 bytes) => \"on\" (2 bytes),\n"
                                "  ];\n"
                                "}");
}

TEST(MessageTest, UpdatesAndNocReports)
{
    UpdateResponse update;
    update.fullUpdate = true;
    update.qrlRevision = 5;
    QrlRule rule;
    rule.id = 7;
    QrlCondition condition;
    condition.type = QRL_CONDITION_HAS_HEADER;
    QrlParameter parameter;
    parameter.type = QRL_PARAMETER_HEADER_NAME;
    parameter.value = "X-Spam";
    condition.parameters.push_back(parameter);
    rule.conditions.push_back(condition);
    update.rules.push_back(rule);
    update.integerVariables["LIMIT"] = 3;
    LinkPattern pattern;
    pattern.trigger = std::string(8192, 't');
    update.linkPatterns.push_back(pattern);

    UpdateResponse readBack;
    EXPECT_EQ(read(readBack, write(update)), "");
    EXPECT_TRUE(readBack.fullUpdate);
    ASSERT_EQ(readBack.rules.size(), 1u);
    EXPECT_EQ(readBack.rules.front().conditions.front().parameters.front().value, "X-Spam");
    EXPECT_EQ(readBack.integerVariables.at("LIMIT"), 3u);
    EXPECT_EQ(readBack.linkPatterns.front().trigger.size(), 8192u);
    pattern.trigger += 't';
    update.linkPatterns.front() = pattern;
    // A trigger of 8192 bytes reads back, but 8193 is refused. Writing did not check the limit;
    // reading does.
    EXPECT_EQ(read(readBack, write(update)), TOO_LARGE);

    NocRequest noc;
    noc.mailType = MAILTYPE_SPAM;
    noc.nestedIds["1.1"] = "17";
    noc.sender = MailAddress("", "example.org");
    NocTestResult result;
    result.name = "spamRate";
    result.value = 90;
    noc.testResults.push_back(result);
    noc.displayFlags.set(NOC_DISPLAY_WITHDRAWN);
    NocRequest nocBack;
    EXPECT_EQ(read(nocBack, write(noc)), "");
    EXPECT_EQ(nocBack.nestedIds, noc.nestedIds);
    // A sender with an empty local part comes back equal.
    EXPECT_EQ(nocBack.sender, noc.sender);
    EXPECT_EQ(nocBack.testResults.front().value, 90u);
    EXPECT_EQ(write(nocBack), write(noc));
    // The NOC request is written with type word 6.
    EXPECT_EQ(write(noc).substr(0, 4), be32(6));
}

} // namespace
} // namespace svproto
} // namespace tamrix
