// Measures the spam engine's scan of one mail over a generated corpus of
// 400 mails (plain text, HTML, PNG images, ZIP archives and other
// attachments; about 50 KB on average, every hundredth of 2 MB), three ways:
// content analysis alone (converter driving and the report request built,
// not sent), the whole scanEmail over the in-memory database, and the whole
// scanEmail against the fake classification-database server of the
// client's tests (Python, on 127.0.0.1), each with 1 and with 42 scanning
// threads. Prints mails per second, MB/s, p50 and p99 latency per mail and
// the peak resident memory of each run (the peak is reset before it).
// Run by hand; takes a minute or so.
#include "libbase/StringTools.h"
#include "libbase/tests/TempDir.h"
#include "libconverter/ConverterFactory.h"
#include "libconverter/ConverterResult.h"
#include "libengine/DynamicData.h"
#include "libengine/Engine.h"
#include "libengine/EngineConfig.h"
#include "libengine/MemoryDatabaseClient.h"
#include "libengine/PoolDatabaseClient.h"
#include "libengine/ScanRequest.h"
#include "liblinks/LinkExtractorSet.h"
#include "liblog/Log.h"
#include "libmime/Email.h"
#include "libmime/MemoryStore.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsdkbase/MemoryManager.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace tamrix;

namespace {

constexpr int MAILS = 400;
// Most mails hold 15 to 45 KB of text; every hundredth about 2 MB, just
// within the default DYNAMIC_MAX_MAIL_SIZE so that every mail is analysed.
constexpr std::size_t MAIL_BYTES = 30 * 1024;
// This size is used for mails 99, 199, 299 and 399, the four with n % LARGE_EVERY == LARGE_EVERY -
// 1.
constexpr std::size_t LARGE_BYTES = 1900 * 1000;
constexpr int LARGE_EVERY = 100;
// Every kind of run is made once per entry.
const int THREAD_COUNTS[] = {1, 42};

// Bytes of a small PNG image, used as the image attachment.
const std::string PNG = base::hexDecode(
    "89504e470d0a1a0a0000000d49484452000000020000000308020000003688"
    "49d60000001649444154789c63fccf000303030c4c0c0c0c0c0000000d1d0103"
    "6ac29be90000000049454e44ae426082");

// Encodes each three bytes as four characters and pads a missing second or third byte with '='.
// For example, two remaining bytes give three characters and one '='. After 19 groups, which is 76
// characters, CR LF ends the line. A final CR LF always follows.
std::string base64(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t line = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned int a = static_cast<unsigned char>(bytes[i]);
        const unsigned int b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const unsigned int c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        out += alphabet[a >> 2];
        out += alphabet[((a & 3) << 4) | (b >> 4)];
        out += i + 1 < bytes.size() ? alphabet[((b & 15) << 2) | (c >> 6)] : '=';
        out += i + 2 < bytes.size() ? alphabet[c & 63] : '=';
        if (++line == 19) {
            out += "\r\n";
            line = 0;
        }
    }
    return out + "\r\n";
}

// Appends the low bytes of value, least significant first. For example, le(out, 20, 2) appends
// 0x14 and then 0x00.
void le(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A stored ZIP archive; the member data is not checked by the engine, so
// its CRC stays 0.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& members)
{
    // Local headers, with their names and data, go to local, and central entries go to central.
    // Each central entry repeats the member's sizes and records its local header's offset. That
    // offset is taken before the header is appended.
    std::string local;
    std::string central;
    for (const auto& member : members) {
        const auto offset = static_cast<std::uint32_t>(local.size());
        const auto size = static_cast<std::uint32_t>(member.second.size());
        const auto nameLength = static_cast<std::uint32_t>(member.first.size());
        le(local, 0x04034b50, 4);
        // Compressed and uncompressed sizes are the same, since the data is stored as is.
        le(local, 20, 2), le(local, 0, 2), le(local, 0, 2), le(local, 0, 4), le(local, 0, 4);
        le(local, size, 4), le(local, size, 4), le(local, nameLength, 2), le(local, 0, 2);
        local += member.first + member.second;
        le(central, 0x02014b50, 4);
        le(central, 20, 2), le(central, 20, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 4);
        le(central, 0, 4), le(central, size, 4), le(central, size, 4), le(central, nameLength, 2);
        le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 4);
        le(central, offset, 4);
        central += member.first;
    }
    // The central directory follows the local data directly, so its start in the end record is
    // local.size(). The member count is written twice, keeping only its low 16 bits.
    std::string archive = local + central;
    le(archive, 0x06054b50, 4);
    le(archive, 0, 2), le(archive, 0, 2), le(archive, static_cast<std::uint32_t>(members.size()), 2);
    le(archive, static_cast<std::uint32_t>(members.size()), 2);
    le(archive, static_cast<std::uint32_t>(central.size()), 4), le(archive, static_cast<std::uint32_t>(local.size()), 4);
    le(archive, 0, 2);
    return archive;
}

