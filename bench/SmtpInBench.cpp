// Measures the inbound service as the daemon runs it: an SmtpInModule with
// the minimal chain of checks (access list, blacklist, TLS recipient, event
// log, data collector) on 127.0.0.1 and an arbiter that accepts every mail
// at once, fed by Postfix's smtp-source with 20 and then 200 parallel
// sessions of 10 KB mails. Prints mails per second and the process's peak
// resident memory after each run. Run by hand; needs smtp-source.
#include "arbiter/ArbiterProxy.h"
#include "config/policy/CertificateConfig.h"
#include "config/policy/CertificateQuery.h"
#include "config/policy/TlsPolicyConfig.h"
#include "config/policy/TlsPolicyQuery.h"
#include "libbase/Timestamp.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libdns/tests/LocalPorts.h"
#include "liblog/Log.h"
#include "liblog/Sink.h"
#include "liblog/SinkConfig.h"
#include "libnet/IpAddress.h"
#include "libsmtp/SmtpLogging.h"
#include "mgmt/MgmtModule.h"
#include "policy/BlacklistQuery.h"
#include "policy/LocalDomainQuery.h"
#include "smtpin/SmtpInConfig.h"
#include "smtpin/SmtpInModule.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

using namespace tamrix;
namespace sv = tamrix::sorvane;

namespace {

// Mails of each run; every session sends one and disconnects.
const unsigned int BENCH_MAILS = 4000;
// Size in bytes that smtp-source is told to send per mail through -l.
const unsigned int BENCH_MAIL_BYTES = 10240;

// The sink's range covers only EMERGENCY, and write() discards everything, so the module's logging
// prints nothing.
class DiscardSink : public log::Sink {
public:
    DiscardSink() : log::Sink(log::SinkConfig(log::Range(log::levels::EMERGENCY, log::levels::EMERGENCY))) {}
    void check() override {}
    void write(log::levels::Level, const std::string&) override {}
};

// The mail counter is atomic; main reads it before and after each run.
class AcceptingArbiter : public sv::arbiter::ArbiterProxy {
public:
    sv::arbiter::ArbiterStatus process(const smtp::SmtpEnvelope&, io::SpoolDevice&, smtp::SmtpResponse&) override
    {
        ++mails;
        return sv::arbiter::ACCEPT;
    }

    std::atomic<unsigned long> mails{0};
};

class AnyDomain : public sv::policy::LocalDomainQuery {
public:
    std::string source() const override { return "bench"; }
    // Every recipient domain counts as local, so no mail is refused as relaying.
    bool isLocalDomain(const net::DomainName&) override { return true; }
};

class NoBlacklist : public sv::policy::BlacklistQuery {
public:
    std::string source() const override { return "bench"; }
    bool isBlacklisted(const net::IpAddress&, const net::EmailAddress&, const net::EmailAddress&,
                       sv::policy::BlacklistReason&) override
    {
        return false;
    }
};

// ru_maxrss is the peak over the whole process lifetime, so the figure printed after the second
// run is never below the first.
long peakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main()
{
    // Unlike the client bench, a missing smtp-source makes this bench exit with status 1.
    if (::access("/usr/sbin/smtp-source", X_OK) != 0) {
        std::printf("smtp-source is not installed\n");
        return 1;
    }
    DiscardSink sink;
    log::MessageCatalogue messages;
    log::SectionCatalogue sections;
    // Only the SMTP log section is enabled.
    sections.set(smtp::logging::LOG_SECTION_SMTP);
    const log::Log log(sink, messages, sections);
    sv::mgmt::MgmtModule mgmt("bench", "bench");
    sv::smtpin::SmtpInConfig settings;
    settings.allowRelayAddresses = true;
    settings.protocol.domain = "mx.bench.example";
    // The listen port comes from freePort() so the bench does not clash with a fixed port.
    const net::SocketAddress address(net::IpAddress::LOCALHOST, dns::test::freePort());
    settings.listenAddresses = {address};
    sv::config::policy::TlsPolicyConfig tlsPolicies;
    sv::config::policy::CertificateConfig certificates;
    AcceptingArbiter arbiter;

    sv::smtpin::SmtpInModule module(mgmt, log, settings, true, nullptr);
    module.setArbiter(arbiter);
    module.setLocalDomainQuery(base::make_shared<AnyDomain>());
    module.setBlacklistQuery(base::make_shared<NoBlacklist>());
    module.setTlsPolicyQuery(base::make_shared<sv::config::policy::TlsPolicyQuery>(tlsPolicies));
    module.setCertificateQuery(base::make_shared<sv::config::policy::CertificateQuery>(certificates));
    // The arbiter and all queries are set before start().
    module.start();

    for (unsigned int sessions : {20u, 200u}) {
        // The arbiter's counter is a running total, so each run's mails are the difference from
        // this snapshot.
        const unsigned long before = arbiter.mails;
        const base::Timestamp start = base::Timestamp::now();
        // smtp-source is given up to 600 s. Its exit status is printed so a failed run shows up
        // next to the figures.
        const auto result = tamrix::test::runCommand(
            {"/usr/sbin/smtp-source", "-s", std::to_string(sessions), "-m", std::to_string(BENCH_MAILS), "-l",
             std::to_string(BENCH_MAIL_BYTES), "-f", "sender@bench.example", "-t", "rcpt@bench.example",
             "127.0.0.1:" + std::to_string(address.port())},
            std::string(), 600.0);
        const double seconds = base::Timestamp::now() - start;
        // Mails are counted where the arbiter accepted them, not from smtp-source's own report.
        const unsigned long mails = arbiter.mails - before;
        std::printf("sessions=%u mails=%lu seconds=%.2f mails/s=%.0f peak-rss=%ld KB exit=%d\n", sessions, mails,
                    seconds, mails / seconds, peakKilobytes(), result.status);
    }
    // shutdown() is followed by wait() before main returns.
    module.shutdown();
    module.wait();
    return 0;
}
