// Measures the plain-text pass on 1,000 generated text bodies of about
// 50 KB each (prose with URLs, e-mail addresses and numbers): megabytes per
// second of CPU time for the tokens alone and for the whole pass
// (plain::scan). Then times each hostile fixture of 2 MB (best of three
// runs). Prints one line per measurement; takes a few seconds.
#include "libstructure/Scan.h"
#include "libstructure/plain/Tokenize.h"

#include <time.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace tamrix;
using structure::Node;

namespace {

constexpr int BODIES = 1000;
constexpr std::size_t BODY_BYTES = 50 * 1024;
constexpr int ROUNDS = 3;
// Each hostile text is its head followed by copies of its unit until at least 2 MiB is reached.
constexpr std::size_t HOSTILE_BYTES = 2 * 1024 * 1024;

double cpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

class BodyGenerator {
public:
    // The fixed seed gives the same bodies on every run.
    explicit BodyGenerator(unsigned seed) : m_random(seed) {}

    // Writes lines of 8 to 27 tokens. One token in six is a piece and one separator in twelve is a
    // comma. One line in four ends with a full stop and a blank line.
    std::string body()
    {
        static const char* const WORDS[] = {"the",    "offer", "Dear",   "customer", "account",
                                            "please", "click", "below",  "today",    "only",
                                            "price",  "order", "X12-B",  "team",     "regards",
                                            "update", "your",  "details"};
        static const char* const PIECES[] = {
            "https://www.example.com/offer/a.html?id=42&ref=mail#top",
            "http://shop.example.net/cart",
            "www.example.org/unsubscribe",
            "support@example.com",
            "<first.last@mail.example.co.uk>",
            "news.example.com",
            "192.168.10.20",
            "ftp://files.example.org:21/pub/file.zip",
            "mailto:info@example.com",
            "1,299.00",
            "+44 20 7946 0958",
            "2026-12-16"};
        std::string out;
        while (out.size() < BODY_BYTES) {
            for (unsigned i = 0, n = 8 + pick(20); i < n; ++i) {
                out += pick(6) == 0 ? PIECES[pick(12)] : WORDS[pick(18)];
                out += pick(12) == 0 ? ", " : " ";
            }
            out += pick(4) == 0 ? ".\r\n\r\n" : "\r\n";
        }
        return out;
    }

private:
    unsigned pick(unsigned n) { return m_random() % n; }

    std::mt19937 m_random;
};

// For the 6-byte unit "x.com ", 349,526 copies are needed, giving 2,097,156 bytes, which is 4
// bytes past HOSTILE_BYTES.
std::string repeatedTo(const std::string& head, const std::string& unit)
{
    std::string text = head;
    while (text.size() < HOSTILE_BYTES)
        text += unit;
    return text;
}

// Keeps the smallest CPU time of ROUNDS runs of work. The first run sets the starting value, so
// the initial 0 never wins.
double bestOf(const std::function<void()>& work)
{
    double best = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        const double start = cpuSeconds();
        work();
        const double spent = cpuSeconds() - start;
        if (round == 0 || spent < best)
            best = spent;
    }
    return best;
}

} // namespace

int main()
{
    BodyGenerator generator(51);
    std::vector<std::string> bodies;
    std::size_t total = 0;
    for (int i = 0; i < BODIES; ++i) {
        bodies.push_back(generator.body());
        total += bodies.back().size();
    }
    // Megabytes of 1,048,576 bytes, used for both rates.
    const double megabytes = static_cast<double>(total) / (1024 * 1024);

    double start = cpuSeconds();
    for (const std::string& body : bodies) {
        // A fresh tree per body means building and freeing it count in the time.
        base::Tree<Node> tree;
        structure::plain::tokenize(tree, body);
    }
    double spent = cpuSeconds() - start;
    std::printf("tokens only: %.1f MB in %.2f s, %.1f MB/s\n", megabytes, spent, megabytes / spent);

    start = cpuSeconds();
    for (const std::string& body : bodies) {
        base::Tree<Node> tree;
        structure::plain::scan(tree, body);
    }
    spent = cpuSeconds() - start;
    std::printf("whole pass: %.1f MB in %.2f s, %.1f MB/s\n", megabytes, spent, megabytes / spent);

    // Each fixture is one short pattern repeated to about 2 MiB. Its time is printed in seconds
    // rather than as a rate.
    const struct {
        const char* name;
        const char* head;
        const char* unit;
    } fixtures[] = {
        {"x.com and a blank", "", "x.com "},
        {"a@ then .com", "a@", ".com"},
        {"http:// and a blank", "", "http:// "},
        {"www.", "", "www."},
        {"a@b", "", "a@b"},
        {"@", "", "@"},
        {".", "", "."},
        {"8-bit bytes", "", "\x80"},
        {"one word", "", "x"},
        {"1.", "", "1."},
        {"x@[ then :", "x@[", ":"},
        {"http://x then /", "http://x", "/"},
        {"http://x? then &", "http://x?", "&"},
        {"http://x then #", "http://x", "#"},
    };
    for (const auto& fixture : fixtures) {
        const std::string text = repeatedTo(fixture.head, fixture.unit);
        // The lambda captures text by reference; that is fine because text outlives the call to
        // bestOf.
        const double best = bestOf([&]() {
            base::Tree<Node> tree;
            structure::plain::scan(tree, text);
        });
        std::printf("hostile %-20s %.3f s\n", fixture.name, best);
    }
    return 0;
}