// Appends random vocabulary entries until the text reaches bytes. About one separator in twelve is
// a line break, and the result always ends with CR LF. Two entries are links, so extraction has
// work in every text.
std::string words(std::mt19937& random, std::size_t bytes)
{
    static const char* vocabulary[] = {"offer", "meeting", "invoice", "http://www.example.com/a", "report",
                                       "please", "tomorrow", "www.shop.example.net/deal", "price", "the"};
    std::string text;
    while (text.size() < bytes) {
        text += vocabulary[random() % 10];
        text += (random() % 12 == 0) ? "\r\n" : " ";
    }
    return text + "\r\n";
}

std::string mailOf(int n, std::mt19937& random)
{
    // For n = 99 the size is LARGE_BYTES. Otherwise it is 15,360 plus a random remainder below
    // 30,720.
    const std::size_t size = n % LARGE_EVERY == LARGE_EVERY - 1 ? LARGE_BYTES : MAIL_BYTES / 2 + random() % MAIL_BYTES;
    // Building the boundary from n makes it unique within the corpus.
    const std::string boundary = "b-" + std::to_string(n);
    std::string mail = "From: a@example.com\r\nTo: b@example.org\r\nSubject: Mail " + std::to_string(n) +
                       "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    // Each header argument already ends with CR LF, so the added CR LF forms the blank line before
    // the body.
    const auto part = [&](const std::string& header, const std::string& body) {
        mail += "--" + boundary + "\r\n" + header + "\r\n" + body;
    };
    // n % 4 picks the kind: plain text; HTML; text with a PNG and a Base64 binary of three
    // quarters of size; or text with a ZIP. The ZIP holds a half-size readme and a setup.exe
    // member, whose extension is the one listed in dangerousExtensions in main.
    switch (n % 4) {
    case 0:
        part("Content-Type: text/plain\r\n", words(random, size));
        break;
    case 1:
        part("Content-Type: text/html\r\n",
             "<html><body><p>" + words(random, size) + "</p><a href=\"http://www.example.com/x\">x</a></body></html>\r\n");
        break;
    case 2:
        part("Content-Type: text/plain\r\n", words(random, 2000));
        part("Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
             "Content-Disposition: attachment; filename=\"dot.png\"\r\n",
             base64(PNG));
        part("Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
             "Content-Disposition: attachment; filename=\"data.bin\"\r\n",
             base64(words(random, size * 3 / 4)));
        break;
    default:
        part("Content-Type: text/plain\r\n", words(random, 2000));
        part("Content-Type: application/zip\r\nContent-Transfer-Encoding: base64\r\n"
             "Content-Disposition: attachment; filename=\"files.zip\"\r\n",
             base64(zipOf({{"readme.txt", words(random, size / 2)}, {"setup.exe", "MZ"}})));
        break;
    }
    return mail + "--" + boundary + "--\r\n";
}

// The peak resident size since the last reset, in KiB; the reset makes
// the next run's peak its own.
long peakKib()
{
    // VmHWM is given in kB. stol skips the blanks after the prefix, and -1 means the line was not
    // found.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::stol(line.substr(6));
    return -1;
}

void resetPeak()
{
    // Writing 5 to clear_refs resets the process's peak resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// texts[i] is the source text of mails[i], and bytes is the sum of the text sizes.
struct Corpus {
    std::vector<std::string> texts;
    std::vector<mime::Email> mails;
    std::size_t bytes = 0;
};

void run(const char* name, const Corpus& corpus, int threads,
         const std::function<void(const mime::Email&, std::uint64_t, sdkbase::MemoryManager&)>& scan)
{
    resetPeak();
    std::vector<double> latencies(corpus.mails.size());
    // Workers take mail indices from next with an atomic increment. Each mail is therefore scanned
    // exactly once across all threads, and each latencies slot is written by one thread only.
    std::atomic<std::size_t> next(0);
    std::atomic<int> failures(0);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // One MemoryManager per thread is reused for every mail that thread scans.
            sdkbase::MemoryManager manager;
            for (std::size_t i; (i = next++) < corpus.mails.size();) {
                const auto begin = std::chrono::steady_clock::now();
                try {
                    scan(corpus.mails[i], corpus.texts[i].size(), manager);
                } catch (...) {
                    ++failures;
                }
                latencies[i] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                                   .count();
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    // Wall time, from before the threads start until all of them have joined.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    // With 400 mails, p50 is the latency at sorted index 200 and p99 the one at index 396.
    std::printf("%-22s threads=%2d mails/s=%7.0f MB/s=%7.1f p50=%7.2f ms p99=%8.2f ms peak-rss=%ld KiB "
                "failures=%d\n",
                name, threads, corpus.mails.size() / seconds, corpus.bytes / seconds / 1e6,
                latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100], peakKib(), failures.load());
}

// mailSize is the size of the source text, and only the spam feature is requested.
engine::ScanRequest requestFor(std::uint64_t size, sdkbase::MemoryManager& manager)
{
    engine::ScanRequest request;
    request.memoryManager = &manager;
    request.mailSize = size;
    request.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
    request.mailFrom = net::EmailAddress("a", "example.com");
    request.rcptTos = {net::EmailAddress("b", "example.org")};
    return request;
}

} // namespace

