// Measures the HTML library on 1,000 generated HTML mails of about 50 KB
// each (newsletter-like: tables, nested inline markup, links, entities,
// styles, comments, some bad nesting): megabytes per second of CPU time for
// the tokeniser alone and for the tree builder. Prints one line per
// measurement; takes a few seconds.
#include "libhtml/DocumentParser.h"
#include "libhtml/LimitExceeded.h"
#include "libhtml/StreamParser.h"

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace tamrix;

namespace {

// Each mail is parsed ROUNDS times in both measurements, so the byte count used for the MB/s
// figures is multiplied by ROUNDS.
constexpr int MAILS = 1000;
constexpr std::size_t MAIL_BYTES = 50 * 1024;
constexpr int ROUNDS = 3;

// Reads the CPU time of the whole process, all threads together, from CLOCK_PROCESS_CPUTIME_ID, so
// time spent waiting is not counted. Only differences between two readings are used.
double cpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

class Generator {
public:
    // A fixed seed makes every run generate the same corpus, so figures stay comparable between
    // runs.
    explicit Generator(unsigned seed) : m_random(seed) {}

    // Appends whole sections until the size reaches MAIL_BYTES, so a mail overshoots 50 KiB by up
    // to one section plus the closing tags.
    std::string mail()
    {
        std::string out =
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head>"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
            "<title>" + words(6) + "</title><style type=\"text/css\">\n"
            "body { font-family: Arial; color: #333333 } .hidden { display: none }\n"
            "</style></head>\n<body bgcolor=\"#ffffff\">\n";
        while (out.size() < MAIL_BYTES)
            out += section();
        return out + "</body></html>\n";
    }

private:
    // Takes the generator output modulo n, so the result lies in 0 to n-1; n must not be 0.
    unsigned pick(unsigned n) { return m_random() % n; }

    // Joins n random entries of WORDS. The first entry has no separator. Each later one is
    // preceded by a space with chance 8/9, or by a line break and two spaces with chance 1/9. The
    // argument of pick(25) matches the 25 entries of WORDS.
    std::string words(unsigned n)
    {
        static const char* const WORDS[] = {
            "offer", "free", "price", "today", "only", "click", "here", "your", "account",
            "the", "and", "of", "to", "newsletter", "unsubscribe", "&amp;", "&nbsp;", "&euro;",
            "caf&eacute;", "50%", "&#169;", "save", "money", "limited", "time"};
        std::string out;
        for (unsigned i = 0; i < n; ++i)
            out += std::string(i ? (pick(9) ? " " : "\n  ") : "") + WORDS[pick(25)];
        return out;
    }

    // The href carries a random number and an escaped ampersand, while target has an unquoted
    // value, so both attribute forms occur.
    std::string link()
    {
        return "<a href=\"http://www.example.test/track?id=" + std::to_string(m_random()) +
               "&amp;u=" + std::to_string(pick(100000)) + "\" target=_blank><font color=\"#0000ff\">" +
               words(2 + pick(3)) + "</font></a>";
    }

    // Writes 5 to 24 words, then 0 to 3 inline inserts, each picked from five kinds with equal
    // chance.
    std::string paragraph()
    {
        std::string out = "<p style=\"margin:0 0 10px 0\">" + words(5 + pick(20));
        for (unsigned i = 0, n = pick(4); i < n; ++i) {
            switch (pick(5)) {
            case 0:
                out += " <b>" + words(1 + pick(4)) + "</b> ";
                break;
            case 1:
                out += " <i><span class=\"s" + std::to_string(pick(9)) + "\">" + words(2) +
                       "</span></i> ";
                break;
            case 2:
                out += " " + link() + " ";
                break;
            case 3:
                out += "<br>\n" + words(3);
                break;
            default:
                // Misnested, as mail editors write it.
                out += " <b>" + words(2) + "<div>" + words(3) + "</div>" + words(1) + "</b>";
            }
        }
        return out + "</p>\n";
    }

