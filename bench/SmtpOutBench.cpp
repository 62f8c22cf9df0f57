// Measures the outbound relay path as the arbiter's deliveries use it:
// parsed mails relayed through SmtpOutProxy::execute on a "DEFAULT" pool to
// Postfix's smtp-sink on 127.0.0.1, by 1 and by 20 concurrent senders,
// with the statistics off and on (connection rows, socket wrappers and
// relay counters). Each mail is one transaction of one recipient and a
// 4 KB message on a reused connection. Starts and stops the sink itself;
// prints one line per measurement.
#include "ClientPeers.h"
#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libio/MemoryDevice.h"
#include "libmime/Email.h"
#include "libmime/ParserFlags.h"
#include "libnet/EmailAddress.h"
#include "libnet/HostPort.h"
#include "libsmtp/SmtpTransaction.h"
#include "mgmt/MgmtModule.h"
#include "smtpout/SmtpOutConfig.h"
#include "smtpout/SvSmtpOutProxy.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace tamrix;

namespace {

// Seconds each measurement runs.
const double DURATION = 3.0;

base::SharedPtr<mime::Email> benchMail()
{
    static const std::string text = "From: s@example.org\r\nTo: r@example.net\r\nSubject: bench\r\n\r\n" +
                                    std::string(4096, 'x') + "\r\n";
    io::MemoryDevice device(text);
    base::SharedPtr<mime::Email> mail = base::make_shared<mime::Email>();
    mail->parse(device, mime::allParserFlags(), 1);
    return mail;
}

void measure(const net::SocketAddress& sink, unsigned int senders, bool statistics)
{
    sorvane::smtpout::SmtpOutConfig config;
    config.snmpEnabled = statistics;
    sorvane::smtpout::SmtpOutPoolConfig pool;
    pool.factory.servers[0].push_back(net::HostPort(sink.ip().toString(), sink.port()));
    pool.factory.client.helo = "bench.example";
    config.pools[sorvane::smtpout::DEFAULT_POOL_NAME] = pool;
    sorvane::mgmt::MgmtModule mgmt("", "0");
    sorvane::smtpout::SvSmtpOutProxy proxy(config, mgmt);
    proxy.addPool(sorvane::smtpout::DEFAULT_POOL_NAME, pool);

    const base::SharedPtr<mime::Email> mail = benchMail();
    const net::EmailAddress sender("s@example.org");
    const net::EmailAddress recipient("r@example.net");
    std::atomic<unsigned long> delivered(0);
    std::atomic<unsigned long> failed(0);
    const base::Timestamp start = base::Timestamp::now();
    std::vector<std::thread> threads;
    for (unsigned int i = 0; i < senders; ++i)
        threads.emplace_back([&] {
            while ((base::Timestamp::now() - start) < DURATION) {
                smtp::SmtpTransaction transaction(sender, smtp::SmtpTransaction::Recipients{recipient}, *mail);
                try {
                    proxy.execute(transaction, sorvane::smtpout::DEFAULT_POOL_NAME);
                    ++(transaction.report().response.code() == 250 ? delivered : failed);
                } catch (...) {
                    ++failed;
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    const double seconds = (base::Timestamp::now() - start);
    proxy.flushPools();
    std::printf("senders %2u statistics %-3s: %8.0f mails/s (%lu delivered, %lu failed)\n", senders,
                statistics ? "on" : "off", delivered / seconds, delivered.load(), failed.load());
}

} // namespace

int main()
{
    if (!smtp::clienttest::haveProgram(smtp::clienttest::SINK)) {
        std::fprintf(stderr, "smtp-sink is not installed (package postfix)\n");
        return 1;
    }
    smtp::clienttest::Sink sink;
    if (!sink.running()) {
        std::fprintf(stderr, "smtp-sink could not be started\n");
        return 1;
    }
    for (const bool statistics : {false, true})
        for (const unsigned int senders : {1u, 20u})
            measure(sink.address(), senders, statistics);
    return 0;
}
