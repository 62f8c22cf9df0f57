// The daemon's option set as main uses it: parse an argument vector,
// evaluate it into an empty configuration, read what it printed.
#include "config/Options.h"

#include "StandardStreams.h"
#include "config/Config.h"
#include "libbase/StringTools.h"
#include "libbase/tests/TempDir.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libnet/IpAddress.h"
#include "libutil/IllegalCommandline.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace tamrix;
using tamrix::sorvane::config::Config;
using tamrix::sorvane::config::Options;
using tamrix::sorvane::config::test::printed;
using tamrix::sorvane::config::test::withInput;

namespace {

// Also used for the further runs of one test.
class OptionsTest : public ::testing::Test {
public:
    // Parses the arguments after the program name.
    void parse(std::vector<const char*> args)
    {
        // parse() takes argc and argv as main gets them, so the program name has to come first.
        args.insert(args.begin(), "sorvane");
        options.parse(static_cast<int>(args.size()), args.data());
    }

    // Evaluates into config; what it printed.
    std::string evaluate(const Config* previous = nullptr)
    {
        // printed() captures what the options write. result holds evaluate()'s return value, which
        // was false in every test here that printed help, a version or a check. A non-null
        // previous is a running configuration; ReconfigurationFindsTheFileInsideTheChangedRoot
        // shows that its chroot directory changes where the file is looked up.
        return printed([&] { result = options.evaluate(config, previous); });
    }

    // The message of the failure of parsing the arguments.
    static std::string refusal(const std::vector<const char*>& args)
    {
        // A fresh fixture for each refusal, so earlier parses cannot leave options behind.
        OptionsTest test;
        try {
            test.parse(args);
        } catch (const util::IllegalCommandline& e) {
            return e.message();
        }
        return "";
    }

    // A file the configuration may name, with a working directory.
    std::string file(const std::string& text = "<general>\n  workingdirectory \"/var/lib/file\"\n</general>\n")
    {
        // The default text sets the working directory to /var/lib/file, which FileAloneAndDefaults
        // reads back.
        return dir.write("sorvane.conf", text);
    }

    // gtest's TestBody has to be overridden so that this fixture can also be built as a plain
    // helper object inside a test.
    void TestBody() override {}

    // Each fixture object, helpers included, gets its own temporary directory.
    base::test::TempDir dir{"sorvane-options"};
    Options options;
    Config config;
    bool result = true;
};


} // namespace

TEST_F(OptionsTest, HelpReadsNothingAndListsTheSectionsInOrder)
{
    // --help wins over a configuration path that does not exist. No file is opened and nothing is
    // thrown.
    parse({"--help", "--config", "/nonexistent/sorvane.conf"});
    const std::string text = evaluate();
    EXPECT_FALSE(result);
    ASSERT_EQ(0u, text.find("usage: sorvane [options]\n")) << text;
    // at moves forward to each title found, so the titles must appear in this order. A missing
    // title leaves at where it was, so the titles after it are still checked.
    std::size_t at = 0;
    for (const char* title :
         {"Informational options (program exits after output)", "Checking options (program exits after output)",
          "General options", "Unix daemon options", "Logging options", "SMTP server options", "SMTP relay options",
          "Scan engine options", "Antivir options", "SNMP options", "Freezing options",
          "NOTE: Options marked with (*) are mandatory.\n      Options marked with (+) may be used multiple times."}) {
        const std::size_t found = text.find(title, at);
        EXPECT_NE(std::string::npos, found) << title;
        at = found == std::string::npos ? at : found;
    }
    // Help texts are wrapped at the width.
    std::string flat;
    // Collapses every run of whitespace into one space, so help lines wrapped at the width compare
    // as one line. Traced: "number of\n      worker" becomes "number of worker".
    for (char c : text)
        if (!(std::isspace(static_cast<unsigned char>(c)) && !flat.empty() && flat.back() == ' '))
            flat += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    for (const char* help : {"listen address for incoming connections (0.0.0.0:25)",
                             "relay smtp server (+) (127.0.0.1:10025)",
                             "listen address for incoming connections (127.0.0.1:161)", "number of worker threads",
                             "working directory (*)", "Svdb server (+)", "enable/disable signature based virus"})
        EXPECT_NE(std::string::npos, flat.find(help)) << help;
    // --id-prefix is accepted (see ValuesRefusedWhileParsing) but does not appear in the help.
    EXPECT_EQ(std::string::npos, text.find("id-prefix"));
    // Help returns before anything is evaluated into the configuration.
    EXPECT_TRUE(config.smtpout.pools.empty()) << "nothing was evaluated";
}

