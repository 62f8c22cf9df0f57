// The RFC 4408 test suite (openspf.org release 2009.10, as Debian's
// python3-spf ships it) run against the evaluation: every scenario's
// zonedata served by the test DNS server, every case evaluated the way the
// inbound SPF check prepares its arguments, the result and explanation
// compared. The cases where this evaluation gives another answer than the
// suite are listed below with the reason; any other difference fails.
#include "libspf/SpfProcessor.h"

#include "libbase/StringTools.h"
#include "libbase/UniquePtr.h"
#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libdebug/Exception.h"
#include "libio/InputShim.h"
#include "libio/MailInputShims.h"
#include "libnet/EmailAddress.h"
#include "libspf/Exceptions.h"
#include "libspf/MechanismTools.h"
#include "libspf/SpfSettings.h"
#include "libspf/tests/SpfDnsServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace spf {
namespace {

// Time limit given to the fetch script's command run.
const double FETCH_SECONDS = 240.0;
// Number of threads that take cases from a shared counter.
const unsigned int WORKERS = 8;

// Where this evaluation and the suite part, and why.
const std::string TOP_LABEL =
    "a domain-spec is any macro-string that fills the argument and its top label is not checked (the "
    "argument localhost is accepted), so the name is looked up, not found, and the term does not match";
const std::string CIDR = "prefix lengths from 0 to 255 are accepted; a length beyond the address compares the "
                         "whole address";
const std::string MODIFIER_NAME = "an unknown modifier whose name is empty or starts with a digit is read and "
                                  "dropped like any other unknown modifier";

// Maps a suite case name to the reason it differs. The test fails when a listed case agrees or
// when an unlisted case differs; listed differences are only printed.
const std::map<std::string, std::string> DIFFERENCES = {
    {"invalid-domain", TOP_LABEL},
    {"a-bad-domain", TOP_LABEL},
    {"a-numeric", TOP_LABEL},
    {"a-numeric-toplabel", TOP_LABEL},
    {"a-bad-toplabel", TOP_LABEL},
    {"a-only-toplabel", TOP_LABEL},
    {"a-only-toplabel-trailing-dot", TOP_LABEL},
    {"mx-bad-domain", TOP_LABEL},
    {"mx-numeric-top-label", TOP_LABEL},
    {"mx-bad-toplab", TOP_LABEL},
    {"exists-cidr", TOP_LABEL},
    {"redirect-syntax-error", "the target -all is a domain-spec whose top label is not checked, and ?all decides "
                              "before the redirect is followed"},
    {"exp-syntax-error", "exp=-all is an exp modifier with the domain-spec -all, whose top label is not checked; "
                         "without directives the record is neutral"},
    {"a-bad-cidr4", CIDR},
    {"a-bad-cidr6", CIDR},
    {"mx-bad-cidr4", CIDR},
    {"mx-bad-cidr6", CIDR},
    {"cidr4-33", CIDR},
    {"cidr6-129", CIDR},
    {"cidr4-032", "prefix-length digits are read as a number, leading zeros included"},
    {"invalid-modifier", MODIFIER_NAME},
    {"empty-modifier-name", MODIFIER_NAME},
    {"unknown-modifier-syntax", "the value of an unknown modifier is dropped without reading its macros"},
    {"exp-only-macro-char", "a failure of the exp modifier (%{r} in its domain-spec) is dropped: the rule "
                            "explains with its default text"},
    {"v-macro-ip6", "%{i} writes an IPv6 address with lower-case hexadecimal digits; the suite expects upper "
                    "case"},
};

// One line of the cases file that the DNS server writes. scenario picks the server port that
// serves that scenario's zonedata, and results lists every result the suite accepts.
struct Case {
    std::size_t scenario = 0;
    std::string name;
    std::string host;
    std::string helo;
    std::string mailfrom;
    std::vector<std::string> results;
    bool hasExplanation = false;
    std::string explanation;
};

std::string unhex(const std::string& field)
{
    // Drops the field's first character and hex-decodes the rest.
    return base::hexDecode(field.substr(1));
}

std::vector<Case> readCases(const std::string& path)
{
    std::vector<Case> cases;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        Case c;
        std::string name, host, helo, mailfrom, results, explanation;
        // A line that does not give all seven fields is skipped without notice; the case count
        // checked in the test shows such losses.
        if (!(fields >> c.scenario >> name >> host >> helo >> mailfrom >> results >> explanation))
            continue;
        c.name = unhex(name);
        c.host = unhex(host);
        c.helo = unhex(helo);
        c.mailfrom = unhex(mailfrom);
        // Blank entries are dropped and each entry is trimmed, so "fail, softfail" yields two
        // results.
        base::splitString(unhex(results), c.results, ",", base::SKIP_EMPTY | base::TRIM_FIELDS);
        // "-" marks a case without an expected explanation.
        c.hasExplanation = explanation != "-";
        if (c.hasExplanation)
            c.explanation = unhex(explanation);
        cases.push_back(c);
    }
    return cases;
}

