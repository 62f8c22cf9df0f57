/*
 * Checks the whole-message encoder and decoder. It uses one hand-written GetRequest, round trips
 * over every version and PDU type, and tables of malformed messages and invalid fields with the
 * exact error each must raise. encoded and decoded wrap encode and decode as hex strings. tlv and
 * v3 build test messages from hex pieces so that each length field is correct without counting
 * bytes by hand.
 */
#include "libsnmp/data/Message.h"
#include "libsnmp/shims/MessageShims.h"

#include "SnmpTestSupport.h"

#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace snmp {
namespace data {
namespace {

using debug::test::assertionOf;
using debug::test::messageOf;
using test::bytes;
using test::hex;

// The expected bytes of the message that GetRequestBytes builds: version 2c, an empty community,
// request id 1 and one NULL binding.
const char* const GET_SYSDESCR =
    "30 20 02 01 01 04 00 A0 19 02 01 01 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 01 02 01 01 01 00 05 00";

std::string encoded(const Message& message)
{
    std::vector<unsigned char> out;
    encode(message, out);
    return hex(out);
}

Message decoded(const std::string& text)
{
    Message message;
    decode(bytes(text), message);
    return message;
}

// A message built from hex pieces with correct lengths: seq(...) wraps the
// contents in a SEQUENCE, tlv(tag, ...) in any tag.
std::string tlv(const std::string& tag, const std::string& contents)
{
    const std::size_t size = bytes(contents).size();
    std::string length;
    // Short-form lengths cover up to 127 bytes. Anything longer is written as "82" plus two bytes,
    // so this helper builds contents of at most 65535 bytes.
    if (size < 128) {
        length = hex({static_cast<unsigned char>(size)});
    } else {
        length = "82 " + hex({static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)});
    }
    // Empty contents produce no trailing space, so the result joins cleanly with the next piece.
    return tag + " " + length + (contents.empty() ? "" : " " + contents);
}

// Wraps a given v3 header in a version-3 message. The message has empty security parameters and a
// scoped PDU with an empty engine id and name holding a GetRequest with no bindings, so only the
// header decides whether decoding succeeds.
std::string v3(const std::string& header)
{
    return tlv("30", "02 01 03 " + tlv("30", header) + " 04 00 " +
                         tlv("30", "04 00 04 00 " + tlv("A0", "02 01 01 02 01 00 02 01 00 30 00")));
}

TEST(MessageCodingTest, GetRequestBytes)
{
    Message message;
    message.version = VERSION_2C;
    message.data.pdu.type = PDU_GET;
    message.data.pdu.requestId = 1;
    message.data.pdu.variables = test::nulls({"1.3.6.1.2.1.1.1.0"});
    EXPECT_EQ(encoded(message), GET_SYSDESCR);

    const Message read = decoded(GET_SYSDESCR);
    EXPECT_EQ(read.version, VERSION_2C);
    // An empty community reads back as an empty string.
    EXPECT_EQ(read.community, "");
    EXPECT_EQ(read.data.pdu.type, PDU_GET);
    EXPECT_EQ(read.data.pdu.requestId, 1);
    ASSERT_EQ(read.data.pdu.variables.size(), 1u);
    EXPECT_EQ(read.data.pdu.variables[0].first, toObjectId("1.3.6.1.2.1.1.1.0"));
    EXPECT_EQ(read.data.pdu.variables[0].second.type(), VALUE_NULL);
}

TEST(MessageCodingTest, RoundTripsOfEveryVersionAndPduType)
{
    for (Version version : {VERSION_1, VERSION_2C, VERSION_3}) {
        // PDU types 0 through 7 are all the values tried. The write-failure test shows that 8 is
        // rejected.
        for (int type = 0; type < 8; ++type) {
            Message message;
            message.version = version;
            // The community holds a 0x01 byte, so it must survive as raw bytes, not as text.
            message.community = "pub\x01lic";
            if (version == VERSION_3) {
                message.header.id = 77;
                message.header.maxSize = 484;
                message.header.flags = MessageFlags(MESSAGE_FLAG_AUTH) | MessageFlags(MESSAGE_FLAG_REPORTABLE);
                message.header.securityModel = SECURITY_MODEL_USM;
                message.data.contextEngineId = "engine";
                message.data.contextName = "ctx";
            }
            Pdu& pdu = message.data.pdu;
            pdu.type = static_cast<PduType>(type);
            pdu.requestId = -5;
            // For GetBulk, the error fields take values that the error-status check would reject
            // (-1) or that exceed any index. ReadFailures shows that such values are read back for
            // that type.
            pdu.errorStatus = type == PDU_GET_BULK ? -1 : 18;
            pdu.errorIndex = type == PDU_GET_BULK ? 100000 : 3;
            // The 300-byte octet string forces a two-byte long-form length inside the bindings.
            pdu.variables = {{toObjectId("1.3.6.1.2.1.1.3.0"), Value::make<VALUE_TIMETICKS>(base::Timediff(12.34))},
                             {toObjectId("1.3.6.1.4.1.9.9"), test::octets(std::string(300, 'z'))},
                             {toObjectId("1.3.6.1.4.1.9.10"), Value::make<VALUE_END_OF_MIB_VIEW>()}};
            const std::string first = encoded(message);
            const Message read = decoded(first);
            // The first encoding is compared with the re-encoding of what was read, so any field
            // lost or changed on the way through would show up.
            EXPECT_EQ(encoded(read), first) << version << " " << type;
            EXPECT_EQ(read.community, message.community);
            EXPECT_EQ(read.data.pdu.type, pdu.type);
            EXPECT_EQ(read.data.pdu.errorStatus, pdu.errorStatus);
            EXPECT_EQ(read.data.pdu.errorIndex, pdu.errorIndex);
            EXPECT_EQ(read.header.flags, message.header.flags);
            EXPECT_EQ(read.data.contextName, message.data.contextName);
            ASSERT_EQ(read.data.pdu.variables.size(), 3u);
            EXPECT_TRUE(read.data.pdu.variables[1].second == pdu.variables[1].second);
        }
    }
    // An empty binding list reads and writes as a SEQUENCE of length 0.
    const std::string empty = tlv("30", "02 01 00 04 01 70 " + tlv("A1", "02 01 07 02 01 00 02 01 00 30 00"));
    EXPECT_TRUE(decoded(empty).data.pdu.variables.empty());
    EXPECT_EQ(encoded(decoded(empty)), empty);
}

TEST(MessageCodingTest, ReadFailures)
{
    const std::string pdu = "02 01 01 02 01 00 02 01 00 30 00";
    const struct {
        std::string bytes;
        const char* error;
    } table[] = {
        {tlv("30", "02 01 04 04 00 " + tlv("A0", pdu)), "SNMP version unsupported"},
        {tlv("30", "02 01 FF 04 00 " + tlv("A0", pdu)), "SNMP version invalid"},
        {tlv("30", "02 01 01 04 00 " + tlv("A4", pdu)), "SNMP PDU type invalid"},
        {tlv("30", "02 01 01 04 00 " + tlv("A0", "02 01 01 02 01 13 02 01 00 30 00")), "invalid SNMP error status"},
        {tlv("30", "02 01 01 04 00 " + tlv("A0", "02 01 01 02 01 FF 02 01 00 30 00")), "invalid SNMP error status"},
        {tlv("30", "02 01 01 04 00 A0 0C " + pdu + " 00"), "Premature end of SNMP PDU"},
        {tlv("30", "02 01 01 04 00 A0 0A " + pdu), "SMIv2 value exceeds indicated length"},
        {tlv("30", "02 01 01 04 00 " + tlv("A0", "02 01 01 02 01 00 02 01 00 " +
                                                     tlv("30", tlv("30", "06 01 2B 05 00 00")))),
         "Premature end of value"},
        {tlv("30", "04 01 01"), "SMIv2 Integer32 expected"},
        {"04 00", "SMIv2 SEQUENCE expected"},
        {"30 05 02 01", "Premature EOF"},
        {v3("02 01 01 02 02 01 E4 04 00 02 01 03"), "SNMP message flags empty"},
        {v3("02 01 01 02 02 01 E4 04 02 00 00 02 01 03"), "SNMP message flags in multiple bytes"},
        {v3("02 01 01 02 02 01 E4 04 01 08 02 01 03"), "SNMP message flag unsupported"},
        {v3("02 01 01 02 02 01 E4 04 01 02 02 01 03"), "SNMP privacy without authentication"},
        {v3("02 01 01 02 02 01 E3 04 01 04 02 01 03"), "SNMP message maxsize too small"},
        {v3("02 01 FF 02 02 01 E4 04 01 04 02 01 03"), "SNMP message ID overflow"},
        {v3("02 01 01 02 02 01 E4 04 01 04 02 01 00"), "SNMP security model unspecified"},
        {v3("02 01 01 02 02 01 E4 04 01 04 02 01 04"), "SNMP security model unsupported"},
        {v3("02 01 01 02 02 01 E4 04 01 04 02 01 FF"), "SNMP security model invalid"},
    };
    for (const auto& row : table)
        EXPECT_EQ(messageOf([&] { decoded(row.bytes); }), row.error) << row.bytes;

    // Version 2 is known but not implemented.
    EXPECT_EQ(assertionOf([&] { decoded(tlv("30", "02 01 02 04 00 " + tlv("A0", pdu))); }), "not implemented");

    // Valid edge values.
    EXPECT_EQ(decoded(v3("02 01 01 02 02 01 E4 04 01 07 02 01 03")).header.maxSize, 484);
    // In a GetBulk, FF in the error-status position reads as -1, and three bytes read as 100000
    // without an error.
    const Message bulk = decoded(tlv("30", "02 01 01 04 00 " + tlv("A5", "02 01 01 02 01 FF 02 03 01 86 A0 30 00")));
    EXPECT_EQ(bulk.data.pdu.type, PDU_GET_BULK);
    EXPECT_EQ(bulk.data.pdu.errorStatus, -1);
    EXPECT_EQ(bulk.data.pdu.errorIndex, 100000);
    // Bytes inside the message after its PDU are not read.
    EXPECT_EQ(decoded(tlv("30", "02 01 01 04 00 " + tlv("A0", pdu) + " 01 02 03")).data.pdu.requestId, 1);
}

TEST(MessageCodingTest, WriteFailures)
{
    Message message;
    message.version = VERSION_3;
    message.header.id = 1;
    message.header.maxSize = 484;
    message.header.securityModel = SECURITY_MODEL_USM;
    // The unchanged message encodes without throwing, so each row's failure comes from its one
    // change.
    EXPECT_EQ(messageOf([&] { encoded(message); }), "no exception");

    const struct {
        void (*change)(Message&);
        const char* error;
    } table[] = {
        {[](Message& m) { m.header.id = -1; }, "SNMP message ID overflow"},
        {[](Message& m) { m.header.maxSize = 483; }, "SNMP message maxsize too small"},
        {[](Message& m) { m.header.flags = MessageFlags(MESSAGE_FLAG_PRIV); }, "SNMP privacy without authentication"},
        {[](Message& m) { m.header.securityModel = SECURITY_MODEL_UNSPECIFIED; }, "SNMP security model unspecified"},
        {[](Message& m) { m.data.pdu.variables = test::nulls({"1"}); }, "SMIv2 object id too short"},
    };
    for (const auto& row : table) {
        // Each row changes a copy, so the rows do not affect one another.
        Message changed = message;
        row.change(changed);
        EXPECT_EQ(messageOf([&] { encoded(changed); }), row.error);
    }
    // Version 2, an out-of-range version and an out-of-range PDU type end in assertions, not in
    // parse errors.
    message.version = VERSION_2;
    EXPECT_EQ(assertionOf([&] { encoded(message); }), "not implemented");
    message.version = static_cast<Version>(9);
    EXPECT_EQ(assertionOf([&] { encoded(message); }), "invalid SNMP version");
    message.version = VERSION_1;
    message.data.pdu.type = static_cast<PduType>(8);
    EXPECT_EQ(assertionOf([&] { encoded(message); }), "invalid SNMP PDU type");
}

} // namespace
} // namespace data
} // namespace snmp
} // namespace tamrix