int main()
{
    Corpus corpus;
    // The fixed seed gives the same corpus on every run.
    std::mt19937 random(7);
    for (int n = 0; n < MAILS; ++n) {
        corpus.texts.push_back(mailOf(n, random));
        corpus.bytes += corpus.texts.back().size();
    }
    // All mails are parsed up front, so parsing lies outside every timed run.
    for (const std::string& text : corpus.texts) {
        corpus.mails.emplace_back();
        corpus.mails.back().parse(
            base::SharedPtr<mime::Store>(new mime::MemoryStore(text.data(), text.size())), mime::allParserFlags(),
            mime::Entity::UNLIMITED_DEPTH);
    }
    std::printf("corpus: %d mails, %.1f MB, %.1f KB on average\n", MAILS, corpus.bytes / 1e6,
                corpus.bytes / 1024.0 / MAILS);

    base::test::TempDir work;
    engine::EngineConfig config;
    config.workDirectory = io::Path(work.path());
    // Only the .exe extension is listed as dangerous; the ZIP mails carry a member with it.
    config.dangerousExtensions = {".exe"};
    engine::MemoryDatabaseClient memory;
    engine::Engine inMemory(memory, config, log::Log());

    for (int threads : THREAD_COUNTS)
        run("content analysis", corpus, threads,
            [&](const mime::Email& email, std::uint64_t size, sdkbase::MemoryManager& manager) {
                // Takes the engine's dynamic data once per mail. Its variables and link extractors
                // feed every step below.
                const engine::DynamicData::Data data = inMemory.dynamicData().data();
                engine::ScanRequest request = requestFor(size, manager);
                converter::ResultTree tree(new converter::ConverterResult(converter::CONVERTER_MIME));
                std::uint32_t counter = 0;
                // The steps run in this order: prepare the tree from the mail, run the converters
                // up to the configured recursion depth, finalize (which may set display), then
                // build the report request. The request is built but never sent.
                try {
                    inMemory.prepareConverterData(email, tree.root(), counter, manager, *data.variables);
                    const converter::ConverterFactory factory(*data.linkExtractors, *data.variables, manager, false,
                                                              false);
                    inMemory.runConverters(factory, tree.root(), request.features,
                                           data.variables->get(sdkbase::DYNAMIC_MAX_SCAN_RECURSION_DEPTH));
                    const converter::ResultNode* display = nullptr;
                    inMemory.finalizeConverterData(tree, request, display);
                    svproto::ReportRequest report;
                    inMemory.constructReportRequest(report, email, tree, display, *data.linkExtractors, request, true);
                } catch (...) {
                    // Cleanup runs whether or not a step throws. The exception is rethrown so that
                    // run counts it as a failure.
                    inMemory.cleanupConverterData(tree.root());
                    throw;
                }
                inMemory.cleanupConverterData(tree.root());
            });
    for (int threads : THREAD_COUNTS)
        run("scanEmail, in memory", corpus, threads,
            [&](const mime::Email& email, std::uint64_t size, sdkbase::MemoryManager& manager) {
                engine::ScanRequest request = requestFor(size, manager);
                inMemory.scanEmail(&email, &request, std::string());
            });

    svproto::test::FakeSvdbServer server;
    // Without the fake server the network runs are skipped, and the program still exits with 0
    // after printing the reason.
    if (!server.started()) {
        std::printf("fake server not started: %s\n", server.failure().c_str());
        return 0;
    }
    svproto::SvdbClientPoolConfig pool;
    // Copies the test client settings into the base part of the pool configuration and leaves the
    // pool's own fields as they are.
    static_cast<svproto::SvdbClientConfig&>(pool) = svproto::test::TestKeys::instance().clientConfig();
    // Points the pool at the fake server on the loopback address and the port it reports.
    pool.servers[1].push_back(net::HostPort("127.0.0.1", server.port()));
    engine::PoolDatabaseClient client(net::DefaultSocketFactory::instance(), net::DefaultResolver::instance(), pool);
    // Uses the same config, and so the same work directory, as the in-memory engine.
    engine::Engine overNetwork(client, config, log::Log());
    for (int threads : THREAD_COUNTS)
        run("scanEmail, fake server", corpus, threads,
            [&](const mime::Email& email, std::uint64_t size, sdkbase::MemoryManager& manager) {
                engine::ScanRequest request = requestFor(size, manager);
                overNetwork.scanEmail(&email, &request, std::string());
            });
    return 0;
}
