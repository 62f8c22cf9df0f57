// The updater and its cache file against a scripted database: the first
// fetch, due and forced cycles, a clock that was ahead, damaged files,
// failed fetches, the file's exact length and the files it refuses.
#include "EngineTestSupport.h"

#include "libengine/EngineConfig.h"
#include "libengine/MemoryDatabaseClient.h"
#include "libio/IoException.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::engine;
using engine_test::fullAnswer;

namespace {

// Every updater here uses the default configuration's cache key unless a case passes another, so a
// file written by one updater is read by the next.
const std::string KEY = EngineConfig().cacheKey;

class UpdaterTest : public ::testing::Test {
protected:
    // dir is declared before path, and members are built in declaration order, so the temporary
    // directory exists when path is taken from it.
    UpdaterTest() : path(dir.path("dyndata.dat")) {}

    // Each call builds a fresh Updater over the same file and client, so a later updater reads
    // what an earlier one stored.
    base::UniquePtr<Updater> updater(const std::string& key = KEY)
    {
        return base::UniquePtr<Updater>(new Updater(io::Path(path), client, key));
    }

    // The revisions the newest update request carried, in the order rules, variables, links; {0,
    // 0, 0} marks a fetch made while nothing was held.
    std::vector<std::uint32_t> lastRevisions()
    {
        const std::vector<svproto::UpdateRequest> requests = client.updateRequests();
        if (requests.empty())
            return {};
        const svproto::UpdateRequest& last = requests.back();
        return {last.qrlRevision, last.variableRevision, last.linkRevision};
    }

    base::test::TempDir dir;
    std::string path;
    MemoryDatabaseClient client;
};

} // namespace

TEST_F(UpdaterTest, FirstFetchThenDueAndForcedCycles)
{
    base::UniquePtr<Updater> cycles = updater();
    // Merely building an updater creates the file, empty and with mode 0600.
    EXPECT_EQ(0, engine_test::fileSize(path));
    EXPECT_EQ(0600u, engine_test::fileMode(path));

    client.setUpdateAnswer(fullAnswer(4, 2, 0));
    // First fetch, at 1000.75 with an interval of 300 s.
    EXPECT_TRUE(cycles->update(base::Timeout(300), base::Timestamp(1000.75)));
    EXPECT_EQ((std::vector<std::uint32_t>{0, 0, 0}), lastRevisions());
    EXPECT_EQ(2u, cycles->rules().size());
    // Kept exactly; stored in whole seconds.
    EXPECT_EQ(1000.75, cycles->timestamp().seconds());
    EXPECT_EQ(static_cast<off_t>(engine_test::contentSize(*cycles)), engine_test::fileSize(path));

    // Within the interval nothing is asked, and the file is not touched.
    const std::string stored = dir.read("dyndata.dat");
    ::unlink(path.c_str());
    // 1299.5 is 298.75 s after 1000.75, under the interval, so nothing is asked; the file was
    // unlinked first, so any write would make it reappear.
    EXPECT_FALSE(cycles->update(base::Timeout(300), base::Timestamp(1299.5)));
    EXPECT_EQ(1u, client.updateRequests().size());
    EXPECT_EQ(-1, engine_test::fileSize(path));
    dir.write("dyndata.dat", stored);
    ::chmod(path.c_str(), 0600);

    // 1300.5 is 299.75 s on, still not due; at 1300.75 exactly 300 s have passed, so reaching the
    // interval counts as due, and the same answer again brings nothing new.
    EXPECT_FALSE(cycles->update(base::Timeout(300), base::Timestamp(1300.5)));
    EXPECT_EQ(1u, client.updateRequests().size());
    EXPECT_FALSE(cycles->update(base::Timeout(300), base::Timestamp(1300.75)));
    EXPECT_EQ((std::vector<std::uint32_t>{4, 2, 0}), lastRevisions());
    // A zero timeout makes the cycle due at once, whatever the time: a third request.
    EXPECT_FALSE(cycles->update(base::Timeout(0), base::Timestamp(1300.9)));
    EXPECT_EQ(3u, client.updateRequests().size());

    // Another updater of the directory reads what was stored.
    base::UniquePtr<Updater> other = updater();
    // The last cycles ran at 1300.75 and 1300.9; either is read back from the file as 1300.
    EXPECT_EQ(1300.0, other->timestamp().seconds());
    EXPECT_EQ(4u, other->rules().revision());
    EXPECT_EQ(2u, other->variables().revision());
}

TEST_F(UpdaterTest, FileTimestampAheadOfTheClockIsStale)
{
    client.setUpdateAnswer(fullAnswer(4, 2, 0));
    updater()->update(base::Timeout(0), base::Timestamp(5000));
    base::UniquePtr<Updater> late = updater();
    EXPECT_EQ(5000.0, late->timestamp().seconds());
    // The remembered moment is brought back to now: not due yet.
    EXPECT_FALSE(late->update(base::Timeout(300), base::Timestamp(1000)));
    EXPECT_EQ(1u, client.updateRequests().size());
    // Due: the file's moment lies ahead, so the file is no proof of a
    // recent fetch.
    late->update(base::Timeout(300), base::Timestamp(1300));
    EXPECT_EQ(2u, client.updateRequests().size());
    EXPECT_EQ(1300.0, late->timestamp().seconds());
}

