// The link store: its encoding in the cache file (the protocol's sequence
// codec) with the failures of a damaged file, and updates by revision.
#include "liblinks/LinkStore.h"

#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/InputStream.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "libsvproto/OverflowException.h"
#include "libsvproto/UpdateResponse.h"

#include <gtest/gtest.h>

using namespace tamrix;
using links::LinkStore;

namespace {

// Writes the value as four bytes, most significant first; for example, be32(258) gives 00 00 01
// 02. Every length, count and field of the cache encoding uses this form.
std::string be32(std::uint32_t value)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    return out;
}

// Serializes the store into a string. The inner scope destroys the stream and the device after the
// explicit flush and before the string is returned.
std::string stored(const LinkStore& store)
{
    std::string text;
    {
        io::StringDevice device(text, io::OPEN_WRITE);
        io::OutputStream stream(device);
        store.store(stream);
        stream.flush();
    }
    return text;
}

// Reads the bytes into the given store. io::ParseFailed and any other exception reach the caller.
void load(LinkStore& store, const std::string& bytes)
{
    io::MemoryDevice device(bytes);
    io::InputStream stream(device);
    store.load(stream);
}

// The message of the io::ParseFailed that loading the bytes throws.
std::string loadFailure(const std::string& bytes)
{
    // A load that succeeds yields "no failure". Exceptions of other types are not caught here.
    LinkStore store;
    try {
        load(store, bytes);
    } catch (const io::ParseFailed& e) {
        return e.message();
    }
    return "no failure";
}

// The limits are fixed at 20 and 80, so the round trip can check that before and after survive.
svproto::LinkPattern storedPattern(svproto::LinkPatternType type, const std::string& link, const std::string& mark)
{
    svproto::LinkPattern result;
    result.type = type;
    result.pattern = link;
    result.trigger = mark;
    result.before = 20;
    result.after = 80;
    return result;
}

// Only the link revision and the patterns are set. LinkStore::update reads these two.
svproto::UpdateResponse response(std::uint32_t revision, const std::list<svproto::LinkPattern>& patterns)
{
    svproto::UpdateResponse answer;
    answer.linkRevision = revision;
    answer.linkPatterns = patterns;
    return answer;
}

// The revision field as a size header of 4 followed by the value 7, the same pair shape that opens
// the empty store's encoding.
const std::string REVISION_7 = be32(4) + be32(7);

} // namespace

// The second pattern carries two transforms, one default-built. The final byte comparison covers
// the fields not checked one by one, including that second transform.
TEST(LinkStoreTest, StoreThenLoadGivesTheSamePatternsInOrder)
{
    svproto::LinkPattern second = storedPattern(svproto::LINK_PATTERN_LINK_IN_LINK, "r\\.example\\.org/\\S+", "r\\.ex");
    svproto::LinkTransform transform;
    transform.expression = "%2F";
    transform.replacement = "/";
    second.transforms.push_back(transform);
    second.transforms.push_back(svproto::LinkTransform());
    LinkStore source;
    ASSERT_TRUE(source.update(response(42, {storedPattern(svproto::LINK_PATTERN_PLAIN, "a+", "b"), second})));

    LinkStore copy;
    load(copy, stored(source));
    EXPECT_EQ(42u, copy.revision());
    ASSERT_EQ(2u, copy.size());
    auto it = copy.begin();
    EXPECT_EQ(svproto::LINK_PATTERN_PLAIN, it->type);
    EXPECT_EQ("a+", it->pattern);
    EXPECT_EQ("b", it->trigger);
    ++it;
    EXPECT_EQ(svproto::LINK_PATTERN_LINK_IN_LINK, it->type);
    EXPECT_EQ("r\\.example\\.org/\\S+", it->pattern);
    EXPECT_EQ("r\\.ex", it->trigger);
    EXPECT_EQ(20u, it->before);
    EXPECT_EQ(80u, it->after);
    ASSERT_EQ(2u, it->transforms.size());
    EXPECT_EQ("%2F", it->transforms.front().expression);
    EXPECT_EQ("/", it->transforms.front().replacement);
    EXPECT_EQ(stored(source), stored(copy));
}

