// Measures the CSS library on the style sheets and style attributes of
// 1,000 generated HTML mails of about 50 KB each (newsletter-like: two or
// three style elements, a style attribute on most elements): megabytes per
// second of CPU time for parseStylesheet, and for declaration lists read
// with the grammar and applied with mergeProperties. Then times each hostile
// fixture of 10 MB (best of three runs, user and system CPU time). Prints
// one line per measurement; takes a few seconds.
#include "libcss/Parse.h"
#include "libcss/Shims.h"
#include "libio/IoException.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace tamrix;

namespace {

constexpr int MAILS = 1000;
constexpr std::size_t MAIL_BYTES = 50 * 1024;
// Each measurement keeps the fastest of this many runs, in both measure and hostile.
constexpr int ROUNDS = 3;
// The filler in the hostile inputs is 10 MiB, i.e. 10,485,760 bytes.
constexpr std::size_t HOSTILE_BYTES = 10 * 1024 * 1024;

// This is process CPU time, not wall time, so time spent off the CPU is not counted. Only
// differences of two calls are used.
double cpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

class Generator {
public:
    // The seed is fixed (main passes 4711), so every run generates the same corpus and the same
    // byte counts.
    explicit Generator(unsigned seed) : m_random(seed) {}

    // The head holds 2 or 3 style elements (2 + pick(2)). The body then grows one paragraph at a
    // time, each with two style attributes, until out reaches MAIL_BYTES, so a mail overshoots
    // that size by up to one paragraph.
    std::string mail()
    {
        std::string out = "<html><head><title>Offer</title>";
        for (unsigned i = 0, n = 2 + pick(2); i < n; ++i)
            out += "<style type=\"text/css\">\n" + sheet() + "</style>\n";
        out += "</head><body bgcolor=\"#ffffff\">\n";
        while (out.size() < MAIL_BYTES)
            out += "<p style=\"" + declarations() + "\">Save today on <span style=\"" + declarations() +
                   "\">selected items</span>, only this week.</p>\n";
        return out + "</body></html>\n";
    }

private:
    // Returns 0 to n - 1 from the 32-bit draw; n must not be 0.
    unsigned pick(unsigned n) { return m_random() % n; }

    std::string selector()
    {
        static const char* const NAMES[] = {"p", "td", "a", "div", "span", ".hidden", ".footer",
                                            "#main", "table td", "a:hover", ".c1 .c2", "h1"};
        // The 12 passed to pick must equal the number of NAMES, or the index runs past the array.
        return NAMES[pick(12)];
    }

    std::string declarations()
    {
        static const char* const ITEMS[] = {
            "color: #333333", "color: red", "background-color: #FFFFFF", "font-size: 12px",
            "font-family: Arial, Helvetica, sans-serif", "margin: 0 0 10px 0", "padding: 4px",
            "font: 11pt verdana", "float: left", "border: 1px solid #ccc", "display: none",
            "color: rgb(255,0,0)", "line-height: 1.5em", "text-decoration: none"};
        std::string out;
        // Takes 1 to 5 of the 14 items, joined by "; " with no trailing separator. The same item
        // may be drawn twice in one list.
        for (unsigned i = 0, n = 1 + pick(5); i < n; ++i)
            out += std::string(i ? "; " : "") + ITEMS[pick(14)];
        return out;
    }

    std::string sheet()
    {
        // In one sheet of three (pick(3) is 0), the sheet starts with "<!--", which is never
        // closed.
        std::string out = pick(3) ? "" : "<!--\n";
        // Writes 10 to 69 rules. About a quarter get a second selector after a comma, and about a
        // tenth are followed by a comment line.
        for (unsigned i = 0, n = 10 + pick(60); i < n; ++i) {
            out += selector();
            if (pick(4) == 0)
                out += ", " + selector();
            out += " { " + declarations() + " }\n";
            if (pick(10) == 0)
                out += "/* section */\n";
        }
        return out;
    }

