/*
 * Checks the encoders that turn dates, strings and socket addresses into SNMP values. It covers
 * DateAndTime octets with a signed UTC offset, admin strings normalised to CR LF and capped at 255
 * octets, and plain strings left whole. It also covers the address type, address bytes and port
 * taken from a socket address.
 */
#include "libsnmp/tc/DateAndTimeEncoder.h"
#include "libsnmp/tc/InetAddressEncoder.h"
#include "libsnmp/tc/InetAddressTypeEncoder.h"
#include "libsnmp/tc/InetPortEncoder.h"
#include "libsnmp/tc/SnmpAdminStringEncoder.h"
#include "libsnmp/tc/StringEncoder.h"

#include "SnmpTestSupport.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace snmp {
namespace tc {
namespace {

// Also checks the value is an OCTET STRING, so a wrong type shows up as a failure.
std::string octetsOf(const data::Value& value)
{
    EXPECT_EQ(value.type(), data::VALUE_OCTET_STRING);
    return test::hex(value.get<data::OctetString>());
}

std::string textOf(const data::Value& value)
{
    const data::OctetString& octets = value.get<data::OctetString>();
    return std::string(octets.begin(), octets.end());
}

TEST(TextualConventionTest, DateAndTime)
{
    const DateAndTimeEncoder encode;
    EXPECT_EQ(octetsOf(encode(base::DateTime(2012, 4, 23, 13, 5, 9.7, "CEST", 7200))),
              "07 DC 04 17 0D 05 09 00 2B 02 00");
    const struct {
        int32_t offset;
        const char* tail;
    } offsets[] = {{-19800, "2D 05 1E"}, {0, "2B 00 00"}, {-30, "2D 00 00"}, {20700, "2B 05 2D"}};
    for (const auto& row : offsets) {
        const std::string all = octetsOf(encode(base::DateTime(2000, 1, 2, 3, 4, 5.0, "X", row.offset)));
        // Eight characters are the last three octets in hex with their two blanks.
        EXPECT_EQ(all.substr(all.size() - 8), row.tail) << row.offset;
    }
}

TEST(TextualConventionTest, SnmpAdminString)
{
    const SnmpAdminStringEncoder encode;
    const std::string letters254(254, 'x');
    // A lone LF becomes CR LF, an existing pair is kept, and the result is cut at 255 octets. A LF
    // whose CR LF would not fit is dropped, while a pair already present is cut after its CR.
    const struct {
        std::string in;
        std::string out;
    } table[] = {
        {"a\nb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"\nb", "\r\nb"},
        {"", ""},
        {std::string(300, 'y'), std::string(255, 'y')},
        {std::string(253, 'x') + "\n", std::string(253, 'x') + "\r\n"},
        {letters254 + "\nmore", letters254},
        {letters254 + "\r\n", letters254 + "\r"},
    };
    for (const auto& row : table)
        EXPECT_EQ(textOf(encode(row.in)), row.out) << row.in.size();
    // The plain encoder keeps all 300 characters.
    EXPECT_EQ(textOf(StringEncoder()(std::string(300, 'z'))), std::string(300, 'z'));
    EXPECT_EQ(textOf(StringEncoder()("")), "");
}

TEST(TextualConventionTest, InternetAddresses)
{
    const net::SocketAddress v4(net::IpAddress("192.0.2.7"), 161);
    const net::SocketAddress v6(net::IpAddress("2001:db8::1"), 1161);
    // IPv4 maps to type 1 and IPv6 to 2; the address is its raw 4 or 16 bytes.
    EXPECT_EQ(InetAddressTypeEncoder()(v4).get<int>(), 1);
    EXPECT_EQ(InetAddressTypeEncoder()(v6).get<int>(), 2);
    EXPECT_EQ(octetsOf(InetAddressEncoder()(v4)), "C0 00 02 07");
    EXPECT_EQ(octetsOf(InetAddressEncoder()(v6)), "20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01");
    EXPECT_EQ(InetPortEncoder()(v4).type(), data::VALUE_UNSIGNED32);
    EXPECT_EQ(InetPortEncoder()(v6).get<unsigned int>(), 1161u);
}

} // namespace
} // namespace tc
} // namespace snmp
} // namespace tamrix