TEST_F(OptionsTest, HelpThenVersionFromOneArgument)
{
    // Both bundled short options act, and usage is printed before the version line.
    parse({"-hV"});
    const std::string text = evaluate();
    EXPECT_FALSE(result);
    const std::size_t version = text.find("Sorvane Version 4.0.0 (SDK Version 4.0.0)\n");
    ASSERT_NE(std::string::npos, version) << text;
    EXPECT_LT(text.find("usage: "), version);
    EXPECT_NE(std::string::npos, text.find("\n\nBuilt with ", version));
    EXPECT_EQ('\n', text.back());

    OptionsTest vcs;
    vcs.parse({"--vcsid"});
    const std::string ids = vcs.evaluate();
    // The scan library's components first, then the daemon's own line,
    // each "<name>: " and a 40-digit id.
    std::vector<std::string> lines;
    // Splitting on "\n" after the final newline leaves an empty last element. That is why there
    // are five elements for four lines.
    base::splitString(ids, lines, "\n", base::BitFlags<base::SplitStringOptions>());
    ASSERT_EQ(5u, lines.size()) << ids;
    EXPECT_EQ("", lines.back());
    const char* const names[] = {"3rd-party: ", "libraries: ", "sorvane-sdk: ", "sorvane-smtp: "};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(0u, lines[i].find(names[i])) << ids;
        // Traced: "libraries: " is 11 characters, so the line must be 51 long.
        EXPECT_EQ(std::string(names[i]).size() + 40, lines[i].size()) << ids;
    }
}