TEST(LinkStoreTest, EncodingOfAnEmptyStoreAndThePatternTags)
{
    // Two size-and-value pairs: revision 0 under a header of 4, then a list whose header of 4
    // covers only its count of 0.
    EXPECT_EQ(be32(4) + be32(0) + be32(4) + be32(0), stored(LinkStore()));

    // A pattern with only its link regex and its mark: 1121 pattern, 1123
    // trigger, and no member 1122.
    LinkStore store;
    svproto::LinkPattern only;
    only.pattern = "P";
    only.trigger = "M";
    store.update(response(1, {only}));
    // Each member is a tag, a length and the bytes. Here the record is 9 + 9 = 18 bytes, so the
    // list header is 4 + 4 + 18 = 26. The expectation shows that, with the other fields left at
    // their defaults, nothing more is written.
    const std::string record = be32(1121) + be32(1) + "P" + be32(1123) + be32(1) + "M";
    EXPECT_EQ(be32(4) + be32(1) + be32(4 + 4 + static_cast<std::uint32_t>(record.size())) + be32(1) +
                  be32(static_cast<std::uint32_t>(record.size())) + record,
              stored(store));
}

TEST(LinkStoreTest, ListHeaders)
{
    LinkStore store;
    load(store, REVISION_7 + be32(4) + be32(0));
    EXPECT_EQ(7u, store.revision());
    EXPECT_TRUE(store.empty());

    // A header of 3 is refused for both the list's count and the revision, whose values need four
    // bytes.
    EXPECT_EQ("Wrong size header for this type", loadFailure(REVISION_7 + be32(3) + be32(0)));
    EXPECT_EQ("Wrong size header for this type", loadFailure(be32(3) + be32(7) + be32(4) + be32(0)));
    // The count is refused before any record is read.
    EXPECT_EQ("Size limit exceeded", loadFailure(REVISION_7 + be32(0xFFFFFFFF) + be32(100001)));
    // Two records promised, room for one.
    EXPECT_EQ("Too many elements", loadFailure(REVISION_7 + be32(8) + be32(2) + be32(0) + be32(0)));
    // The header promises room for two empty records (4 + 4 + 4), but the data ends after the
    // first, so the read runs out of input.
    EXPECT_EQ("Premature EOF", loadFailure(REVISION_7 + be32(12) + be32(2) + be32(0)));
}

TEST(LinkStoreTest, ACountOfOneHundredThousandIsAccepted)
{
    // The header is 4 for the count plus 4 for each empty record's length prefix. 100000 is
    // accepted and 100001 refused.
    std::string bytes = REVISION_7 + be32(4 + 100000 * 4) + be32(100000);
    for (int i = 0; i < 100000; ++i)
        bytes += be32(0);
    LinkStore store;
    load(store, bytes);
    EXPECT_EQ(100000u, store.size());
    EXPECT_EQ("Size limit exceeded", loadFailure(REVISION_7 + be32(4 + 100001 * 4) + be32(100001)));
}

TEST(LinkStoreTest, ParseFailuresKeepWhatWasRead)
{
    LinkStore store;
    // The second record lies outside the header's 8 bytes. The revision and the one record already
    // read stay in the store after the throw.
    EXPECT_THROW(load(store, REVISION_7 + be32(8) + be32(2) + be32(0) + be32(0)), io::ParseFailed);
    EXPECT_EQ(7u, store.revision());
    EXPECT_EQ(1u, store.size());
}

TEST(LinkStoreTest, UpdateOnlyOnAGreaterRevision)
{
    LinkStore store;
    EXPECT_EQ(0u, store.revision());
    // A fresh store has revision 0, and an update needs a strictly greater revision, so revision 0
    // changes nothing.
    EXPECT_FALSE(store.update(response(0, {storedPattern(svproto::LINK_PATTERN_PLAIN, "x", "y")})));
    EXPECT_TRUE(store.empty());

    EXPECT_TRUE(store.update(response(5, {storedPattern(svproto::LINK_PATTERN_PLAIN, "x", "y")})));
    EXPECT_EQ(5u, store.revision());
    EXPECT_EQ(1u, store.size());
    // An equal or lower revision is refused, and the pattern list is left as it was.
    EXPECT_FALSE(store.update(response(5, {})));
    EXPECT_FALSE(store.update(response(4, {})));
    EXPECT_EQ(1u, store.size());

    // Compared unsigned: a revision past 2^31 is greater.
    EXPECT_TRUE(store.update(response(0x80000000u, {})));
    // An accepted update replaces the list, so an update with no patterns empties the store.
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(0x80000000u, store.revision());

    // clear also resets the revision, so any later update with a revision above 0 is accepted
    // again.
    store.clear();
    EXPECT_EQ(0u, store.revision());
}