TEST_F(UpdaterTest, DamagedFilesReadAsEmptyAndAreFetchedAgain)
{
    client.setUpdateAnswer(fullAnswer(4, 2, 0));
    updater()->update(base::Timeout(0), base::Timestamp(1000));
    const std::string good = dir.read("dyndata.dat");

    struct Case {
        std::string name;
        std::string bytes;
        std::string key;
    };
    // Each case must read as nothing held: a file with no bytes, one cut to 6 bytes, one missing
    // its last 3 bytes, and a whole file read with another key.
    const std::vector<Case> cases = {
        {"empty", "", KEY},
        {"short", good.substr(0, 6), KEY},
        {"cut in a store", good.substr(0, good.size() - 3), KEY},
        {"other key", good, std::string("\x01\x02\x03\x04", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing replaces the file and its mode, so the mode is set back to the 0600 the updater
        // requires.
        dir.write("dyndata.dat", c.bytes);
        ::chmod(path.c_str(), 0600);
        base::UniquePtr<Updater> reader = updater(c.key);
        EXPECT_EQ(0.0, reader->timestamp().seconds());
        EXPECT_EQ(0u, reader->rules().revision());
        EXPECT_TRUE(reader->rules().empty());
        EXPECT_TRUE(reader->variables().empty());
        // With a timestamp of 0, 2000 is long past the interval, so the update is due and asks
        // from revisions 0.
        EXPECT_TRUE(reader->update(base::Timeout(300), base::Timestamp(2000)));
        EXPECT_EQ((std::vector<std::uint32_t>{0, 0, 0}), lastRevisions());
    }
}

TEST_F(UpdaterTest, ShrunkContentLeavesNothingBehind)
{
    svproto::UpdateResponse big = fullAnswer(4, 2, 0);
    // Fifty more rules, ids 10 to 59, make the first file much larger than the second.
    for (std::uint32_t id = 10; id < 60; ++id)
        big.rules.push_back(qrl_test::linkCountRule(id, static_cast<int>(id)));
    client.setUpdateAnswer(big);
    base::UniquePtr<Updater> cycles = updater();
    cycles->update(base::Timeout(0), base::Timestamp(1000));
    const off_t bigSize = engine_test::fileSize(path);

    svproto::UpdateResponse small = fullAnswer(5, 2, 0);
    // A full update replaces the held rules, leaving only the two of fullAnswer(5, 2, 0).
    small.fullUpdate = true;
    client.setUpdateAnswer(small);
    EXPECT_TRUE(cycles->update(base::Timeout(0), base::Timestamp(1001)));
    EXPECT_LT(engine_test::fileSize(path), bigSize);
    // The file is cut to the new content's length, so no tail of the larger file remains to be
    // read.
    EXPECT_EQ(static_cast<off_t>(engine_test::contentSize(*cycles)), engine_test::fileSize(path));
    EXPECT_EQ(2u, updater()->rules().size());
}

TEST_F(UpdaterTest, FailedFetchKeepsTheFileAndWhatItHeld)
{
    client.setUpdateAnswer(fullAnswer(4, 2, 0));
    updater()->update(base::Timeout(0), base::Timestamp(1000));
    const std::string before = dir.read("dyndata.dat");

    base::UniquePtr<Updater> cycles = updater();
    client.setFailure("database down");
    // The failing fetch throws and leaves the file's bytes, the held revision and the timestamp as
    // they were.
    EXPECT_THROW(cycles->update(base::Timeout(300), base::Timestamp(2000)), debug::Exception);
    EXPECT_EQ(before, dir.read("dyndata.dat"));
    EXPECT_EQ(4u, cycles->rules().revision());
    EXPECT_EQ(1000.0, cycles->timestamp().seconds());
    // No back-off: the next call is due at once.
    client.setFailure("");
    // The failed call left the timestamp at 1000, so at 2000 the call is due; this is the third
    // request, after the first updater's and the failed one.
    EXPECT_FALSE(cycles->update(base::Timeout(300), base::Timestamp(2000)));
    EXPECT_EQ(3u, client.updateRequests().size());
}

TEST_F(UpdaterTest, RefusesFilesOthersCouldHavePlanted)
{
    dir.write("elsewhere", "keep me");
    // A symbolic link in place of the file: building the updater throws, and the file it points to
    // keeps its bytes.
    ASSERT_EQ(0, ::symlink(dir.path("elsewhere").c_str(), path.c_str()));
    EXPECT_THROW(updater(), io::IoException);
    EXPECT_EQ("keep me", dir.read("elsewhere"));
    ::unlink(path.c_str());

    dir.write("dyndata.dat", "");
    ::chmod(path.c_str(), 0620);
    try {
        updater();
        ADD_FAILURE() << "group-writable file accepted";
    } catch (const io::IoException& e) {
        EXPECT_NE(std::string::npos, e.message().find(path)) << e.message();
    }
    ::unlink(path.c_str());
    // A named pipe in place of the file is refused as well.
    ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
    EXPECT_THROW(updater(), io::IoException);
}