TEST_F(OptionsTest, CommandLineOverridesTheFile)
{
    // This pool and listen address stand for values from a file. The relay and listen options
    // below replace them rather than add to them.
    config.smtpout.pools["from-file"];
    config.smtpin.listenAddresses.insert(net::SocketAddress(net::IpAddress::LOCALHOST, 2525));
    // -w overrides the file's /var/lib/file. --snmp is followed by --no-snmp, and
    // --max-connections is given INT_MAX.
    parse({"-c", file().c_str(), "-w", "/opt/work", "-e", "127.0.0.1:55555", "-o", "relay1.example:2525@1", "-o",
           "relay2.example:0@1", "-o", "relay3.example", "--listen", "10.0.0.1", "--local-domain", "*.example.org",
           "--local-domain", "example.net", "--threads", "4", "--id-prefix", "X", "--snmp", "--no-snmp",
           "--max-connections", "2147483647", "--freezing", "--fridge-dir", "/var/spool/fridge"});
    EXPECT_EQ("", evaluate());
    EXPECT_TRUE(result);

    // The single -w value reaches all four of these directories.
    for (const io::Path& path : {config.general.workingDirectory, config.daemon.workingDirectory,
                                 config.sdk.workDirectory(), config.smtpin.spooler.spoolDirectory})
        EXPECT_EQ(io::Path("/opt/work"), path);

    ASSERT_EQ(1u, config.smtpout.pools.size());
    const auto& servers = config.smtpout.pools.at("DEFAULT").factory.servers;
    // "relay3.example" has no "@n", so it goes under key 0. Both "@1" servers go under key 1 in
    // the order given, and key 1 ends up with two servers.
    ASSERT_EQ(2u, servers.size());
    ASSERT_EQ(1u, servers.at(0).size());
    EXPECT_EQ("relay3.example", servers.at(0).front().host());
    EXPECT_EQ(10025, servers.at(0).front().port());
    ASSERT_EQ(2u, servers.at(1).size());
    EXPECT_EQ("relay1.example", servers.at(1).front().host());
    EXPECT_EQ(2525, servers.at(1).front().port());
    EXPECT_EQ("relay2.example", servers.at(1).back().host());
    // A port of 0, like a missing port, becomes 10025.
    EXPECT_EQ(10025, servers.at(1).back().port());

    ASSERT_EQ(1u, config.smtpin.listenAddresses.size());
    // An address given without a port gets port 25.
    EXPECT_EQ(net::SocketAddress(net::IpAddress("10.0.0.1"), 25), *config.smtpin.listenAddresses.begin());
    // Both "*.example.org" and the plain "example.net" match the domain itself and its subdomains,
    // but not example.com.
    for (const char* domain : {"example.org", "mail.example.org", "example.net", "a.b.example.net"})
        EXPECT_TRUE(config.policy.localDomains.isLocalDomain(net::DomainName(domain))) << domain;
    EXPECT_FALSE(config.policy.localDomains.isLocalDomain(net::DomainName("example.com")));
    EXPECT_EQ(4u, config.arbiter.arbiterThreads);
    EXPECT_EQ("X", config.sdk.idPrefix());
    // Of --snmp and --no-snmp, the later one wins.
    EXPECT_FALSE(config.isSet.snmp);
    // 2147483647 is accepted, while 2147483648 is refused in ValuesRefusedWhileParsing.
    EXPECT_EQ(2147483647u, config.smtpin.server.maxConnections);
    EXPECT_TRUE(config.isSet.freezing);
    EXPECT_TRUE(config.arbiter.freezingEnabled);
    EXPECT_EQ(io::Path("/var/spool/fridge"), config.fridge.directory);
}

// With no relay options, the pool standing for the file's pool stays, and one more pool is added
// beside it. Values not given keep their defaults, such as 32 threads and 0 maximum connections.
TEST_F(OptionsTest, FileAloneAndDefaults)
{
    config.smtpout.pools["from-file"];
    parse({"--config", file().c_str(), "--svdb", "127.0.0.1:55555", "--snmp", "--snmp-community", "public"});
    evaluate();
    EXPECT_EQ(io::Path("/var/lib/file"), config.sdk.workDirectory());
    EXPECT_EQ(2u, config.smtpout.pools.size());
    EXPECT_EQ(32u, config.arbiter.arbiterThreads);
    EXPECT_TRUE(config.isSet.snmp);
    EXPECT_EQ(net::SocketAddress(net::IpAddress::LOCALHOST, 161), config.snmp.listenAddress);
    EXPECT_EQ("public", config.snmp.community);
    EXPECT_EQ(0u, config.smtpin.server.maxConnections);

    // --snmp-address without a port, or with port 0, gets 161. SNMP itself does not have to be
    // switched on for this.
    for (const char* address : {"10.1.1.1", "10.1.1.1:0"}) {
        OptionsTest snmp;
        snmp.parse({"-w", "/w", "-e", "h:1", "--snmp-address", address});
        snmp.evaluate();
        EXPECT_EQ(net::SocketAddress(net::IpAddress("10.1.1.1"), 161), snmp.config.snmp.listenAddress) << address;
    }
}

TEST_F(OptionsTest, ValuesRefusedWhileParsing)
{
    // Negative counts and values above INT_MAX are refused while parsing. The error names the
    // option as it was typed, so the short form -t appears in the message.
    EXPECT_EQ("Invalid argument for option --threads", refusal({"--threads", "-1"}));
    EXPECT_EQ("Invalid argument for option -t", refusal({"-t", "-2147483648"}));
    EXPECT_EQ("Invalid argument for option --max-connections", refusal({"--max-connections", "-5"}));
    EXPECT_EQ("Invalid argument for option --max-connections", refusal({"--max-connections", "2147483648"}));
    // A word that is not an option is refused as an unknown command.
    EXPECT_EQ("Unknown command now", refusal({"-w", "/w", "now"}));
    // --listen and --snmp-address need an IP literal, so host names already fail while parsing.
    EXPECT_NE("", refusal({"--listen", "mx.example.org"}));
    EXPECT_NE("", refusal({"--snmp-address", "localhost"}));
    EXPECT_EQ("", refusal({"--id-prefix", "p"}));
}

