// The structural fingerprint of whole mails: the same code across runs and
// threads, one code for mails that differ only in their words' letters and
// numbers' digits, another when the structure changes.
#include "libmime/Email.h"
#include "libmime/MemoryStore.h"
#include "libsdkbase/Fingerprint.h"
#include "libstructure/Fingerprint.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace tamrix;
using sdkbase::Fingerprint;

namespace {

// Eight threads of twenty scans each, so 160 scans run alongside one another, each compared with
// the code of the first run.
const unsigned int SCAN_THREADS = 8;
const unsigned int SCANS_PER_THREAD = 20;

// Parsed as the arbiter parses mails.
Fingerprint codeOf(const std::string& text)
{
    // scan() reads the parsed Email, not the raw text, so codeOf covers the path from parsing to
    // fingerprint.
    mime::Email mail;
    mail.parse(base::make_shared<mime::MemoryStore>(text.data(), text.size()),
               mime::allParserFlags(), mime::Entity::MAX_DEPTH);
    return structure::scan(mail);
}

// Builds a multipart/alternative mail with boundary b that holds a plain part and an HTML part.
// extraPart adds a base64 image/gif part before the closing --b--, so that part stays inside the
// multipart.
std::string mailOf(const std::string& subject, const std::string& plain, const std::string& html,
                   bool extraPart = false)
{
    std::string text = "From: Ann <ann@example.com>\r\nTo: bob@example.org\r\n"
                       "Subject: " +
                       subject +
                       "\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/alternative; boundary=b\r\n\r\n"
                       "--b\r\nContent-Type: text/plain\r\n\r\n" +
                       plain + "\r\n--b\r\nContent-Type: text/html\r\n\r\n" + html + "\r\n";
    if (extraPart)
        text += "--b\r\nContent-Type: image/gif\r\n"
                "Content-Transfer-Encoding: base64\r\n\r\nR0lG\r\n";
    return text + "--b--\r\n";
}

// Both bodies carry words, the number 123 and the same link, so the second test can swap letters
// and digits without touching the shape.
const char* const PLAIN = "Hello world 123, see http://example.com/offer today.\r\n";
const char* const HTML = "<html><style>p{color:red}</style><body><p style='font-size:12px'>"
                         "Hello <b>world</b> 123</p><a href='http://example.com/offer'>go</a>"
                         "</body></html>";

} // namespace

TEST(StructureScanTest, SameCodeAcrossRunsAndThreads)
{
    const std::string text = mailOf("Cheap offer 42", PLAIN, HTML);
    // The reference must not be ZERO, and a second scan on this thread must repeat it before the
    // threads compare against it.
    const Fingerprint expected = codeOf(text);
    EXPECT_NE(expected, Fingerprint::ZERO);
    EXPECT_EQ(codeOf(text), expected);

    std::vector<std::thread> threads;
    // Each thread counts into its own slot, found through the captured index, so no counter is
    // shared; the counts are read only after every join.
    std::vector<int> mismatches(SCAN_THREADS, 0);
    for (unsigned int index = 0; index < SCAN_THREADS; ++index) {
        threads.emplace_back([&, index]() {
            for (unsigned int scan = 0; scan < SCANS_PER_THREAD; ++scan) {
                if (codeOf(text) != expected)
                    ++mismatches[index];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (unsigned int index = 0; index < SCAN_THREADS; ++index)
        EXPECT_EQ(mismatches[index], 0) << "thread " << index;
}

TEST(StructureScanTest, WordsAndNumbersDoNotCountButStructureDoes)
{
    const Fingerprint base = codeOf(mailOf("Cheap offer 42", PLAIN, HTML));
    // Other letters and digits, same shape.
    EXPECT_EQ(codeOf(mailOf("Quiet lemon 97",
                            "Jumbo xyzzy 987, see http://example.com/offer today.\r\n",
                            "<html><style>p{color:red}</style><body><p style='font-size:12px'>"
                            "Jumbo <b>xyzzy</b> 987</p><a href='http://example.com/offer'>go</a>"
                            "</body></html>")),
              base);

    struct Change {
        const char* name;
        std::string mail;
    };
    // Each change alters structure rather than letters: a second plain paragraph, a query on the
    // link, or a third MIME part. Each must move the code away from base.
    const Change changes[] = {
        {"paragraph", mailOf("Cheap offer 42",
                             std::string(PLAIN) + "\r\nA second paragraph here.\r\n", HTML)},
        {"query", mailOf("Cheap offer 42",
                         "Hello world 123, see http://example.com/offer?id=7 today.\r\n", HTML)},
        {"part", mailOf("Cheap offer 42", PLAIN, HTML, true)},
    };
    for (const Change& change : changes)
        EXPECT_NE(codeOf(change.mail), base) << change.name;
}
