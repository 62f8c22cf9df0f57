// The check-and-quit checks against peers on 127.0.0.1: SMTP relays
// (aiosmtpd), the fake classification-database server, and certificates
// and keys made by openssl; what they print on standard output, one whole
// line per item, and whether they report a failure. The guardline check
// has its own tests.
#include "config/Checks.h"

#include "StandardStreams.h"
#include "TestPki.h"
#include "TestSvdbKeys.h"
#include "config/Config.h"
#include "config/Options.h"
#include "libbase/tests/support/PythonPeer.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libsdkpp/InvalidArgumentError.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace tamrix;
using tamrix::sorvane::config::Config;
using tamrix::sorvane::config::Options;
using tamrix::sorvane::config::test::printed;
using tamrix::sorvane::config::test::TestPki;
using tamrix::sorvane::config::test::TestSvdbKeys;
using tamrix::svproto::test::FakeSvdbServer;
using tamrix::svproto::test::TestKeys;
namespace checks = tamrix::sorvane::config;

namespace {

// A host name the resolver refuses by itself (a label longer than 63
// characters), so nothing is asked of any name server.
const std::string UNRESOLVABLE = std::string(70, 'x') + ".example";

// What a classification-database server that refuses connections gets.
const std::string REFUSED = "Failed: Svdb server query failed: No server available: connect: Connection refused";

// Wraps a Python peer that runs relay_peer.py beside this source file, passing the mode as its
// first argument and the peer's log path as its second; the HELO commands the peer logs are read
// back from that log.
class Relay {
public:
    // The peer is started in the constructor, and a failed start is seen only through started()
    // and failure(), so each test must pass the relay to START before it uses port() or server().
    explicit Relay(const std::string& mode) : m_peer("sorvane-relay")
    {
        tamrix::test::PythonPeer::Options options;
        options.name = "the relay";
        options.modules = "python3-aiosmtpd";
        // The mode chosen here ("accept", "refuse-helo", "greet-554") is what decides how the
        // relay answers, and so which result the check prints for it.
        m_peer.start(tamrix::test::PythonPeer::besideSource(__FILE__, "relay_peer.py"), {mode, m_peer.logPath()},
                     options);
    }