    std::mt19937 m_random;
};

// The contents of every <style> element and every style="..." value.
void extract(const std::string& mail, std::vector<std::string>& sheets, std::vector<std::string>& styles)
{
    // Each "<style" starts a sheet after the next '>', and the sheet ends at the following
    // "</style>". at then moves to that end, so the search resumes after the sheet. This relies on
    // every "<style" being followed by '>' and "</style>", as Generator::mail writes them.
    for (std::size_t at = mail.find("<style"); at != std::string::npos; at = mail.find("<style", at)) {
        const std::size_t begin = mail.find('>', at) + 1;
        const std::size_t end = mail.find("</style>", begin);
        sheets.push_back(mail.substr(begin, end - begin));
        at = end;
    }
    for (std::size_t at = mail.find("style=\""); at != std::string::npos; at = mail.find("style=\"", at)) {
        // 7 is the length of style=" so begin is the value's first character. The value ends at
        // the next double quote, and declarations() never writes one.
        const std::size_t begin = at + 7;
        const std::size_t end = mail.find('"', begin);
        styles.push_back(mail.substr(begin, end - begin));
        at = end;
    }
}

// Throughput comes from the best round: 20 MB in 0.1 s prints 200 MB/s. bytes is the size of one
// pass, since run covers the input once per round.
void measure(const char* name, std::size_t bytes, const std::function<void()>& run)
{
    // Starts far above any round time, so the first round always replaces it.
    double best = 1e9;
    for (int round = 0; round < ROUNDS; ++round) {
        const double start = cpuSeconds();
        run();
        best = std::min(best, cpuSeconds() - start);
    }
    std::printf("%-44s %8.1f MB/s  (%.1f MB in %.3f s CPU)\n", name, bytes / best / 1e6, bytes / 1e6, best);
}

double seconds(const timeval& t)
{
    // Turns the microsecond timeval of getrusage into seconds.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// CPU time in user and system mode (the latter mostly page faults of the
// fixture's fresh buffers), the best of the rounds.
void hostile(const char* name, const std::function<void()>& run)
{
    double user = 1e9;
    double system = 1e9;
    for (int round = 0; round < ROUNDS; ++round) {
        rusage before;
        rusage after;
        getrusage(RUSAGE_SELF, &before);
        run();
        getrusage(RUSAGE_SELF, &after);
        const double u = seconds(after.ru_utime) - seconds(before.ru_utime);
        const double s = seconds(after.ru_stime) - seconds(before.ru_stime);
        // User and system time are kept as a pair from the round with the smallest sum, not as
        // separate minima from different rounds.
        if (u + s < user + system) {
            user = u;
            system = s;
        }
    }
    std::printf("hostile: %-40s %.3f s user + %.3f s system\n", name, user, system);
}

} // namespace

int main()
{
    Generator generator(4711);
    std::vector<std::string> sheets;
    std::vector<std::string> styles;
    for (int i = 0; i < MAILS; ++i)
        extract(generator.mail(), sheets, styles);
    std::size_t sheetBytes = 0;
    std::size_t styleBytes = 0;
    for (const std::string& sheet : sheets)
        sheetBytes += sheet.size();
    for (const std::string& style : styles)
        styleBytes += style.size();
    std::printf("%zu style sheets, %zu style attributes\n", sheets.size(), styles.size());

    // Both measurements add to stored, and main returns 1 only when nothing at all was stored.
    std::size_t stored = 0;
    measure("parseStylesheet", sheetBytes, [&] {
        for (const std::string& sheet : sheets) {
            // Each sheet is parsed into a fresh, empty map.
            css::StyleMap map;
            css::parseStylesheet(sheet, map);
            stored += map.size();
        }
    });
    measure("declaration lists and mergeProperties", styleBytes, [&] {
        // The same PropertyMap serves every style attribute in turn.
        css::PropertyMap properties;
        for (const std::string& text : styles) {
            // A list that readProperties rejects with ParseFailed is skipped, yet whatever
            // properties holds then is still merged into a fresh Style.
            try {
                css::readProperties(text, properties);
            } catch (const io::ParseFailed&) {
            }
            css::Style style;
            css::mergeProperties(properties, style);
            stored += style.isVisible();
        }
    });

    const std::size_t n = HOSTILE_BYTES;
    // One map takes the results of every hostile stylesheet in turn and is never cleared between
    // fixtures.
    css::StyleMap map;
    hostile("unterminated comment", [&] { css::parseStylesheet("p{} q{/*" + std::string(n, 'x'), map); });
    hostile("unterminated @-head", [&] { css::parseStylesheet("@" + std::string(n, 'x'), map); });
    hostile("100,000 nested braces", [&] {
        // Builds 100,000 opening braces, then 10 MiB of filler, then 100,000 closing braces.
        css::parseStylesheet(std::string(100000, '{') + std::string(n, 'x') + std::string(100000, '}'), map);
    });
    hostile("a million '}'", [&] { css::parseStylesheet(std::string(1000000, '}'), map); });
    hostile("10 MB of '}'", [&] { css::parseStylesheet(std::string(n, '}'), map); });
    std::string list;
    // Appends "nameN: valueN more;" with a rising N until the list reaches n bytes, so no two
    // names repeat.
    for (int i = 0; list.size() < n; ++i)
        list += "name" + std::to_string(i) + ": value" + std::to_string(i) + " more;";
    hostile("long declaration list (distinct names)", [&] { css::parseStylesheet("p{" + list + "}", map); });
    std::string same;
    // Repeats the same two declarations up to 10 MiB.
    while (same.size() < n)
        same += "color: red; font-size: 12px; ";
    hostile("long declaration list (same names)", [&] { css::parseStylesheet("p{" + same + "}", map); });
    hostile("rgb( and 10 MB of digits", [&] {
        css::RgbColor color;
        css::parseRgbColor("rgb(" + std::string(n, '7'), color);
    });
    hostile("10 MB font size digits", [&] {
        short size;
        css::parseFontSize(std::string(n, '7') + "px", size);
    });
    std::string group;
    for (int i = 0; group.size() < n / 2; ++i)
        group += (i ? ",a" : "a") + std::to_string(i);
    hostile("group with a 5 MB body", [&] { css::parseStylesheet(group + "{" + std::string(n / 2, 'x') + "}", map); });
    // Exit status is 1 only if neither measurement stored anything.
    return stored == 0;
}
