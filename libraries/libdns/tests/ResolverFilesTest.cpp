/*
 * Tests the parsers of the resolver's configuration files. Each table case feeds text through
 * parseText with resolv_conf_shim, nsswitch_conf_shim or host_conf_shim and compares the result
 * with the expected one. For resolv.conf text, summary() flattens the whole record into one line,
 * so a case states every field at once. For the other two files only the lookup order is compared,
 * written as the letters f and b for the hosts file and DNS, as the cases show. Malformed lines
 * are mostly skipped and leave earlier values, while a few faults end the parse with an exception;
 * the last test calls the line-end shims directly.
 */
#include "libdns/posix/HostConfShims.h"
#include "libdns/posix/NsswitchConfShims.h"
#include "libdns/posix/ResolvConf.h"
#include "libdns/posix/ResolvConfShims.h"

#include "libbase/StringTools.h"
#include "libdebug/tests/MessageOf.h"
#include "libdns/Shims.h"
#include "libio/IoException.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tamrix {
namespace dns {
namespace {

using debug::test::messageOf;

// Every field of a record in one line, for table comparisons.
std::string summary(const ResolvConf& conf)
{
    std::ostringstream out;
    out << "ns=";
    // Each list prints with a comma before every element but the first, so an empty list prints
    // nothing, as in "ns= search=".
    for (std::size_t i = 0; i < conf.nameservers.size(); ++i)
        out << (i ? "," : "") << conf.nameservers[i].toString();
    out << " search=" << base::join(conf.search.begin(), conf.search.end(), ",");
    out << " lookup=" << conf.lookup << " sort=";
    for (std::size_t i = 0; i < conf.sortlist.size(); ++i)
        out << (i ? "," : "") << conf.sortlist[i].toString();
    const ResolvConf::Options& o = conf.options;
    out << " ndots=" << o.ndots << " timeout=" << o.timeout << " attempts=" << o.attempts;
    // Flags are appended only when set, so the defaults line has none of them.
    if (o.debug)
        out << " debug";
    if (o.rotate)
        out << " rotate";
    if (o.noCheckNames)
        out << " no-check-names";
    if (o.inet6)
        out << " inet6";
    return out.str();
}

// The summary of a ResolvConf as constructed, as the empty-text case proves: ndots 1, timeout 5,
// attempts 2 and the order file then DNS.
const std::string DEFAULTS = "ns= search= lookup=fb sort= ndots=1 timeout=5 attempts=2";

struct FileCase {
    std::string text;
    std::string expected;
};

// Prints only the input text, so a failing parameter is named by the file it parsed.
std::ostream& operator<<(std::ostream& out, const FileCase& c) { return out << '"' << c.text << '"'; }

class ResolvConfFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(ResolvConfFileTest, Reads)
{
    ResolvConf conf;
    // Soft errors are not thrown here; the expected text shows which lines took effect.
    parseText(GetParam().text, resolv_conf_shim(conf));
    EXPECT_EQ(GetParam().expected, summary(conf));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ResolvConfFileTest,
    testing::Values(
        FileCase{"", DEFAULTS},
        FileCase{"# comment\n\n \t\n; other comment\nunknown line\n", DEFAULTS},
        FileCase{"nameserver\t::1 # local\n", "ns=::1 search= lookup=fb sort= ndots=1 timeout=5 attempts=2"},
        FileCase{"NameServer 10.0.0.1", "ns=10.0.0.1 search= lookup=fb sort= ndots=1 timeout=5 attempts=2"},
        FileCase{"nameserver 10.0.0.1\nnameserver 10.0.0.1\n",
                 "ns=10.0.0.1,10.0.0.1 search= lookup=fb sort= ndots=1 timeout=5 attempts=2"},
        FileCase{"nameserver 10.0.0.256\nnameserver fe80::1%eth0\n nameserver 10.0.0.2\nnameserver 10.0.0.3 x\n",
                 DEFAULTS},
        FileCase{"nameserver 10.0.0.1\r\nsearch a.test\r\n\r\noptions rotate\r\n",
                 "ns=10.0.0.1 search=a.test lookup=fb sort= ndots=1 timeout=5 attempts=2 rotate"},
        FileCase{"domain a.test\nsearch b.test c.test d.test\n",
                 "ns= search=b.test,c.test,d.test lookup=fb sort= ndots=1 timeout=5 attempts=2"},
        FileCase{"search b.test c.test  \ndomain a.test\n",
                 "ns= search=a.test lookup=fb sort= ndots=1 timeout=5 attempts=2"},
        FileCase{"search a.test\nsearch b.test, c.test\ndomain d.test.\nsearch e.test f.test.\n",
                 "ns= search=a.test lookup=fb sort= ndots=1 timeout=5 attempts=2"},
        FileCase{"search a.test\nsearch \n", DEFAULTS},
        FileCase{"options ndots:3 timeout:7 ATTEMPTS:4 rotate\n",
                 "ns= search= lookup=fb sort= ndots=3 timeout=7 attempts=4 rotate"},
        FileCase{"options timeout:1.5\noptions ndots:+2\noptions ndots:x ndots attempts:-1 timeout:4294967296\n",
                 DEFAULTS},
        FileCase{"options debug no-check-names inet6 ndots:2\n",
                 "ns= search= lookup=fb sort= ndots=2 timeout=5 attempts=2 debug no-check-names inet6"},
        FileCase{"lookup bind\nlookup yp\n", "ns= search= lookup=b sort= ndots=1 timeout=5 attempts=2"},
        FileCase{"lookup file bind\n", "ns= search= lookup=fb sort= ndots=1 timeout=5 attempts=2"},
        FileCase{"lookup bind bind yp\n", "ns= search= lookup=b sort= ndots=1 timeout=5 attempts=2"},
        FileCase{"sortlist 130.155.160.0/255.255.240.0 10.1.2.3 172.16.0.0 192.168.7.1\n",
                 "ns= search= lookup=fb sort=130.155.160.0/20,10.0.0.0/8,172.16.0.0/16,192.168.7.0/24 ndots=1 "
                 "timeout=5 attempts=2"},
        FileCase{"sortlist 10.1.0.0/255.255.0.0\nsortlist 10.0.0.0/8\nsortlist 10.0.0.0/255.0.255.0\n"
                 "sortlist fe80::1\n",
                 "ns= search= lookup=fb sort=10.1.0.0/16 ndots=1 timeout=5 attempts=2"}));

TEST(ResolvConfFileTest, HardFaultsFailTheWholeFile)
{
    ResolvConf conf;
    // A CR inside a line is not skipped like other faults: it aborts the whole parse with "EOF
    // expected", though the lines before it were good.
    EXPECT_EQ("EOF expected",
              messageOf([&] { parseText("nameserver 10.0.0.1\nsearch a.test\rb.test\n", resolv_conf_shim(conf)); }));
    // 200 + 1 + 60 = 261 characters; such a search name throws io::SizeExceeded instead of being
    // dropped like a malformed entry.
    const std::string longName = std::string(200, 'a') + "." + std::string(60, 'b');
    EXPECT_THROW(parseText("search x.test " + longName + "\n", resolv_conf_shim(conf)), io::SizeExceeded);
}

class NsswitchFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(NsswitchFileTest, GivesTheOrder)
{
    ResolvConf conf;
    // The marker "-" stays when no line was taken, as the rejected cases expect.
    conf.lookup = "-";
    parseText(GetParam().text, nsswitch_conf_shim(conf));
    EXPECT_EQ(GetParam().expected, conf.lookup);
}

// Service names match regardless of case, and bracketed actions and repeated services are dropped.
// Any unknown service, such as mdns4_minimal, my_dns or nis, leaves the order unchanged. The key
// must be lower-case "hosts:" at the very start of the line followed by a blank. A later hosts
// line replaces an earlier one.
INSTANTIATE_TEST_SUITE_P(Lines, NsswitchFileTest,
                         testing::Values(FileCase{"passwd: files\nhosts: files dns\n", "fb"},
                                         FileCase{"hosts:  DNS [NOTFOUND=return] files files\n", "bf"},
                                         FileCase{"hosts: files mdns4_minimal dns\n", "-"},
                                         FileCase{"hosts: files my_dns\n", "-"},
                                         FileCase{"HOSTS: dns\nhosts:dns\n hosts: dns\n", "-"},
                                         FileCase{"hosts: nis\n", "-"},
                                         FileCase{"hosts: files dns\nhosts: dns # later\n", "b"}));

class HostConfFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(HostConfFileTest, GivesTheOrder)
{
    ResolvConf conf;
    // Same marker as above: it survives only when no line set the order.
    conf.lookup = "-";
    parseText(GetParam().text, host_conf_shim(conf));
    EXPECT_EQ(GetParam().expected, conf.lookup);
}

// Sources are hosts and bind separated by a comma with optional blanks around it. Other keywords
// are skipped, ORDER matches regardless of case, and a list without a comma or naming nis leaves
// the order unchanged.
INSTANTIATE_TEST_SUITE_P(Lines, HostConfFileTest,
                         testing::Values(FileCase{"order hosts,bind\n", "fb"}, FileCase{"order hosts , bind\n", "fb"},
                                         FileCase{"multi on\nORDER bind,\thosts\n", "bf"},
                                         FileCase{"order hosts bind\n", "-"}, FileCase{"order nis\n", "-"}));

TEST(ShimsTest, LineEnds)
{
    // eol: blanks, comment, CR LF, and the empty lines after it.
    EXPECT_EQ(9u, parseText(" # x\r\n\n\n\nnext", eol));
    // A run of CRs ending in LF is taken as one line end, all three characters here; a CR with no
    // LF after it is refused, as the next line shows.
    EXPECT_EQ(3u, parseText("\r\r\n", eol));
    EXPECT_EQ("End of line expected", messageOf([] { parseText("\rx", eol); }));
    EXPECT_EQ("End of line expected", messageOf([] { parseText(" x", eol); }));
    // skip_line takes a line up to the end of the text even without a final newline: 4 characters
    // for "a #b".
    EXPECT_EQ(4u, parseText("a #b", skip_line));
    // An empty text has no line to skip, and a CR inside a line is refused.
    EXPECT_EQ("Line expected", messageOf([] { parseText("", skip_line); }));
    EXPECT_EQ("Line expected", messageOf([] { parseText("ab\rc", skip_line); }));
    // hws_shim(1) needs at least one blank before anything else.
    EXPECT_EQ("Horizontal whitespace expected", messageOf([] { parseText("x", hws_shim(1)); }));
}

} // namespace
} // namespace dns
} // namespace tamrix