    std::string section()
    {
        // Picks one of four kinds with equal chance: a layout table, a comment followed by a
        // hidden div, a list, or a centred div with two paragraphs.
        switch (pick(4)) {
        case 0: {
            std::string out = "<table width=\"600\" cellpadding=0 cellspacing=0 border=0>\n";
            // Builds 1 to 4 rows of 1 to 3 cells; each cell holds a one-pixel image followed by a
            // paragraph.
            for (unsigned r = 0, rows = 1 + pick(4); r < rows; ++r) {
                out += "<tr>";
                for (unsigned c = 0, cells = 1 + pick(3); c < cells; ++c)
                    out += "<td valign=top><img src=\"http://img.example.test/" +
                           std::to_string(pick(1000)) + ".gif\" width=1 height=1>" + paragraph() +
                           "</td>";
                out += "</tr>\n";
            }
            return out + "</table>\n";
        }
        case 1:
            return "<!-- section " + std::to_string(pick(100)) + " -->\n<div class=\"hidden\">" +
                   words(10) + "</div>\n";
        case 2: {
            std::string out = "<ul>";
            for (unsigned i = 0, n = 1 + pick(5); i < n; ++i)
                out += "<li>" + words(3 + pick(6)) + (pick(2) ? "</li>" : "") + "\n";
            return out + "</ul>\n";
        }
        default:
            return "<div align=center>" + paragraph() + paragraph() + "</div>\n";
        }
    }

    std::mt19937 m_random;
};

// Counts every callback and does nothing else, so the first measurement covers the tokeniser
// without any tree building. events keeps growing over all rounds.
class NullTokeniser : public html::StreamParser {
public:
    std::uint64_t events = 0;

protected:
    void onXmlDeclaration(const std::string&, const Attributes&) override { ++events; }
    void onDeclaration(const std::string&, const std::string&) override { ++events; }
    void onComment(const std::string&) override { ++events; }
    void onText(const std::string&) override { ++events; }
    void onCdata(const std::string&) override { ++events; }
    void onOpen(const std::string&, const Attributes&) override { ++events; }
    void onClose(const std::string&) override { ++events; }
};

} // namespace

int main()
{
    // All mails are generated before timing starts, so generation cost stays out of both figures.
    Generator generator(2024);
    std::vector<std::string> mails;
    std::uint64_t bytes = 0;
    for (int i = 0; i < MAILS; ++i) {
        mails.push_back(generator.mail());
        bytes += mails.back().size();
    }
    // With 1,000 mails of just over 51,200 bytes and 3 rounds, this comes to about 146 megabytes
    // of 1,048,576 bytes each.
    const double megabytes = static_cast<double>(bytes) * ROUNDS / (1024.0 * 1024.0);
    std::printf("%d mails, %.1f MB in all, %d rounds\n", MAILS,
                static_cast<double>(bytes) / (1024.0 * 1024.0), ROUNDS);

    // One tokeniser object is reused for every parse call.
    NullTokeniser tokeniser;
    double start = cpuSeconds();
    for (int round = 0; round < ROUNDS; ++round)
        for (const std::string& mail : mails)
            tokeniser.parse(mail);
    double used = cpuSeconds() - start;
    std::printf("tokeniser alone:   %8.1f MB/s (%llu events)\n", megabytes / used,
                static_cast<unsigned long long>(tokeniser.events));

    html::DocumentParser parser;
    std::uint64_t nodes = 0;
    int limits = 0;
    start = cpuSeconds();
    for (int round = 0; round < ROUNDS; ++round)
        for (const std::string& mail : mails) {
            try {
                // A mail that throws LimitExceeded adds no nodes, but its time is still counted.
                // limits counts each failing parse, so a mail that fails in every round counts
                // ROUNDS times.
                nodes += parser.parse(mail).size();
            } catch (const html::LimitExceeded&) {
                ++limits;
            }
        }
    used = cpuSeconds() - start;
    std::printf("with tree builder: %8.1f MB/s (%llu nodes, %d limits)\n", megabytes / used,
                static_cast<unsigned long long>(nodes), limits);
    return 0;
}
