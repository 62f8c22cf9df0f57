// Measures the MIME library on the mails the gateway handles: 1,000 mails of
// about 50 KB and 10 mails of about 10 MB (a text part, an HTML part and a
// Base64 attachment in a multipart/mixed, CR LF line ends), each parsed from
// a memory store and written out twice: once after a header edit of the top
// entity (the bodies are copied as they are) and once after a header edit of
// a part (the delimiters are written anew). Prints MB/s of each step and the
// peak resident memory of the process. Takes a few seconds.
#include "libbase/SharedPtr.h"
#include "libio/Device.h"
#include "libio/OutputStream.h"
#include "libmime/Email.h"
#include "libmime/MemoryStore.h"
#include "libmime/ParserFlags.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace tamrix;

namespace {

// Counts what is written and drops it.
class NullDevice : public io::Device {
public:
    // The device is opened write-only, and read always returns 0 bytes.
    NullDevice() : io::Device(io::OpenMode(io::OPEN_WRITE)) {}
    std::size_t read(void*, std::size_t) override { return 0; }
    // Reports every byte as written, so the stream never sees a short write. m_count then gives
    // the size of each dump for the MB/s figures.
    std::size_t write(const void*, std::size_t size) override
    {
        m_count += size;
        return size;
    }
    void flush() override {}
    // Matches the 64 KiB buffer given to each OutputStream below.
    std::size_t blockSize() const override { return 65536; }
    std::size_t count() const { return m_count; }

private:
    std::size_t m_count = 0;
};

// Appends lines of 76 random Base64 characters plus CR LF until the text reaches size, so the
// result can exceed size by up to one line. The reserve adds the two line-end bytes per 76
// characters, which is 1/38 of size.
std::string base64Lines(std::mt19937& random, std::size_t size)
{
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(size + size / 38);
    while (text.size() < size) {
        for (int i = 0; i < 76; ++i)
            text.push_back(ALPHABET[random() & 63]);
        text += "\r\n";
    }
    return text;
}

// Fills each line with words until it is at least 70 bytes long, then ends it with CR LF. The loop
// stops once the text reaches size.
std::string textLines(std::mt19937& random, std::size_t size)
{
    static const char* const WORDS[] = {"mail", "gateway", "report", "quarterly", "numbers", "the",
                                        "meeting", "tomorrow", "attached", "please", "find", "r\xc3\xa9sum\xc3\xa9"};
    std::string text;
    while (text.size() < size) {
        std::string line;
        while (line.size() < 70)
            line += std::string(WORDS[random() % 12]) + " ";
        text += line + "\r\n";
    }
    return text;
}

// Gives a tenth of size to each text part and the remaining eight tenths to the attachment. For
// 50,000 bytes that is 5,000 + 5,000 + 40,000, plus the fixed headers and delimiters.
std::string mail(std::mt19937& random, std::size_t size)
{
    const std::size_t text = size / 10;
    return "Received: from sender.example.test ([192.0.2.1]) by gateway.example.test\r\n"
           "\twith ESMTP id 4711; Mon, 1 Jan 2024 10:00:00 +0000\r\n"
           "From: Sender <sender@example.test>\r\n"
           "To: Recipient <rcpt@example.test>\r\n"
           "Subject: the quarterly report\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"----=_Part_0_12345\"\r\n"
           "\r\n"
           "This is a multi-part message in MIME format.\r\n"
           "------=_Part_0_12345\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n"
           "Content-Transfer-Encoding: 8bit\r\n"
           "\r\n" +
           textLines(random, text) +
           "\r\n------=_Part_0_12345\r\n"
           "Content-Type: text/html; charset=utf-8\r\n"
           "Content-Transfer-Encoding: 8bit\r\n"
           "\r\n<html><body>" +
           textLines(random, text) +
           "</body></html>\r\n"
           "------=_Part_0_12345\r\n"
           "Content-Type: application/pdf; name=\"report.pdf\"\r\n"
           "Content-Disposition: attachment; filename=\"report.pdf\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "\r\n" +
           base64Lines(random, size - 2 * text) + "------=_Part_0_12345--\r\n";
}

// On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes of 1,048,576 bytes.
double peakMegabytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(const char* name, unsigned int count, std::size_t size)
{
    // Seeding with count gives each run its own corpus, the same on every call.
    std::mt19937 random(count);
    std::vector<base::SharedPtr<mime::Store>> stores;
    std::size_t total = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const std::string text = mail(random, size);
        total += text.size();
        stores.push_back(base::SharedPtr<mime::Store>(new mime::MemoryStore(text.data(), text.size())));
    }
    const double megabytes = total / 1e6;
    // The peak is taken once the inputs exist, so the later difference shows what parsing and
    // writing add on top.
    const double inputs = peakMegabytes();

    std::vector<mime::Email> mails(count);
    auto start = std::chrono::steady_clock::now();
    for (unsigned int i = 0; i < count; ++i)
        mails[i].parse(stores[i], mime::allParserFlags(), 100);
    const double parse = seconds(start);

    NullDevice edited;
    start = std::chrono::steady_clock::now();
    // The header edit stays on each mail, so the next loop writes mails that carry both edits.
    for (mime::Email& email : mails) {
        email.header().prepend("X-tidmark-type", "clean");
        // A fresh stream per mail is flushed before the next one, so every byte reaches the device
        // inside the timed loop.
        io::OutputStream stream(edited, 65536);
        email.dump(stream);
        stream.flush();
    }
    const double headerEdit = seconds(start);

    NullDevice rewritten;
    start = std::chrono::steady_clock::now();
    for (mime::Email& email : mails) {
        // Needs a first part in every mail; each generated mail has three.
        email.part(0).header().append("X-Scanned", "yes");
        io::OutputStream stream(rewritten, 65536);
        email.dump(stream);
        stream.flush();
    }
    const double partEdit = seconds(start);

    std::printf("%s (%.1f MB):\n"
                "  parse                       %8.1f MB/s\n"
                "  write after a header edit   %8.1f MB/s\n"
                "  write with new delimiters   %8.1f MB/s\n"
                "  peak memory %.1f MB, of which %.1f MB beyond the mails themselves\n",
                name, megabytes, megabytes / parse, edited.count() / 1e6 / headerEdit,
                rewritten.count() / 1e6 / partEdit, peakMegabytes(), peakMegabytes() - inputs);
}

} // namespace

// Each run in a process of its own, so that each has its own peak memory.
int main()
{
    const struct {
        const char* name;
        unsigned int count;
        std::size_t size;
    } RUNS[] = {{"1,000 mails of 50 KB", 1000, 50 * 1000}, {"10 mails of 10 MB", 10, 10 * 1000 * 1000}};
    for (const auto& r : RUNS) {
        // Flushing before fork keeps buffered output from being copied into the child and printed
        // twice.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            run(r.name, r.count, r.size);
            std::fflush(stdout);
            // _exit skips the exit handlers and stdio cleanup of the copied process state, which
            // is why output is flushed by hand just before.
            _exit(0);
        }
        int status = 0;
        // Stops with exit code 1 at the first run that cannot fork, cannot be waited for, ends by
        // a signal or exits nonzero.
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", r.name);
            return 1;
        }
    }
    return 0;
}
