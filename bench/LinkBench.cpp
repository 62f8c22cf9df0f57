// Measures link extraction and text similarity codes on 1,000 generated
// text bodies of about 50 KB each (mail-like prose with web links, mail
// addresses, telephone numbers and Cyrillic words): megabytes per second of
// CPU time for LinkExtractorSet::search (built-in extractors only) and for
// the Nilsimsa code over TEXT_MASK. Prints one line per measurement; takes
// a few seconds. Run by hand, never by CTest.
#include "liblinks/LinkExtractorSet.h"
#include "liblinks/LinkStore.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsimcode/BinarySimcodeCalculator.h"

#include <time.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace tamrix;

namespace {

constexpr int BODIES = 1000;
constexpr std::size_t BODY_BYTES = 50 * 1024;

// Measures process CPU time over all threads, so the rates exclude time spent waiting.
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

    // Draws tokens until the body reaches BODY_BYTES. Of 40 outcomes, one gives a web link, one a
    // mail address and one a telephone number. Three give a sentence end with CR LF, and the other
    // 34 give a word. Links, addresses, numbers and words are each followed by a space.
    std::string body()
    {
        static const char* const WORDS[] = {
            "offer", "today", "only", "save", "price", "limited", "click", "here", "your", "account",
            "the", "and", "of", "to", "in", "please", "visit", "call", "reply", "\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB4\xD0\xBA\xD0\xB0",
            "\xD0\xB7\xD0\xB2\xD0\xBE\xD0\xBD\xD0\xB8\xD1\x82\xD0\xB5", "news", "update", "free", "now"};
        std::string out;
        while (out.size() < BODY_BYTES) {
            const unsigned choice = pick(40);
            if (choice == 0)
                out += "http://www." + word(WORDS) + "-" + std::to_string(pick(100)) + ".example.com/" + word(WORDS) +
                       "?id=" + std::to_string(pick(100000)) + " ";
            else if (choice == 1)
                out += word(WORDS) + "." + std::to_string(pick(1000)) + "@mail.example.org ";
            else if (choice == 2)
                out += "+49 (0)" + std::to_string(100 + pick(900)) + "-" + std::to_string(100000 + pick(900000)) + " ";
            else if (choice < 6)
                out += ".\r\n";
            else
                out += word(WORDS) + " ";
        }
        return out;
    }

private:
    unsigned pick(unsigned n) { return m_random() % n; }

    // N is deduced from the array, so the index range always matches the array's length.
    template <std::size_t N>
    std::string word(const char* const (&words)[N])
    {
        return words[pick(N)];
    }

    std::mt19937 m_random;
};

// Divides by 1e6, so these rates are in decimal megabytes per second.
void report(const char* what, double bytes, double seconds)
{
    std::printf("%-40s %8.1f MB/s\n", what, bytes / seconds / 1e6);
}

} // namespace

int main()
{
    BodyGenerator generator(53);
    std::vector<std::string> bodies;
    double total = 0;
    for (int i = 0; i < BODIES; ++i) {
        bodies.push_back(generator.body());
        total += static_cast<double>(bodies.back().size());
    }

    // One extractor set is built before timing and serves every body. Each body gets an empty
    // LinkSet, so found is the sum of the per-body link counts.
    const sdkbase::DynamicVariableContainer variables;
    const links::LinkExtractorSet set(links::LinkStore(), variables);
    std::size_t found = 0;
    double start = cpuSeconds();
    for (const std::string& body : bodies) {
        links::LinkSet links;
        set.search(body.data(), body.size(), links);
        found += links.size();
    }
    report("LinkExtractorSet::search", total, cpuSeconds() - start);

    unsigned bits = 0;
    start = cpuSeconds();
    for (const std::string& body : bodies) {
        // A new calculator per body makes each code cover that body alone. The summed bits and
        // link counts are printed after both timings.
        simcode::BinarySimcodeCalculator calculator(simcode::TEXT_MASK);
        calculator.consume(body.data(), body.size());
        bits += calculator.finish().bits();
    }
    report("Nilsimsa over TEXT_MASK", total, cpuSeconds() - start);
    std::printf("(%zu links, %u code bits)\n", found, bits);
    return 0;
}
