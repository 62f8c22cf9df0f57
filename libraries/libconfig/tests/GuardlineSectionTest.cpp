/*
 * Tests the <guardline> section reader for a client pool configuration. Bodies go through parse as
 * a bare section with no position, while GuardlineFile runs the same section under the file
 * grammar to get file and line in messages and to read several sections or long lines from disk.
 * Servers and broadcast addresses are grouped by the priority given with prio, 0 when absent, and
 * time-outs accept units.
 */
#include "libconfig/BadDirective.h"
#include "libconfig/ConfigFileShim.h"
#include "libconfig/GuardlineSection.h"
#include "libbase/tests/TempDir.h"
#include "libconfig/tests/ShimTable.h"
#include "libdebug/Exception.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace tamrix;
namespace cfg = tamrix::config::input_shims;

namespace {

using Config = guardline::GuardlineClientPoolConfig;

// "" on success, else the failure's message.
std::string parse(Config& config, const std::string& body)
{
    // Errors carry the keyword's display name but no file position.
    return shim_table::failure("<guardline>\n" + body + "</guardline>\n", cfg::guardline_section(config, "Guardline"));
}

// A file of guardline sections, read through the file framework.
class GuardlineFile : public cfg::config_file_shim {
public:
    // At end of input returns without reading; otherwise reads one section, and other top-level
    // text falls to cfg::processing_error, which gives the "bad directive" failures checked below.
    void parseFragment(io::InputStream& stream) const override
    {
        if (stream.peek() == -1)
            return;
        const cfg::guardline_section section(config, "guardline");
        stream >> io::input_shims::alternate(section, cfg::processing_error);
    }

    // "" on success, else the failure's message.
    std::string parseText(const std::string& text) const
    {
        // Runs the file grammar over the text as if it came from guardline.conf; "" on success,
        // else the positioned message.
        return shim_table::failure(text,
                                   [this](io::InputStream& stream) { parseFile(stream, io::Path("guardline.conf")); });
    }

    // Mutable because parseFragment is const yet each section read fills this record; every
    // section of one file lands in it.
    mutable Config config;
};

std::vector<net::HostPort> list(const std::list<net::HostPort>& servers)
{
    // Copies one priority's std::list into a vector so it compares against a braced vector.
    return std::vector<net::HostPort>(servers.begin(), servers.end());
}

} // namespace

TEST(GuardlineSection, FillsTheRecord)
{
    Config config;
    ASSERT_EQ("", parse(config, "server gl1.example.com\n"
                                "Server gl2.example.com PRIO 1\n"
                                "server gl1.example.com\n"
                                "server 192.0.2.7:4000 prio 1\n"
                                "timeout 500\n"
                                "broadcastaddress 192.0.2.255\n"
                                "BroadcastAddress 192.0.2.255\n"
                                "broadcastaddress 192.0.2.255:2000\n"
                                "broadcastaddress [2001:db8::ff] prio 2\n"
                                "broadcasttimeout 2m\n"));
    ASSERT_EQ(2u, config.servers.size());
    EXPECT_EQ((std::vector<net::HostPort>{net::HostPort("gl1.example.com", 22222),
                                          net::HostPort("gl1.example.com", 22222)}),
              list(config.servers[0]));
    EXPECT_EQ((std::vector<net::HostPort>{net::HostPort("gl2.example.com", 22222),
                                          net::HostPort("192.0.2.7", 4000)}),
              list(config.servers[1]));
    // timeout without a unit counts milliseconds: 500 gives 0.5 s.
    EXPECT_EQ(0.5, config.dataTimeout.seconds());

    // Entries exist for priorities 0 and 2, none for 1.
    ASSERT_EQ(2u, config.broadcast.broadcastAddresses.size());
    EXPECT_EQ((std::set<net::SocketAddress>{net::SocketAddress(net::IpAddress("192.0.2.255"), 22222),
                                            net::SocketAddress(net::IpAddress("192.0.2.255"), 2000)}),
              config.broadcast.broadcastAddresses[0]);
    EXPECT_EQ((std::set<net::SocketAddress>{net::SocketAddress(net::IpAddress("2001:db8::ff"), 22222)}),
              config.broadcast.broadcastAddresses[2]);
    // 2m is 120 seconds.
    EXPECT_EQ(120.0, config.broadcast.broadcastTimeout.seconds());

    // No keyword reaches the other fields.
    const Config defaults;
    EXPECT_EQ(defaults.connectTimeout.seconds(), config.connectTimeout.seconds());
    EXPECT_EQ(defaults.failTimeout.seconds(), config.failTimeout.seconds());
    EXPECT_EQ(defaults.resendRetries, config.resendRetries);
    EXPECT_EQ(defaults.protocolVersion, config.protocolVersion);
    EXPECT_EQ(defaults.broadcast.dgramRecvTimeout.seconds(), config.broadcast.dgramRecvTimeout.seconds());
    EXPECT_EQ(defaults.broadcast.broadcastInterval.seconds(), config.broadcast.broadcastInterval.seconds());

    // An empty section changes nothing.
    Config empty;
    ASSERT_EQ("", parse(empty, ""));
    EXPECT_TRUE(empty.servers.empty());
    EXPECT_TRUE(empty.broadcast.broadcastAddresses.empty());
    // With no time-out line the data time-out keeps its default.
    EXPECT_EQ(Config::DEFAULT_DATA_TIMEOUT, empty.dataTimeout.seconds());
}