// The client as the inbound check sees it: the socket layer gives an
// IPv4-mapped IPv6 peer as the IPv4 address.
net::IpAddress client(const std::string& host)
{
    const net::IpAddress ip = ipAddress(host);
    // Ten zero bytes, then two 0xFF bytes, form the ::ffff: prefix. A match returns the last four
    // bytes as an IPv4 address.
    static const unsigned char MAPPED[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (ip.version() == net::IPV6 && std::equal(MAPPED, MAPPED + 12, ip.data()))
        return net::IpAddress(ip.data() + 12, 4);
    return ip;
}

bool isDomainName(const std::string& text)
{
    std::string name;
    try {
        // Accepted only if the parser consumes the whole text, with names of up to 255 characters.
        // A parse exception counts as not a name.
        return io::parse(text, io::input_shims::rfc2821_domain_name(name, 255)) == text.size();
    } catch (const debug::Exception&) {
        return false;
    }
}

struct Outcome {
    std::string result;
    std::string explanation;
    std::string domain;
};

// Evaluates one case as the inbound check does: an empty sender is
// postmaster at the HELO name, an empty local part is postmaster, and a
// sender domain that is no RFC 2821 domain name is not evaluated.
Outcome evaluate(const Case& c, dns::Resolver& resolver, const SpfSettings& settings)
{
    Outcome outcome;
    try {
        const net::IpAddress ip = client(c.host);
        // An empty MAIL FROM becomes postmaster at the HELO name.
        net::EmailAddress sender = c.mailfrom.empty() ? net::EmailAddress("postmaster", c.helo)
                                                      : net::EmailAddress(c.mailfrom);
        if (sender.localpart().empty())
            sender.setLocalpart("postmaster");
        outcome.domain = sender.domain();
        // Such a sender gets "none" without any DNS question.
        if (!isDomainName(sender.domain())) {
            outcome.result = "none";
            return outcome;
        }
        SpfProcessor processor(resolver, settings, c.helo, ip);
        const SpfResult result = processor.checkHost(ip, sender, net::DomainName(sender.domain()));
        outcome.result = base::lowercase(toString(result));
        // Only a FAIL reads an explanation, so compare sees an empty explanation for every other
        // result.
        if (result == FAIL)
            outcome.explanation = processor.getExp();
    } catch (const PermanentError&) {
        outcome.result = "permerror";
    } catch (const TemporaryError&) {
        outcome.result = "temperror";
    } catch (const std::exception& e) {
        // Any other exception becomes a result no case accepts, so it is reported as a difference
        // with its text.
        outcome.result = std::string("error: ") + e.what();
    }
    return outcome;
}

// Empty when the outcome is one the case accepts, else what differs.
std::string compare(const Case& c, const Outcome& outcome)
{
    bool accepted = false;
    // The outcome passes if it equals any one of the accepted results.
    for (const std::string& result : c.results)
        accepted = accepted || result == outcome.result;
    if (!accepted)
        return "result " + outcome.result + ", the suite accepts " +
               base::join(c.results.begin(), c.results.end(), "/");
    // Explanations are compared only when the suite gives one and the result is fail.
    if (!c.hasExplanation || outcome.result != "fail")
        return std::string();
    // "DEFAULT" maps to the processor's default wording; any other text is expected after the
    // domain's "explains:" prefix.
    const std::string expected = c.explanation == "DEFAULT"
                                     ? "The SPF check fails for domain '" + outcome.domain + "'"
                                     : "The domain '" + outcome.domain + "' explains: " + c.explanation;
    if (outcome.explanation == expected)
        return std::string();
    // The message quotes the suite's text, not the full expected string with its prefix.
    return "explanation \"" + outcome.explanation + "\", the suite expects \"" + c.explanation + "\"";
}

TEST(Rfc4408Suite, EveryCaseRunsAndOnlyTheListedCasesDiffer)
{
    const std::string cache = std::string(TAMRIX_TEST_BINARY_DIR) + "/rfc4408-cache";
    const std::string file = __FILE__;
    const std::string script = file.substr(0, file.rfind('/') + 1) + "fetch_rfc4408_suite.sh";
    // The script downloads into the cache directory beside the build. Exit status 2 means that the
    // suite cannot be obtained, and the test skips; any other non-zero status fails.
    const tamrix::test::CommandResult fetched = tamrix::test::runCommand({"/bin/sh", script, cache}, "", FETCH_SECONDS);
    if (fetched.status == 2)
        GTEST_SKIP() << "the RFC 4408 suite cannot be had: " << fetched.output;
    ASSERT_EQ(0, fetched.status) << fetched.output;

    // One second per question and one try: the suite's silent names cost
    // one second each, and the workers wait for them side by side.
    test::SpfResolverFiles files("options timeout:1 attempts:1");
    const base::test::TempDir dir("tamrix-spf-suite");
    // The server reads the compressed suite and writes the cases file into the temporary
    // directory.
    test::SpfDnsServer server(cache + "/rfc4408-tests.yml.gz", dir.path("cases"));
    if (!server.started())
        GTEST_SKIP() << server.failure();
    const std::vector<Case> cases = readCases(dir.path("cases"));
    EXPECT_EQ(191u, cases.size());

    SpfSettings settings;
    // The host domain that %{r} and the default explanation draw on in this evaluation.
    settings.hostDomain = net::DomainName("receiver.example");
    // One slot per case: each worker writes only the slots of the indices that it takes, so no
    // lock is needed.
    std::vector<std::string> differences(cases.size());
    std::atomic<std::size_t> next(0);
    std::vector<std::thread> workers;
    for (unsigned int i = 0; i < WORKERS; ++i) {
        workers.emplace_back([&] {
            // The atomic post-increment hands out each index exactly once across all workers.
            for (std::size_t k; (k = next++) < cases.size();) {
                // A fresh resolver for each case keeps DNS caches from carrying answers between
                // cases and scenarios.
                const base::UniquePtr<dns::Resolver> resolver = files.resolver(server.port(cases[k].scenario));
                differences[k] = compare(cases[k], evaluate(cases[k], *resolver, settings));
            }
        });
    }
    // All workers must finish before differences is read.
    for (std::thread& worker : workers)
        worker.join();

    std::size_t differing = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const auto known = DIFFERENCES.find(c.name);
        if (differences[k].empty()) {
            // A listed case that now agrees fails the test, so the list cannot keep stale entries.
            EXPECT_TRUE(known == DIFFERENCES.end()) << c.name << " is listed as differing but agrees";
            continue;
        }
        ++differing;
        if (known == DIFFERENCES.end())
            ADD_FAILURE() << c.name << ": " << differences[k];
        else
            std::cout << c.name << ": " << differences[k] << " (" << known->second << ")\n";
    }
    std::cout << cases.size() << " cases, " << differing << " differ\n";
}

} // namespace
} // namespace spf
} // namespace tamrix
