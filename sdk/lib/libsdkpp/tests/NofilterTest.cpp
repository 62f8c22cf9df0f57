// The no-filter decision: off, the network check alone, the Received
// fields under their limit and pattern, both together, and a client that
// names a private address in its HELO text.
#include "libsdkpp/Nofilter.h"

#include "libmime/Header.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "libsdkpp/NofilterConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace sdkpp {
namespace {

mime::Header receivedFields(const std::vector<std::string>& values)
{
    mime::Header header;
    header.append("Subject", "[10.0.0.1]");
    for (const std::string& value : values)
        header.append("Received", value);
    return header;
}

// The default Received pattern matches FROM_PRIVATE and does not match FROM_OUTSIDE.
const std::string FROM_PRIVATE = "from a ([192.168.1.1]) by b";
const std::string FROM_OUTSIDE = "from a ([172.17.0.1]) by b";

// Each row is one case of the decision table, and local is the result isLocal is expected to give.
struct NofilterCase {
    const char* name;
    bool enabled;
    bool network;           // 10.0.0.0/8
    std::int64_t maxFields; // -1: no Received check
    const char* client;
    std::vector<std::string> fields;
    bool local;
};

TEST(NofilterTest, DecidesByNetworkAndReceivedFields)
{
    // The rows cover each check alone and both together. For example, with the network check and a
    // limit of 2, three matching fields exceed the limit and the mail stays filtered, while two
    // such fields are accepted. The last rows show that, with no check selected, the result still
    // depends on the client address and on whether any Received field is present.
    const std::vector<NofilterCase> cases = {
        {"disabled", false, true, -1, "10.1.2.3", {}, false},
        {"network alone, inside", true, true, -1, "10.1.2.3", {FROM_OUTSIDE, FROM_OUTSIDE}, true},
        {"network alone, outside", true, true, -1, "192.0.2.1", {}, false},
        {"network and limit 2, three fields",
         true,
         true,
         2,
         "10.1.2.3",
         {FROM_PRIVATE, FROM_PRIVATE, FROM_PRIVATE},
         false},
        {"network and limit 2, two fields", true, true, 2, "10.1.2.3", {FROM_PRIVATE, FROM_PRIVATE}, true},
        {"network and limit, field outside", true, true, 2, "10.1.2.3", {FROM_OUTSIDE}, false},
        {"network and limit, client outside", true, true, 2, "192.0.2.1", {FROM_PRIVATE}, false},
        {"limit 1, private literal", true, false, 1, "192.168.1.1", {FROM_PRIVATE}, true},
        {"limit 1, 172.17 literal", true, false, 1, "192.168.1.1", {FROM_OUTSIDE}, false},
        {"limit 0, no field", true, false, 0, "192.168.1.1", {}, true},
        {"no check, no field", true, false, -1, "127.0.0.1", {}, true},
        {"no check, one field", true, false, -1, "127.0.0.1", {FROM_PRIVATE}, false},
        // Our own Received field carries the client's HELO text: a public
        // client saying HELO [10.0.0.1] stays filtered.
        {"forged HELO literal", true, false, 1, "198.51.100.7", {"from [10.0.0.1] ([198.51.100.7])"}, false},
        {"no check, public client", true, false, -1, "198.51.100.7", {}, false},
    };
    for (const NofilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh config, so check bits from one row never carry over into the next.
        NofilterConfig config;
        config.enabled = c.enabled;
        if (c.network) {
            config.checks |= NofilterConfig::CHECK_CLIENT_ADDRESS;
            config.localNetworks.set(net::Netmask(net::IpAddress("10.0.0.0"), 8), true);
        }
        // A maxFields of -1 leaves the Received check off, while 0 turns it on with a limit of
        // zero fields.
        if (c.maxFields >= 0) {
            config.checks |= NofilterConfig::CHECK_RECEIVED_HEADERS;
            config.maxReceivedHeaders = static_cast<std::uint32_t>(c.maxFields);
        }
        EXPECT_EQ(c.local, Nofilter(config).isLocal(net::IpAddress(c.client), receivedFields(c.fields)));
    }
}

TEST(NofilterTest, ReceivedFieldNamesMatchInAnyCase)
{
    NofilterConfig config;
    config.enabled = true;
    config.checks = NofilterConfig::CHECK_RECEIVED_HEADERS;
    config.maxReceivedHeaders = 1;
    mime::Header header;
    header.append("RECEIVED", FROM_PRIVATE);
    header.append("received", FROM_PRIVATE);
    // Fields named RECEIVED and received both count, so two fields exceed a limit of 1.
    EXPECT_FALSE(Nofilter(config).isLocal(net::IpAddress("10.0.0.1"), header));
    config.maxReceivedHeaders = 2;
    EXPECT_TRUE(Nofilter(config).isLocal(net::IpAddress("10.0.0.1"), header));
    // The third field fails the pattern, so the mail stays filtered even though three fields fit
    // the new limit.
    header.append("Received", FROM_OUTSIDE);
    config.maxReceivedHeaders = 3;
    EXPECT_FALSE(Nofilter(config).isLocal(net::IpAddress("10.0.0.1"), header));
}

} // namespace
} // namespace sdkpp
} // namespace tamrix
