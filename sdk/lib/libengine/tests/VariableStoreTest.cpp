// The downloaded variable store: updates by revision, the variables that
// reach a container, and its stored form with the limits of a damaged
// cache file.
#include "libengine/VariableStore.h"
#include "libqrl/tests/QrlTestSupport.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsvproto/UpdateResponse.h"

#include <gtest/gtest.h>

using namespace tamrix;
using engine::VariableStore;
using qrl_test::be32;

namespace {

// Only the variable fields are set; every other field of the answer keeps its default.
svproto::UpdateResponse variablesAnswer(std::uint32_t revision, const std::map<std::string, std::uint32_t>& ints,
                                        const std::map<std::string, std::string>& strings = {})
{
    svproto::UpdateResponse answer;
    answer.variableRevision = revision;
    answer.integerVariables = ints;
    answer.stringVariables = strings;
    return answer;
}

// One integer entry of the stored form: be32 of the name's length, the name's bytes, be32 of the
// value.
std::string intEntry(const std::string& name, std::uint32_t value)
{
    return be32(static_cast<std::uint32_t>(name.size())) + name + be32(value);
}

} // namespace

TEST(VariableStoreTest, UpdatesByRevision)
{
    VariableStore store;
    // An empty store is stored as 24 bytes: three pairs of be32(4) and be32(0), for the revision,
    // the integers and the strings.
    EXPECT_EQ(be32(4) + be32(0) + be32(4) + be32(0) + be32(4) + be32(0), qrl_test::stored(store));
    EXPECT_EQ(24u, qrl_test::stored(store).size());
    // Revision 0 is not newer than the empty store's 0, so it is refused.
    EXPECT_FALSE(store.update(variablesAnswer(0, {{"DYNAMIC_MAX_MAIL_SIZE", 1}})));
    EXPECT_TRUE(store.update(variablesAnswer(7, {{"DYNAMIC_MAX_MAIL_SIZE", 1}}, {{"X", "y"}})));
    EXPECT_EQ(2u, store.size());
    // An equal revision (7) and an older one (6) are both refused; the value stays 1.
    EXPECT_FALSE(store.update(variablesAnswer(7, {{"DYNAMIC_MAX_MAIL_SIZE", 2}})));
    EXPECT_FALSE(store.update(variablesAnswer(6, {})));
    EXPECT_EQ(1u, store.intVariables().at("DYNAMIC_MAX_MAIL_SIZE"));
    // A newer answer replaces the whole set: revision 8 with no variables leaves the store empty.
    EXPECT_TRUE(store.update(variablesAnswer(8, {})));
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(8u, store.revision());
}

TEST(VariableStoreTest, RefreshTakesKnownNamesOfTheirType)
{
    VariableStore store;
    store.update(variablesAnswer(3,
                                 {{"DYNAMIC_UPDATE_INTERVAL", 4294967295u},
                                  {"DYNAMIC_NOT_A_VARIABLE", 5},
                                  {"dynamic_max_mail_size", 6},
                                  {"DYNAMIC_LINKS_TLD_REGEX", 7}},
                                 {{"DYNAMIC_LINKS_TLD_REGEX", "com|net"}, {"DYNAMIC_MAX_MAIL_SIZE", "9"}}));
    sdkbase::DynamicVariableContainer container(1);
    container.set(sdkbase::DYNAMIC_MAX_OUTBREAK_AGE, 1);
    // refresh copies the revision and only the variables whose known name matches exactly and
    // whose type fits.
    store.refresh(container);
    EXPECT_EQ(3u, container.revision());
    // 4294967295 is read back as -1 by the container.
    EXPECT_EQ(-1, container.get(sdkbase::DYNAMIC_UPDATE_INTERVAL));
    EXPECT_EQ("com|net", container.get(sdkbase::DYNAMIC_LINKS_TLD_REGEX));
    // Unknown, differently spelt or wrongly typed names stay defaults.
    EXPECT_FALSE(container.has(sdkbase::DYNAMIC_MAX_MAIL_SIZE));
    // A value set in the container before refresh does not survive it.
    EXPECT_FALSE(container.has(sdkbase::DYNAMIC_MAX_OUTBREAK_AGE));

    // The unknown name is kept, and saved.
    VariableStore copy;
    qrl_test::load(copy, qrl_test::stored(store));
    EXPECT_EQ(5u, copy.intVariables().at("DYNAMIC_NOT_A_VARIABLE"));
    EXPECT_EQ(qrl_test::stored(store), qrl_test::stored(copy));
}

TEST(VariableStoreTest, DamagedFormsAreRefused)
{
    const std::string revision = be32(4) + be32(2);
    const std::string noStrings = be32(4) + be32(0);
    const std::string name64(64, 'n');
    const std::string name65(65, 'n');
    const std::string entry64 = intEntry(name64, 1);
    const std::string entry65 = intEntry(name65, 1);
    using qrl_test::loadFailure;
    // A size header of 8 for the revision pair is refused.
    EXPECT_EQ("Wrong size header for this type", loadFailure<VariableStore>(be32(8) + be32(2)));
    EXPECT_EQ("Wrong size header for this type", loadFailure<VariableStore>(revision + be32(3) + be32(0)));
    // A section claiming 10001 elements exceeds the size limit before any entry is read.
    EXPECT_EQ("Size limit exceeded", loadFailure<VariableStore>(revision + be32(100) + be32(10001)));
    // The header's size of 4 leaves room for the count alone, so a count of 2 is too many.
    EXPECT_EQ("Too many elements", loadFailure<VariableStore>(revision + be32(4) + be32(2) + entry64));
    // A name of 65 bytes exceeds the limit; the same entry with a name of 64 bytes loads.
    EXPECT_EQ("Size limit exceeded",
              loadFailure<VariableStore>(revision + be32(4 + entry65.size()) + be32(1) + entry65 + noStrings));
    EXPECT_EQ("no failure",
              loadFailure<VariableStore>(revision + be32(4 + entry64.size()) + be32(1) + entry64 + noStrings));
    // The section's header promises an entry that the bytes do not hold.
    EXPECT_EQ("Premature EOF", loadFailure<VariableStore>(revision + be32(4 + entry64.size()) + be32(1)));
}
