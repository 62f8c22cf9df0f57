// Many scans on one engine at once, as the arbiter's and the reprocessing's
// threads run them, while the downloaded data is updated and the database
// connections flushed: each mail's results stay those of a scan alone.
#include "EngineScanSupport.h"

#include "libengine/DynamicData.h"
#include "libqrl/RuleSet.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace tamrix;
using namespace tamrix::engine;
using engine_test::EngineKit;
using engine_test::PythonMails;

namespace {

// Each thread starts at its own offset into these mails, so at any moment different mails are
// being scanned side by side.
const std::vector<std::string> CONCURRENT_CORPUS = {"nested", "report", "zip-lower", "iframe", "size-12",
                                                    "bounce-report", "not-zip", "gtube", "invoice"};
// The arbiter's scanning threads and the reprocessing's.
const int ARBITER_THREADS = 32;
const int REPROCESS_THREADS = 10;
// Each thread scans the whole corpus this many times.
const int ROUNDS = 3;

// The texts keep the order of request.results, so a comparison checks the order of the results as
// well as their content.
std::vector<std::string> scannedTexts(EngineKit& kit, const mime::Email& email, sdkbase::MemoryManager& manager)
{
    ScanRequest request;
    request.memoryManager = &manager;
    request.features.set(sdkbase::types::SCAN_FEATURE_SPAM);
    request.features.set(sdkbase::types::SCAN_FEATURE_OUTBREAK);
    kit.engine.scanEmail(&email, &request, "id");
    std::vector<std::string> texts;
    for (const ScanResult& result : request.results)
        texts.push_back(engine_test::resultText(result));
    return texts;
}

} // namespace

TEST(ConcurrentScanTest, ResultsOfOneThreadUnderLoadAndUpdates)
{
    if (!PythonMails::instance().ok())
        GTEST_SKIP() << "the mails of mails.py could not be written";
    EngineConfig config;
    config.enableGtube = true;
    config.dangerousExtensions = {".exe", ".zip"};
    EngineKit kit(config);
    // The later updates bring the same rules and variables under new
    // revisions: each replaces the snapshot without changing a result.
    kit.client.setUpdateAnswer(engine_test::fullAnswer(1, 1, 0));
    // The expected texts are taken after this first update and on one thread, so every later scan
    // is compared with a lone scan under the same rules.
    ASSERT_TRUE(kit.engine.update(true));
    std::vector<base::UniquePtr<mime::Email>> mails;
    std::vector<std::vector<std::string>> expected;
    for (const std::string& name : CONCURRENT_CORPUS) {
        mails.emplace_back(new mime::Email(mime_test::parsed(PythonMails::instance().mail(name))));
        expected.push_back(scannedTexts(kit, *mails.back(), kit.manager));
    }

    std::atomic<bool> scanning(true);
    std::atomic<int> mismatches(0);
    std::atomic<int> failures(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < ARBITER_THREADS + REPROCESS_THREADS; ++t)
        threads.emplace_back([&, t] {
            // Each thread uses a memory manager of its own, since each caller of scanEmail
            // supplies one.
            sdkbase::MemoryManager manager;
            for (int round = 0; round < ROUNDS; ++round)
                for (std::size_t i = 0; i < mails.size(); ++i) {
                    // With 9 mails, thread 11 begins at mail (0 + 11) % 9 = 2.
                    const std::size_t m = (i + static_cast<std::size_t>(t)) % mails.size();
                    try {
                        if (scannedTexts(kit, *mails[m], manager) != expected[m])
                            ++mismatches;
                    } catch (...) {
                        ++failures;
                    }
                }
        });
    std::thread upkeep([&] {
        // Revisions start at 2, so each answer is newer than the first update's revision 1 and
        // replaces the snapshot.
        std::uint32_t revision = 2;
        while (scanning) {
            kit.client.setUpdateAnswer(engine_test::fullAnswer(revision, revision, 0));
            ++revision;
            kit.engine.update(true);
            kit.engine.flushResources();
            std::this_thread::yield();
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    // The upkeep loop stops only after all scanning threads have joined, so updates and flushes
    // overlap the scans.
    scanning = false;
    upkeep.join();
    EXPECT_EQ(0, mismatches.load());
    EXPECT_EQ(0, failures.load());
    // The upkeep thread must have flushed the client and installed a rule revision above 1.
    EXPECT_GT(kit.client.flushes(), 0u);
    EXPECT_GT(kit.engine.dynamicData().data().rules->revision(), 1u);
    // No dumped entity file may be left in the working directory.
    EXPECT_EQ(std::vector<std::string>(), engine_test::filesNamed(kit.work.path(), "entity-"));
}