TEST(GuardlineSection, TimeoutUnits)
{
    // The data time-out counts milliseconds without a unit, the broadcast
    // time-out seconds; the last line wins.
    struct Case {
        const char* body;
        double data;
        double broadcast;
    };
    // Cases with only a broadcast line show the other field's default, 5 s for data, and those
    // with only a data line show 120 s for broadcast. timeout and datatimeout set the same value.
    const Case cases[] = {
        {"timeout 500\n", 0.5, 120.0},
        {"datatimeout 500\n", 0.5, 120.0},
        {"datatimeout 2s\n", 2.0, 120.0},
        {"timeout 1m\ndatatimeout 250ms\n", 0.25, 120.0},
        {"timeout 0\n", 0.0, 120.0},
        {"broadcasttimeout 90\n", 5.0, 90.0},
        {"broadcasttimeout 500ms\n", 5.0, 0.5},
        {"broadcasttimeout 1h\nbroadcasttimeout 1d\n", 5.0, 86400.0},
    };
    for (const Case& c : cases) {
        Config config;
        ASSERT_EQ("", parse(config, c.body)) << c.body;
        EXPECT_EQ(c.data, config.dataTimeout.seconds()) << c.body;
        EXPECT_EQ(c.broadcast, config.broadcast.broadcastTimeout.seconds()) << c.body;
    }
}

TEST(GuardlineSection, ErrorTexts)
{
    struct Case {
        const char* body;
        const char* message;
    };
    // datatimeout 5sec reads 5s and leaves ec on the line; 4294967296 (2^32) overflows the number
    // read. A prio with no number is backed out of and then found left on the line. A nested tag
    // is reported lowercased, as servers for <Servers>.
    const Case cases[] = {
        {"timeout 5x\n", "DataTimeout: timeout (ms) expected"},
        {"datatimeout 5sec\n", "DataTimeout: newline expected"},
        {"datatimeout\n", "DataTimeout: whitespace expected"},
        {"datatimeout 4294967296\n", "DataTimeout: Number overflow"},
        {"broadcasttimeout 5x\n", "BroadcastTimeout: timeout expected"},
        {"server\n", "Server: whitespace expected"},
        {"server -x\n", "Server: IP address or host name expected"},
        {"server a.example.com prio 4294967296\n", "Server: Number overflow"},
        {"server a.example.com prio\n", "Server: newline expected"},
        {"broadcastaddress 192.0.2.255 192.0.2.254\n", "BroadcastAddress: newline expected"},
        {"x 1\n", "unknown command  `x'"},
        {"maxpoolsize 4\n", "unknown command  `maxpoolsize'"},
        {"<setup>\n</setup>\n", "unknown section  `setup' inside <guardline> opened at line 1"},
        {"<Servers>\n</Servers>\n", "unknown section  `servers' inside <guardline> opened at line 1"},
    };
    for (const Case& c : cases) {
        Config config;
        EXPECT_EQ(c.message, parse(config, c.body)) << c.body;
    }
}

