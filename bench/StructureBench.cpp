// Measures the whole-mail structure scan (structure::scan) on 1,000
// generated mails of about 50 KB: plain text, HTML with style sheets and
// style attributes, and attachments. Prints mails per second on 1 and 8
// threads (wall clock), the share of aggregation in a single-threaded scan
// (tree built, then hashed, timed apart), and the process's peak memory.
// Run by hand; takes some seconds.
#include "libmime/Email.h"
#include "libmime/MemoryStore.h"
#include "libsdkbase/Histogram.h"
#include "libstructure/Aggregate.h"
#include "libstructure/Fingerprint.h"
#include "libstructure/Mime.h"
#include "libstructure/ScanBudget.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace tamrix;

namespace {

constexpr int MAILS = 1000;
// The parts in mailOf are sized from this: for 51200 bytes, a 17066-byte text part, a 25600-byte
// HTML part and 8533 base64 characters, plus headers and boundaries. So each mail ends a little
// above 50 KB.
constexpr std::size_t MAIL_BYTES = 50 * 1024;
constexpr unsigned int MANY_THREADS = 8;

// prose picks from this with random() % 18 and from LINKS with random() % 3, so adding an entry to
// either array means changing that modulus.
const char* const WORDS[] = {"the",   "offer", "Dear", "customer", "account", "please",
                             "click", "below", "today", "only",    "price",   "order",
                             "12",    "X12-B", "team", "regards",  "3.50",    "details"};
const char* const LINKS[] = {"https://www.example.com/offer/a.html?id=42&ref=mail#top",
                             "support@example.com", "www.example.org/unsubscribe"};

// Appends tokens until the text reaches `bytes`, so the result overshoots by at most one token and
// its separator. About one token in 12 is a link, one in 15 ends a sentence with a line break, and
// one in 60 adds an empty line. Every token draws from the shared generator, so each mail depends
// on all the mails generated before it.
std::string prose(std::mt19937& random, std::size_t bytes)
{
    std::string text;
    while (text.size() < bytes) {
        text += random() % 12 == 0 ? LINKS[random() % 3] : WORDS[random() % 18];
        text += random() % 15 == 0 ? ".\r\n" : " ";
        if (random() % 60 == 0)
            text += "\r\n";
    }
    return text;
}

std::string htmlOf(std::mt19937& random, std::size_t bytes)
{
    // The style sheet and the inline style attributes give the scan CSS to handle besides the
    // markup.
    std::string html = "<html><head><style>p{color:#333;font-size:12px} a:hover{color:red} "
                       "td.x{float:left}</style></head><body><table>";
    // Adds rows of about 300 bytes of prose until the size is reached; the closing tags come after
    // the loop, so the result is slightly larger than `bytes`.
    while (html.size() < bytes) {
        html += "<tr><td style='color:red;font-size:1px'><p>" + prose(random, 300) +
                "<a href='http://example.com/x?id=" + std::to_string(random() % 1000) +
                "'>here</a></p></td></tr>";
    }
    return html + "</table></body></html>";
}

std::string mailOf(std::mt19937& random)
{
    // Builds a multipart/mixed mail: a multipart/alternative with a plain and an HTML part, then a
    // base64 "PDF" made only of 'A' characters.
    std::string text = "From: Shop <shop@example.com>\r\nTo: a@example.org, b@example.net\r\n"
                       "Subject: " +
                       prose(random, 40) +
                       "\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
                       "--b\r\nContent-Type: multipart/alternative; boundary=c\r\n\r\n"
                       "--c\r\nContent-Type: text/plain\r\n\r\n" +
                       prose(random, MAIL_BYTES / 3) +
                       "\r\n--c\r\nContent-Type: text/html\r\n\r\n" +
                       htmlOf(random, MAIL_BYTES / 2) +
                       "\r\n--c--\r\n--b\r\nContent-Type: application/pdf\r\n"
                       "Content-Transfer-Encoding: base64\r\n\r\n" +
                       std::string(MAIL_BYTES / 6, 'A') + "\r\n--b--\r\n";
    return text;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The threads share the atomic index, and each takes the next unscanned mail until the index
// passes MAILS. Each mail is scanned exactly once whatever the thread count. The wall time
// includes starting and joining the threads.
double mailsPerSecond(const std::vector<mime::Email>& mails, unsigned int threads)
{
    std::atomic<int> next(0);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned int index = 0; index < threads; ++index) {
        workers.emplace_back([&]() {
            // Each thread scans its own copies: a parsed mail is not shared.
            for (int mail = next++; mail < MAILS; mail = next++) {
                // The copy is made inside the timed loop, so its cost counts toward the rate.
                const mime::Email copy(mails[mail]);
                structure::scan(copy);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    return MAILS / secondsSince(start);
}

} // namespace

int main()
{
    // A fixed seed makes every run generate the same mails, so runs can be compared.
    std::mt19937 random(20261216);
    std::vector<mime::Email> mails(MAILS);
    for (mime::Email& mail : mails) {
        const std::string text = mailOf(random);
        // Each mail is parsed once, up front, so the timed scans below exclude parsing.
        mail.parse(base::make_shared<mime::MemoryStore>(text.data(), text.size()),
                   mime::allParserFlags(), mime::Entity::MAX_DEPTH);
    }

    std::printf("structure::scan, 1 thread: %.0f mails/s\n", mailsPerSecond(mails, 1));
    std::printf("structure::scan, %u threads: %.0f mails/s\n", MANY_THREADS,
                mailsPerSecond(mails, MANY_THREADS));

    // Building the tree and aggregating it are timed apart and summed over all mails. With 2.0 s
    // building and 0.5 s hashing, the line reads 20.0%.
    double building = 0;
    double hashing = 0;
    for (const mime::Email& mail : mails) {
        structure::ScanBudget budget;
        base::Tree<structure::Node> tree;
        auto start = std::chrono::steady_clock::now();
        structure::parser::mime::scan(tree, mail);
        building += secondsSince(start);
        sdkbase::Histogram histogram;
        start = std::chrono::steady_clock::now();
        structure::fingerprint::aggregate(histogram, tree);
        hashing += secondsSince(start);
    }
    std::printf("aggregation: %.1f%% of the scan\n", 100 * hashing / (building + hashing));

    rusage usage;
    // On Linux ru_maxrss is the peak resident size in kilobytes, which matches the KiB in the
    // output.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %ld KiB (the parsed mails included)\n", usage.ru_maxrss);
    return 0;
}
