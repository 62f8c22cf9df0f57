// Measures the daemon's scan adapter: one 10 KB mail scanned again and
// again through SvSdkProxy on one engine, each thread with its own adapter
// as each arbiter worker has, over the in-memory classification (so the
// figures are the adapter's, the engine's due-update check and the
// engine's analysis, without a network peer). Every scan is what a worker
// does for one mail: clear, one spam recipient, scan (its update check
// included), then the recipient's type and id read back. Prints scans per
// second and p50/p99 latency per scan for 1 and 32 threads. Run by hand;
// takes about a minute.
#include "libbase/tests/TempDir.h"
#include "libengine/MemoryDatabaseClient.h"
#include "libnet/EmailAddress.h"
#include "libnet/HostPort.h"
#include "libnet/SocketAddress.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/Engine.h"
#include "libsmtp/SmtpEnvelope.h"
#include "sdk/SvSdkProxy.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace tamrix;

namespace {

constexpr std::size_t PROXY_BENCH_MAIL_BYTES = 10 * 1024;
constexpr std::size_t PROXY_BENCH_SCANS = 20000;
const int PROXY_BENCH_THREADS[] = {1, 32};

std::string proxyBenchMail()
{
    static const char* vocabulary[] = {"offer", "meeting", "invoice", "http://www.example.com/a", "report",
                                       "please", "tomorrow", "www.shop.example.net/deal", "price", "the"};
    std::string mail = "From: sender@example.org\r\nTo: rcpt@example.test\r\nSubject: Bench\r\n"
                       "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n";
    for (unsigned int n = 0; mail.size() < PROXY_BENCH_MAIL_BYTES; ++n) {
        mail += vocabulary[(n * 7 + n / 3) % 10];
        mail += n % 12 == 11 ? "\r\n" : " ";
    }
    return mail + "\r\n";
}

double proxyBenchPercentile(std::vector<double>& values, std::size_t percent)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

} // namespace

int main()
{
    const std::string mail = proxyBenchMail();
    base::test::TempDir dir("tamrix-sdk-proxy-bench");
    sdkpp::Config config("Bench Host");
    config.setWorkDirectory(io::Path(dir.path()));
    // Never dialled: the in-memory client answers instead.
    config.addSvdb(net::HostPort("127.0.0.1", 1), 10);
    config.setIdPrefix("bench");

    smtp::SmtpEnvelope envelope;
    envelope.peer = net::SocketAddress("192.0.2.1:25");
    envelope.mailfrom = net::EmailAddress("sender@example.org");
    const net::EmailAddress recipient("rcpt@example.test");
    base::BitFlags<sorvane::policy::Feature, 32> features;
    features.set(sorvane::policy::FEATURE_SPAM);

    std::printf("mail: %zu bytes, %zu scans per run\n", mail.size(), PROXY_BENCH_SCANS);
    for (int threads : PROXY_BENCH_THREADS) {
        // A fresh engine and client per run: the in-memory client keeps a
        // copy of every request, which would otherwise carry over.
        engine::MemoryDatabaseClient client;
        sdkpp::Engine engine(config, client);
        std::vector<double> latencies(PROXY_BENCH_SCANS);
        std::atomic<std::size_t> next(0);
        std::atomic<int> failures(0);
        std::atomic<std::size_t> checksum(0);
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                sorvane::sdk::SvSdkProxy proxy(engine);
                for (std::size_t i; (i = next++) < PROXY_BENCH_SCANS;) {
                    const auto begin = std::chrono::steady_clock::now();
                    try {
                        proxy.clear();
                        proxy.addRecipient(recipient, features);
                        proxy.scan(envelope, mail.data(), mail.size());
                        const base::MailType type = proxy.mailType(recipient);
                        static_cast<void>(type);
                        checksum += proxy.sorvaneId(recipient).size();
                    } catch (...) {
                        ++failures;
                    }
                    latencies[i] =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
                }
            });
        for (std::thread& worker : workers)
            worker.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double p50 = proxyBenchPercentile(latencies, 50);
        const double p99 = proxyBenchPercentile(latencies, 99);
        std::printf("SvSdkProxy threads=%2d scans/s=%8.0f p50=%7.3f ms p99=%7.3f ms failures=%d (checksum %zu)\n",
                    threads, PROXY_BENCH_SCANS / seconds, p50, p99, failures.load(), checksum.load());
    }
    return 0;
}