    bool started() const { return m_peer.started(); }
    const std::string& failure() const { return m_peer.failure(); }
    std::uint16_t port() const { return m_peer.port(); }
    // Always the loopback address with the peer's port, in the form that is pushed into a pool's
    // server lists.
    net::HostPort server() const { return net::HostPort("127.0.0.1", port()); }
    // The logged HELO lines in the order they arrived, compared whole, for example "HELO
    // mx.example.org".
    std::vector<std::string> helos() const { return m_peer.lines("HELO "); }
    std::string line(std::uint32_t priority, const char* result) const
    {
        return "127.0.0.1:" + std::to_string(port()) + " prio " + std::to_string(priority) + "\t" + result + "\n";
    }

private:
    // Owns the peer; its port, failure text and log all come from it.
    tamrix::test::PythonPeer m_peer;
};

// Skips the test with the peer's own failure text when it did not start. It expands to a bare if
// statement, so it must be used as a full statement and must not be followed by an else. Both
// Relay and FakeSvdbServer are passed to it.
#define START(peer)         \
    if (!(peer).started()) \
    GTEST_SKIP() << (peer).failure()

// Evaluates the command line into a fresh configuration; what it printed,
// and whether the check it ran reported a failure.
std::string run(std::vector<std::string> args, bool* runs = nullptr, bool* failed = nullptr)
{
    // The program name goes first, as parse expects a full argv. The c_str pointers borrow from
    // args, which is held by value until this function returns, so they stay valid through parse.
    std::vector<const char*> argv{"sorvane"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    Options options;
    // Parsing must come before evaluate, which is where the check runs and prints.
    options.parse(static_cast<int>(argv.size()), argv.data());
    Config config;
    // Only output written inside this lambda is captured, which is why the flags are stored from
    // inside it.
    return printed([&] {
        // False when a check option ends the run instead of letting it go on; the tests that run a
        // check expect false here.
        const bool result = options.evaluate(config, nullptr);
        if (runs != nullptr)
            *runs = result;
        if (failed != nullptr)
            *failed = options.checkFailed();
    });
}

// The run's outcome as the process would end it.
struct Outcome {
    // Everything the run wrote to standard output, each item on one whole line.
    std::string printed;
    // The check's failure flag, set from checkFailed().
    bool failed;
};

// Runs the command line and keeps the output and the failure flag, dropping the flag that says
// whether the run goes on.
Outcome outcomeOf(std::vector<std::string> args)
{
    // Starts as not failed; run then overwrites the flag from checkFailed().
    Outcome outcome{std::string(), false};
    outcome.printed = run(std::move(args), nullptr, &outcome.failed);
    return outcome;
}

} // namespace

// Three relays in two pools. The expected text shows the DEFAULT pool's relay first, then the
// backup pool's relays in priority order, and one refusal is enough to make the result false.
TEST(CheckRelays, EveryRelayOfEveryPoolInOrder)
{
    Relay accepting("accept");
    Relay refusing("refuse-helo");
    Relay later("accept");
    START(accepting);
    START(refusing);
    START(later);

    Config config;
    config.smtpin.protocol.domain = "mx.example.org";
    // The priority 1 relay is added before the priority 0 one, so the expected order shows that
    // lines follow priority rather than the order of insertion.
    config.smtpout.pools["backup"].factory.servers[1].push_back(later.server());
    config.smtpout.pools["backup"].factory.servers[0].push_back(refusing.server());
    // With passthrough set, the refusing relay is greeted as "HELO localhost" rather than with the
    // configured domain, as asserted below.
    config.smtpout.pools["backup"].heloPassthrough = true;
    config.smtpout.pools["DEFAULT"].factory.servers[0].push_back(accepting.server());
    // Called before the check, as the check reads this finalized configuration.
    config.finalize();

    bool passed = true;
    EXPECT_EQ(accepting.line(0, "OK") + refusing.line(0, "Failed") + later.line(1, "OK"),
              printed([&] { passed = checks::checkSmtpRelay(config); }));
    EXPECT_FALSE(passed);
    EXPECT_EQ(std::vector<std::string>{"HELO mx.example.org"}, accepting.helos());
    // A pool that passes the sender's name on has none of its own.
    EXPECT_EQ(std::vector<std::string>{"HELO localhost"}, refusing.helos());
}

// The same relay check driven by --test-relays. "@3" after an -o address sets priority 3, and an
// address without it gets priority 0. So the first relay prints first even though it is named last
// on the command line.
TEST(CheckRelays, FromTheCommandLine)
{
    Relay first("accept");
    Relay second("refuse-helo");
    START(first);
    START(second);
    bool runs = true;
    bool failed = false;
    const std::string text = run({"--test-relays", "-w", "/w", "-e", "127.0.0.1:55555", "-o",
                                  "127.0.0.1:" + std::to_string(second.port()) + "@3", "-o",
                                  "127.0.0.1:" + std::to_string(first.port())},
                                 &runs, &failed);
    // The check option ends the run.
    EXPECT_FALSE(runs);
    EXPECT_EQ(first.line(0, "OK") + second.line(3, "Failed"), text);
    EXPECT_TRUE(failed) << "one relay refused";

    // With only the accepting relay, the same options print one OK line and report no failure.
    const Outcome good = outcomeOf(
        {"--test-relays", "-w", "/w", "-e", "127.0.0.1:55555", "-o", "127.0.0.1:" + std::to_string(first.port())});
    EXPECT_EQ(first.line(0, "OK"), good.printed);
    EXPECT_FALSE(good.failed);

    // A configuration with no pools at all.
    Config none;
    bool passed = false;
    EXPECT_EQ("No smtp servers defined.\n", printed([&] { passed = checks::checkSmtpRelay(none); }));
    // The check counts as passed when nothing was tested.
    EXPECT_TRUE(passed) << "nothing tested, nothing failed";
}

// A relay that cannot be used still gets its whole line, with the cause,
// and the relays after it are tried.
TEST(CheckRelays, AnUnusableRelayGetsAWholeLineAndTheNextIsTried)
{
    // A relay greeting with 554 fails with a named cause, while the next relay, at priority 3, is
    // still tried and passes.
    Relay after("accept");
    Relay greeting("greet-554");
    START(after);
    START(greeting);

    Config config;
    config.smtpout.pools["DEFAULT"].factory.servers[2].push_back(greeting.server());
    config.smtpout.pools["DEFAULT"].factory.servers[3].push_back(after.server());
    bool passed = true;
    EXPECT_EQ(greeting.line(2, "Failed: SMTP server not ready") + after.line(3, "OK"),
              printed([&] { passed = checks::checkSmtpRelay(config); }));
    EXPECT_FALSE(passed);

    Config unresolvable;
    // The name is refused before any lookup, and its wording comes from the resolver, so below
    // only the start of its line is compared.
    unresolvable.smtpout.pools["DEFAULT"].factory.servers[0].push_back(net::HostPort(UNRESOLVABLE, 25));
    unresolvable.smtpout.pools["DEFAULT"].factory.servers[1].push_back(after.server());
    passed = true;
    const std::string text = printed([&] { passed = checks::checkSmtpRelay(unresolvable); });
    EXPECT_FALSE(passed);
    // The fixed start of the failed line: host, port 25, priority 0 and "Failed: ".
    const std::string started = UNRESOLVABLE + ":25 prio 0\tFailed: ";
    ASSERT_EQ(0u, text.find(started)) << text;
    const std::size_t end = text.find('\n');
    // The newline must come after the fixed start, so some cause text stands between them.
    EXPECT_GT(end, started.size()) << "the cause is named";
    // Everything after the first line is exactly the next relay's OK line, which shows the failure
    // took exactly one line.
    EXPECT_EQ(after.line(1, "OK"), text.substr(end + 1));
}

// Each case runs --test-tls with some certificate and key options. It compares the "Certificate:"
// and "Private Key:" lines printed first, then the result line, either whole or by its start only,
// and then the failure flag.
TEST(CheckTls, CertificateAndKeyFiles)
{
    const TestPki& pki = TestPki::instance();
    if (!pki.ok())
        GTEST_SKIP() << pki.failure();
    const std::string certificate = "Certificate: " + pki.serverCertificate() + "\n";
    // The file holds 1024 bytes from mt19937 seeded with 7. The content is fixed from run to run
    // and is neither a key nor a certificate. The inner block closes the stream, so the file is
    // complete before it is used.
    const std::string randomKey = pki.path("random.key");
    {
        std::ofstream out(randomKey, std::ios::binary);
        std::mt19937 random(7);
        for (int i = 0; i < 1024; ++i)
            out.put(static_cast<char>(random()));
    }
    // A directory opens but cannot be read: unreadable whoever runs the test.
    const std::string unreadable = pki.hashedDirectory();
    // The options every case shares; each case's file options are appended after them.
    const std::vector<std::string> common{"--test-tls", "-w", "/w", "-e", "h:1"};
    const std::string keyUnreadable = "Failed: cannot read the private key: ";
    // The expected output of one case.
    struct Case {
        std::vector<std::string> files;
        // The lines before the result, and the result line: whole, or its
        // beginning where the rest is the TLS library's own text.
        std::string named;
        // The whole result line without its newline, or only its start.
        std::string result;
        // True to compare the result line whole; false to check only its start, a non-empty cause
        // and a single line.
        bool whole;
        // The expected value of checkFailed().
        bool failed;
    };
    // The cases show that a certificate without a key passes, and that a key without a certificate
    // prints only "No certificate file." and is not a failure. Unreadable or mismatched files
    // fail.
    const Case cases[] = {
        {{"-C", pki.serverCertificate(), "-K", pki.serverKey()},
         certificate + "Private Key: " + pki.serverKey() + "\n",
         "OK",
         true,
         false},
        {{"-C", pki.serverCertificate()}, certificate, "OK", true, false},
        {{"-C", pki.serverCertificate(), "-K", pki.foreignKey()},
         certificate + "Private Key: " + pki.foreignKey() + "\n",
         "Failed: the private key does not match the certificate",
         true,
         true},
        {{"-C", pki.serverCertificate(), "-K", randomKey},
         certificate + "Private Key: " + randomKey + "\n",
         keyUnreadable,
         false,
         true},
        {{"-C", pki.serverCertificate(), "-K", unreadable},
         certificate + "Private Key: " + unreadable + "\n",
         keyUnreadable,
         false,
         true},
        {{"-C", pki.path("missing.pem")},
         "Certificate: " + pki.path("missing.pem") + "\n",
         "Failed: cannot read the certificate: invalid path to certificate `" + pki.path("missing.pem") + "'",
         true,
         true},
        {{"-C", randomKey, "-K", pki.serverKey()},
         "Certificate: " + randomKey + "\nPrivate Key: " + pki.serverKey() + "\n",
         "Failed: cannot read the certificate: ",
         false,
         true},
        {{"-K", pki.serverKey()}, "", "No certificate file.", true, false},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case it came from.
        SCOPED_TRACE(c.named + c.result);
        std::vector<std::string> args = common;
        args.insert(args.end(), c.files.begin(), c.files.end());
        const Outcome outcome = outcomeOf(args);
        // If the lines before the result differ, the later comparisons are meaningless, so this
        // one stops the test.
        ASSERT_EQ(c.named, outcome.printed.substr(0, c.named.size()));
        const std::string result = outcome.printed.substr(c.named.size());
        if (c.whole) {
            EXPECT_EQ(c.result + "\n", result);
        } else {
            EXPECT_EQ(c.result, result.substr(0, c.result.size()));
            // The line must be longer than the fixed start plus its newline, that is, hold at
            // least one character of cause.
            EXPECT_GT(result.size(), c.result.size() + 1) << "the cause is named";
            // The only newline is the last character: for a 40-character result line, find gives
            // 39, which is size minus one.
            EXPECT_EQ(result.size() - 1, result.find('\n')) << "on one line";
        }
        EXPECT_EQ(c.failed, outcome.failed);
    }
}

// One server that refuses connections and one that answers. One line is printed per server,
// ordered by priority.
TEST(CheckSvdb, OneLinePerServer)
{
    // The client keys of this test come from TestKeys, so the test is skipped without them.
    if (!TestKeys::instance().ok())
        GTEST_SKIP() << TestKeys::instance().failure();
    FakeSvdbServer down;
    START(down);
    // Stopped after its start, so its port is known but connections to it are refused, which gives
    // the REFUSED text.
    down.stop();
    FakeSvdbServer up;
    START(up);

    Config config;
    // Assigns only the SvdbClientConfig part of config.svdb, the test client's settings.
    static_cast<svproto::SvdbClientConfig&>(config.svdb) = TestKeys::instance().clientConfig();
    // The priority 1 server is added first, yet the expected text lists the priority 0 server
    // first.
    config.sdk.addSvdb(net::HostPort("127.0.0.1", up.port()), 1);
    config.sdk.addSvdb(net::HostPort("127.0.0.1", down.port()), 0);
    bool passed = true;
    EXPECT_EQ("127.0.0.1:" + std::to_string(down.port()) + " prio 0\t" + REFUSED + "\n127.0.0.1:" +
                  std::to_string(up.port()) + " prio 1\tOK\n",
              printed([&] { passed = checks::checkSvdb(config); }));
    // The refused server alone makes the check fail.
    EXPECT_FALSE(passed);
}

TEST(CheckSvdb, TheOptionEndsTheRunAndReportsAFailedServer)
{
    FakeSvdbServer down;
    START(down);
    down.stop();
    bool runs = true;
    bool failed = false;
    // The -e address becomes the one server, at priority 0 as the expected line shows.
    const std::string text =
        run({"--test-svdbs", "-w", "/w", "-e", "127.0.0.1:" + std::to_string(down.port())}, &runs, &failed);
    EXPECT_FALSE(runs);
    EXPECT_EQ("127.0.0.1:" + std::to_string(down.port()) + " prio 0\t" + REFUSED + "\n", text);
    EXPECT_TRUE(failed);

    // A proxy without a port is refused before any server is tried.
    EXPECT_THROW(run({"--test-svdbs", "-w", "/w", "-e", "127.0.0.1:1", "--socks", "127.0.0.1"}),
                 sdkpp::InvalidArgumentError);
}

// What a user of the check sees: the keys that the configuration file names
// (PEM as openssl writes them, below the file's directory) open the session,
// with the file's identity; without keys none opens.
TEST(CheckSvdb, TheKeyFilesOfTheConfigurationOpenTheSession)
{
    // The PEM key files under the directory where these configuration files are written.
    const TestSvdbKeys& keys = TestSvdbKeys::instance();
    if (!keys.ok())
        GTEST_SKIP() << keys.failure();
    FakeSvdbServer server;
    START(server);
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    // The shared opening of each file below; each one adds its own key lines and the closing tag.
    const std::string section = "<spamengine>\n  server " + address + "\n";
    // The key paths are relative and resolve below the configuration file's directory.
    const std::string withKeys = keys.dir().write("keys.conf", section +
                                                                   "  clientkeyfile \"keys/client.pem\"\n"
                                                                   "  serverkeyfile \"keys/server-public.pem\"\n"
                                                                   "  clientidentity \"installation-7\"\n"
                                                                   "</spamengine>\n");
    // -c reads the settings from the file; no -e is given, so the one server comes from the file.
    const Outcome opened = outcomeOf({"--test-svdbs", "-w", "/w", "-c", withKeys});
    EXPECT_EQ(address + " prio 0\tOK\n", opened.printed);
    EXPECT_FALSE(opened.failed);
    // The fake server logs one CONNECT line per session it accepts; exactly one is expected here.
    const std::vector<std::string> connects = server.lines("CONNECT ");
    ASSERT_EQ(1u, connects.size());
    // "installation-7" in hexadecimal.
    EXPECT_NE(std::string::npos, connects.front().find(" identity=696e7374616c6c6174696f6e2d37 "))
        << connects.front();

    // The same server, but no key lines.
    const std::string keyless = keys.dir().write("keyless.conf", section + "</spamengine>\n");
    const Outcome refused = outcomeOf({"--test-svdbs", "-w", "/w", "-c", keyless});
    // Without keys the session cannot be set up, and the line says so.
    EXPECT_EQ(address + " prio 0\tFailed: Svdb server query failed: No server available: Invalid RSA key data\n",
              refused.printed);
    EXPECT_TRUE(refused.failed);
    // Still one CONNECT line: the keyless run added none to the server's log.
    EXPECT_EQ(1u, server.lines("CONNECT ").size());

    // A key file that is not there ends the start before any check.
    const std::string missing = keys.dir().write("missing.conf", section +
                                                                     "  clientkeyfile \"keys/none.pem\"\n"
                                                                     "  serverkeyfile \"keys/server-public.pem\"\n"
                                                                     "</spamengine>\n");
    // The run must throw before printing anything; ADD_FAILURE records it if no exception is
    // thrown at all.
    try {
        run({"--test-svdbs", "-w", "/w", "-c", missing});
        ADD_FAILURE() << "no exception";
    } catch (const debug::Exception& e) {
        // Compares the start of the message: the absolute path of the key file that is not there,
        // then ": ".
        EXPECT_EQ(0u, e.message().find("Svdb key file " + keys.dir().path("keys/none.pem") + ": ")) << e.message();
    }
}
