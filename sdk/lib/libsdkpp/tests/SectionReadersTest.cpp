// The spamengine, antivir and nofilter section readers over a scan
// configuration, read from text.
#include "libsdkpp/Config.h"
#include "libsdkpp/InvalidArgumentError.h"
#include "libsdkpp/NofilterConfig.h"
#include "libsdkpp/NofilterSectionShim.h"
#include "libsdkpp/SpamengineSectionShim.h"
#include "libsdkpp/SplitExtensions.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;

namespace {

// "" when the text parses, else the failure.
std::string readerFailure(const io::input_shim& reader, const std::string& text)
{
    // Parse errors return their message, and values refused by the configuration are prefixed with
    // "refused: ", so the two sources can be told apart.
    io::MemoryDevice device(text);
    io::InputStream stream(device);
    try {
        stream >> reader;
    } catch (const io::ParseFailed& e) {
        return e.message();
    } catch (const sdkpp::InvalidArgumentError& e) {
        return "refused: " + e.message();
    }
    return "";
}

} // namespace

TEST(SectionReaders, SplitExtensions)
{
    using E = sdkpp::Config::Extensions;
    // A comma, when present, is the only separator, so "exe;com" stays one entry; otherwise
    // semicolons split the text. Spaces around entries are trimmed, empty entries are kept, and
    // empty text gives one empty entry.
    EXPECT_EQ((E{"exe", "com"}), sdkpp::splitExtensions("exe; com"));
    EXPECT_EQ((E{"exe;com", "bat"}), sdkpp::splitExtensions(" exe;com ,bat"));
    EXPECT_EQ((E{""}), sdkpp::splitExtensions(""));
    EXPECT_EQ((E{"a", "", ""}), sdkpp::splitExtensions("a;;"));
}

TEST(SectionReaders, Spamengine)
{
    sdkpp::Config config("test");
    // Section names match in any case, so <SpamEngine> is closed by </spamengine>. A server
    // without a port gets 55555, port 0 is replaced by 55555 too, and PRIO 4 puts that server
    // under priority 4. This leaves two priorities, 0 and 4.
    ASSERT_EQ("", readerFailure(sdkpp::spamengine_section_shim(config),
                                "<SpamEngine>\n"
                                "  server svdb.example\n"
                                "  server 192.0.2.1:0 PRIO 4\n"
                                "  server svdb.example:7000\n"
                                "  enablegtube yes\n"
                                "  socksproxy proxy.example:1080\n"
                                "  dangerousextensions \"exe,com\"\n"
                                "  <antivir>\n"
                                "    enable on\n"
                                "    port 4000\n"
                                "    maxpoolsize 7\n"
                                "    maxscandepth 2\n"
                                "    maxscansize 1000\n"
                                "    extensions \"zip;rar\"\n"
                                "  </antivir>\n"
                                "</spamengine>\n"));
    const sdkpp::Config::Servers servers = config.svdbs();
    ASSERT_EQ(2u, servers.size());
    EXPECT_EQ((std::list<net::HostPort>{net::HostPort("svdb.example", 55555), net::HostPort("svdb.example", 7000)}),
              servers.at(0));
    EXPECT_EQ(net::HostPort("192.0.2.1", 55555), servers.at(4).front());
    EXPECT_TRUE(config.gtubeEnabled());
    EXPECT_EQ(net::HostPort("proxy.example", 1080), config.socksProxy());
    EXPECT_EQ("", config.socksProxyUsername());
    EXPECT_EQ((sdkpp::Config::Extensions{"exe", "com"}), config.dangerousExtensions());
    EXPECT_TRUE(config.antivirEnabled());
    EXPECT_EQ(4000, config.antivirPort());
    EXPECT_EQ(7u, config.antivirMaxPoolSize());
    EXPECT_EQ(2u, config.antivirMaxScanDepth());
    EXPECT_EQ((sdkpp::Config::Extensions{"zip", "rar"}), config.antivirExtensions());
    // A non-empty extension list leaves scanning of every file off.
    EXPECT_FALSE(config.antivirScanAlways());

    // A second read on the same config adds the proxy credentials, and its empty extensions text
    // turns scanning of every file on.
    ASSERT_EQ("", readerFailure(sdkpp::spamengine_section_shim(config),
                                "<spamengine>\n"
                                "socksproxy proxy.example:1080 user \"u\" password \"p\"\n"
                                "<antivir>\nextensions \"\"\n</antivir>\n"
                                "</spamengine>\n"));
    EXPECT_EQ("u", config.socksProxyUsername());
    EXPECT_EQ("p", config.socksProxyPassword());
    EXPECT_TRUE(config.antivirScanAlways());
}

