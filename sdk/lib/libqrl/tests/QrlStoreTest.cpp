// The QRL rule store: updates by revision (additions, replacements,
// removals, full replacement) and its stored form with the failures of a
// damaged cache file.
#include "QrlTestSupport.h"

#include "libqrl/QrlStore.h"
#include "libsvproto/UpdateResponse.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::qrl;
using qrl_test::be32;

namespace {

// An update answer with the given revision, rules and full-update flag.
svproto::UpdateResponse answerOf(std::uint32_t revision, std::initializer_list<svproto::QrlRule> rules,
                                 bool full = false)
{
    svproto::UpdateResponse answer;
    answer.qrlRevision = revision;
    answer.fullUpdate = full;
    answer.rules.assign(rules.begin(), rules.end());
    return answer;
}

// rule number => its first condition's integer constant
std::map<std::uint32_t, std::string> contentOf(const QrlStore& store)
{
    // Reads the limit text that linkCountRule puts in the last parameter of the first condition.
    std::map<std::uint32_t, std::string> content;
    for (const svproto::QrlRule& rule : store)
        content[rule.id] = rule.conditions.front().parameters.back().value;
    return content;
}

// A record with no conditions; in an update it removes the rule of that number.
svproto::QrlRule removal(std::uint32_t id)
{
    return qrl_test::ruleRecord(id, {});
}

} // namespace

TEST(QrlStoreTest, UpdatesByRevision)
{
    using Content = std::map<std::uint32_t, std::string>;
    QrlStore store;
    // A store at revision 0 takes even an answer of revision 0.
    EXPECT_TRUE(store.update(answerOf(0, {qrl_test::linkCountRule(1, 1)})));
    EXPECT_TRUE(store.update(answerOf(5, {qrl_test::linkCountRule(2, 2), qrl_test::linkCountRule(3, 3)})));
    EXPECT_EQ((Content{{1, "1"}, {2, "2"}, {3, "3"}}), contentOf(store));
    // Past revision 0, an answer at or below the store's revision is refused and changes nothing.
    EXPECT_FALSE(store.update(answerOf(5, {removal(1)})));
    EXPECT_FALSE(store.update(answerOf(4, {removal(1)})));
    EXPECT_EQ(3u, store.size());

    // Replacement, removal of a stored and of an unknown number; of two
    // records of one number the later wins.
    EXPECT_TRUE(store.update(answerOf(6, {qrl_test::linkCountRule(2, 20), removal(3), removal(77),
                                          qrl_test::linkCountRule(4, 4), qrl_test::linkCountRule(4, 40),
                                          qrl_test::linkCountRule(1, 10), removal(1)})));
    // Rule 2 is replaced; 3 is removed; 77 was unknown and is ignored; 4 keeps its later record
    // 40; 1, replaced and then removed, is gone.
    EXPECT_EQ((Content{{2, "20"}, {4, "40"}}), contentOf(store));
    EXPECT_EQ(6u, store.revision());

    // A full update replaces the whole content, here with no rules at all.
    EXPECT_TRUE(store.update(answerOf(7, {}, true)));
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(7u, store.revision());
}

TEST(QrlStoreTest, StoredFormRoundTrips)
{
    QrlStore store;
    // Empty store: a size-4 field holding revision 0, then a size-4 rule list holding only its
    // count 0.
    EXPECT_EQ(be32(4) + be32(0) + be32(4) + be32(0), qrl_test::stored(store));
    store.update(answerOf(9, {qrl_test::linkCountRule(8, 1), qrl_test::linkCountRule(2, 2)}));
    const std::string bytes = qrl_test::stored(store);
    QrlStore copy;
    qrl_test::load(copy, bytes);
    EXPECT_EQ(9u, copy.revision());
    EXPECT_EQ(contentOf(store), contentOf(copy));
    EXPECT_EQ(bytes, qrl_test::stored(copy));
}

TEST(QrlStoreTest, DamagedFormsAreRefused)
{
    // The size-prefixed revision 3 that every damaged form starts with.
    const std::string revision = be32(4) + be32(3);
    QrlStore two;
    two.update(answerOf(3, {qrl_test::linkCountRule(1, 1), qrl_test::linkCountRule(2, 2)}));
    // Drops the 8 revision bytes, leaving the list size, the count and the two rules.
    const std::string twoRules = qrl_test::stored(two).substr(8);
    // The same rules with a count of 3.
    const std::string claimsThree = twoRules.substr(0, 4) + be32(3) + twoRules.substr(8);

    // In order: a revision size other than 4; a list size of 3, too small for its count; a count
    // of 100001 over the limit, while 100000 passes it and then runs out of bytes; more elements
    // claimed than the list's bytes hold; a revision cut after 6 bytes.
    EXPECT_EQ("Wrong size header for this type", qrl_test::loadFailure<QrlStore>(be32(5) + be32(3)));
    EXPECT_EQ("Wrong size header for this type", qrl_test::loadFailure<QrlStore>(revision + be32(3) + be32(0)));
    EXPECT_EQ("Size limit exceeded", qrl_test::loadFailure<QrlStore>(revision + be32(4) + be32(100001)));
    EXPECT_EQ("Premature EOF", qrl_test::loadFailure<QrlStore>(revision + be32(100) + be32(100000)));
    EXPECT_EQ("Too many elements", qrl_test::loadFailure<QrlStore>(revision + claimsThree + be32(0)));
    EXPECT_EQ("Premature EOF", qrl_test::loadFailure<QrlStore>(revision.substr(0, 6)));
    // The same rule bytes with their true count load.
    EXPECT_EQ("no failure", qrl_test::loadFailure<QrlStore>(revision + twoRules));
}

TEST(QrlStoreTest, FirstStoredRecordOfANumberStays)
{
    QrlStore one;
    one.update(answerOf(3, {qrl_test::linkCountRule(1, 1)}));
    // Skips the revision and the list's size and count, 16 bytes, leaving the single rule record.
    const std::string rule = qrl_test::stored(one).substr(16);
    QrlStore other;
    other.update(answerOf(3, {qrl_test::linkCountRule(1, 2)}));
    const std::string second = qrl_test::stored(other).substr(16);
    QrlStore loaded;
    // Two records of rule 1, limits 1 then 2; unlike an update, where the later record wins,
    // loading keeps the first.
    qrl_test::load(loaded, be32(4) + be32(3) + be32(4 + rule.size() + second.size()) + be32(2) + rule + second);
    ASSERT_EQ(1u, loaded.size());
    EXPECT_EQ("1", loaded.begin()->conditions.front().parameters.back().value);
}