// Host names and an out-of-range dotted quad are not parse errors: the address type throws
// debug::InvalidArgumentException out of the parse, and no address is stored.
TEST(GuardlineSection, BroadcastAddressByNameIsRefusedByTheAddressType)
{
    for (const char* host : {"bcast.example.com", "localhost", "999.1.1.1"}) {
        GuardlineFile file;
        try {
            file.parseText(std::string("<guardline>\nbroadcastaddress ") + host + "\n</guardline>\n");
            ADD_FAILURE() << host << ": no exception";
        } catch (const io::ParseFailed& e) {
            // A ParseFailed would mean the grammar refused the host itself.
            ADD_FAILURE() << host << ": parse failure " << e.message();
        } catch (const debug::InvalidArgumentException& e) {
            EXPECT_EQ("Invalid IP address", e.message()) << host;
        }
        EXPECT_TRUE(file.config.broadcast.broadcastAddresses.empty()) << host;
    }
}

TEST(GuardlineSection, PositionedErrorsThroughTheFile)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Each failure names guardline.conf and a line: the bad value's line, the line of an unknown
    // nested tag, the line after the last for an unclosed section, and the line of an unknown
    // top-level tag.
    const Case cases[] = {
        {"# admission\n<guardline>\nserver a.example.com\ntimeout 5x\n</guardline>\n",
         "DataTimeout: timeout (ms) expected, in 'guardline.conf' line 4"},
        {"<Guardline>\n\nenable yes\n</Guardline>\n", "unknown command  `enable', in 'guardline.conf' line 3"},
        {"<guardline>\n<setup>\n</setup>\n</guardline>\n",
         "unknown section  `setup' inside <guardline> opened at line 1, in 'guardline.conf' line 2"},
        {"<guardline>\nserver a.example.com\n",
         "<guardline> opened at line 1 is not closed, in 'guardline.conf' line 3"},
        {"<guardline>\n</guardline>\n<velocitor>\n", "bad directive `<velocitor>', in 'guardline.conf' line 3"},
    };
    for (const Case& c : cases) {
        GuardlineFile file;
        EXPECT_EQ(c.message, file.parseText(c.text)) << c.text;
    }

    // Two sections fill one record, each line in turn.
    GuardlineFile file;
    // Both sections add to priority 3 in order, the second with an upper-case tag, CRLF ends,
    // trailing blanks, a comment, and no line feed after its closing tag.
    ASSERT_EQ("", file.parseText("<guardline>\nserver a.example.com prio 3\n</guardline>\n"
                                 "<GUARDLINE>\r\n  server b.example.com:1 prio 3  # second\r\n</guardline>"));
    EXPECT_EQ((std::vector<net::HostPort>{net::HostPort("a.example.com", 22222), net::HostPort("b.example.com", 1)}),
              list(file.config.servers[3]));
}

TEST(GuardlineSection, LongRunsOfBlanksInAFile)
{
    // The optional priority after a server looks ahead over the blanks that
    // end the line and goes back: a run longer than a file stream's buffer
    // must still read.
    base::test::TempDir dir("libconfig");
    // 20000 blanks follow each server line, one with no prio and one after prio 1 and a tab.
    const std::string blanks(20000, ' ');
    const std::string path = dir.write("guardline.conf", "<guardline>\nserver gl.example.com" + blanks +
                                                             "\nserver gl2.example.com:7 prio 1\t" + blanks +
                                                             "\n</guardline>\n");
    GuardlineFile file;
    // parseFile reads the file from disk rather than from text in memory.
    file.parseFile(io::Path(path));
    ASSERT_EQ(2u, file.config.servers.size());
    // Both lines were read: the first server's host and the second's explicit port 7.
    EXPECT_EQ("gl.example.com", file.config.servers[0].front().host());
    EXPECT_EQ(7, file.config.servers[1].front().port());
}