TEST(SectionReaders, Nofilter)
{
    sdkpp::NofilterConfig config;
    // A network line turns on the client address check by itself. IPv4 and IPv6 networks are both
    // accepted.
    ASSERT_EQ("", readerFailure(sdkpp::nofilter_section_shim(config), "<nofilter>\n"
                                                                      "  enable yes\n"
                                                                      "  network 10.0.0.0/8\n"
                                                                      "  network fd00::/8\n"
                                                                      "</nofilter>\n"));
    EXPECT_TRUE(config.enabled);
    EXPECT_EQ(sdkpp::NofilterConfig::CHECK_CLIENT_ADDRESS, config.checks);
    EXPECT_TRUE(config.localNetworks.match(net::IpAddress("10.1.2.3")).isSet());
    EXPECT_TRUE(config.localNetworks.match(net::IpAddress("fd00::1")).isSet());
    EXPECT_FALSE(config.localNetworks.match(net::IpAddress("192.0.2.1")).isSet());

    sdkpp::NofilterConfig headers;
    // Only the Received limit and pattern are given, so CHECK_RECEIVED_HEADERS is the only check
    // set.
    ASSERT_EQ("", readerFailure(sdkpp::nofilter_section_shim(headers), "<nofilter>\n"
                                                                       "  maxreceivedheaders 2\n"
                                                                       "  receivedheaderregex /^from /\n"
                                                                       "</nofilter>\n"));
    EXPECT_EQ(sdkpp::NofilterConfig::CHECK_RECEIVED_HEADERS, headers.checks);
    EXPECT_EQ(2u, headers.maxReceivedHeaders);
    EXPECT_TRUE(headers.receivedHeaderRegex.match("from x"));
}

TEST(SectionReaders, Failures)
{
    sdkpp::Config config("test");
    sdkpp::NofilterConfig nofilter;
    // The same reader objects are reused for every case, so config keeps whatever the earlier
    // cases stored.
    const sdkpp::spamengine_section_shim spamengine(config);
    const sdkpp::nofilter_section_shim local(nofilter);
    // Each case checks the exact message, including the doubled space after "unknown command" and
    // "unknown section".
    EXPECT_EQ("Server: IP address or host name expected", readerFailure(spamengine, "<spamengine>\nserver\t:1\n</spamengine>\n"));
    EXPECT_EQ("unknown command  `threads'", readerFailure(spamengine, "<spamengine>\nthreads 2\n</spamengine>\n"));
    EXPECT_EQ("unknown section  `nofilter' inside <spamengine> opened at line 1",
              readerFailure(spamengine, "<spamengine>\n<nofilter>\n</spamengine>\n"));
    EXPECT_EQ("EnableGtube: boolean expected", readerFailure(spamengine, "<spamengine>\nenablegtube 2\n</spamengine>\n"));
    // Port 0 gets through the parser, but the config's setter refuses it, which gives the
    // "refused: " prefix.
    EXPECT_EQ("refused: Antivir port must not be 0.",
              readerFailure(spamengine, "<spamengine>\n<antivir>\nport 0\n</antivir>\n</spamengine>\n"));
    // Commands of the spamengine level are unknown inside <antivir>.
    EXPECT_EQ("unknown command  `server'",
              readerFailure(spamengine, "<spamengine>\n<antivir>\nserver x\n</antivir>\n</spamengine>\n"));
    // 4294967296 is 2^32, one more than the largest 32-bit value.
    EXPECT_EQ("MaxReceivedHeaders: Number overflow",
              readerFailure(local, "<nofilter>\nmaxreceivedheaders 4294967296\n</nofilter>\n"));
    // A section without its closing tag fails at the end of input.
    EXPECT_EQ("<nofilter> opened at line 1 is not closed", readerFailure(local, "<nofilter>\nenable yes\n"));
}

TEST(SectionReaders, IdentityMailingIdKeyAndEmptyExtensionEntries)
{
    sdkpp::Config config("test");
    const sdkpp::spamengine_section_shim spamengine(config);
    // The key takes eight hexadecimal digits in either case and is stored as a 32-bit number. The
    // extensions text ", exe" splits at the comma into an empty entry and exe.
    ASSERT_EQ("", readerFailure(spamengine, "<spamengine>\n"
                                            "clientidentity \"installation-7\"\n"
                                            "mailingidkey 0A1b2C3d\n"
                                            "<antivir>\nextensions \", exe\"\n</antivir>\n"
                                            "</spamengine>\n"));
    EXPECT_EQ("installation-7", config.svdbClientIdentity());
    EXPECT_EQ(0x0a1b2c3du, config.mailingIdKey());
    // The leading empty entry neither hides "exe" nor means every file.
    EXPECT_EQ((sdkpp::Config::Extensions{"exe"}), config.antivirExtensions());
    EXPECT_FALSE(config.antivirScanAlways());

    // Seven digits, nine digits and a non-hexadecimal digit are each refused, and the key read
    // before stays 0x0a1b2c3d.
    for (const char* bad : {"0a1b2c3", "0a1b2c3d4", "0a1b2c3g"})
        EXPECT_EQ("MailingIdKey: 8 hexadecimal digits expected",
                  readerFailure(spamengine, std::string("<spamengine>\nmailingidkey ") + bad + "\n</spamengine>\n"))
            << bad;
    EXPECT_EQ(0x0a1b2c3du, config.mailingIdKey());
}