TEST_F(OptionsTest, LocalDomainThatIsNoDomain)
{
    parse({"-w", "/w", "-e", "h:1", "--local-domain", "exa mple.org"});
    // The domain passes parsing and is refused only by evaluate(), which throws io::ParseFailed.
    EXPECT_THROW(evaluate(), io::ParseFailed);
}

TEST_F(OptionsTest, TestConfig)
{
    // A valid configuration prints the confirmation and returns false, so the program exits.
    parse({"--test-config", "-w", "/w", "-e", "127.0.0.1:55555"});
    EXPECT_EQ("The configuration is valid.\n", evaluate());
    EXPECT_FALSE(result);

    OptionsTest invalid;
    invalid.parse({"--test-config", "-w", "/w"});
    try {
        // An invalid configuration throws the validation message out of evaluate() instead of
        // printing it.
        invalid.evaluate();
        FAIL() << "validated";
    } catch (const debug::Exception& e) {
        EXPECT_EQ("Invalid configuration: missing Svdb server", e.message());
    }

    // Only the first check given runs.
    OptionsTest both;
    // With --test-config together with --test-tls, or together with --test-guardline, only the
    // other check's message is printed, whichever comes first.
    both.parse({"--test-config", "--test-tls", "-w", "/w", "-e", "127.0.0.1:55555"});
    EXPECT_EQ("No certificate file.\n", both.evaluate());
    EXPECT_FALSE(both.result);

    OptionsTest guardline;
    guardline.parse({"--test-guardline", "--test-config", "-w", "/w", "-e", "127.0.0.1:55555"});
    EXPECT_EQ("Guardline is disabled.\n", guardline.evaluate());
}

TEST_F(OptionsTest, ConfigurationFromStandardInput)
{
    parse({"-c", "-", "-e", "127.0.0.1:55555"});
    withInput("<general>\nworkingdirectory \"/from/stdin\"\n</general>\n<genral>\n", [&] {
        try {
            evaluate();
            FAIL() << "read";
        } catch (const io::ParseFailed& e) {
            EXPECT_EQ("bad directive `<genral>', in '-' line 4", e.message());
        }
    });
    // The directive before the faulty line had already been applied when the parse threw.
    EXPECT_EQ(io::Path("/from/stdin"), config.general.workingDirectory);
}

TEST_F(OptionsTest, ReconfigurationFindsTheFileInsideTheChangedRoot)
{
    Config previous;
    // The previous configuration runs chrooted into the temporary directory, so on reconfiguration
    // the file's path is re-rooted with makeChrootPath.
    previous.daemon.chrootDirectory = io::Path(dir.path());
    ::mkdir(dir.path("etc").c_str(), 0700);
    const std::string inside = dir.write("etc/sorvane.conf", "<general>\n</general>\n");
    parse({"-c", inside.c_str(), "-w", "/w", "-e", "h:1"});
    try {
        evaluate(&previous);
        FAIL() << "read " << inside << " outside the root";
    } catch (const debug::Exception& e) {
        // The open attempt names '/etc/sorvane.conf', which is the written path with the root
        // directory stripped.
        EXPECT_EQ(0u, e.message().find("Could not open '/etc/sorvane.conf'")) << e.message();
    }

    // At start-up the path is used as written.
    OptionsTest startup;
    startup.parse({"-c", inside.c_str(), "-w", "/w", "-e", "h:1"});
    // Without a previous configuration the written path is opened directly, and the file's empty
    // general section together with -w and -e passes.
    EXPECT_EQ("", startup.evaluate());
}
