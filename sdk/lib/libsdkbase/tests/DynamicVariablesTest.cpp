// The tuning catalogue: found by full identifier only, each map holding its
// own type; names made from the identifiers; a container that answers the
// default until a value is set, copies deeply and keeps its revision.
#include "libsdkbase/DynamicVariables.h"

#include "libbase/StringTools.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace tamrix::sdkbase;

TEST(DynamicVariablesTest, FoundByFullIdentifierOnly)
{
    EXPECT_EQ(DYNAMIC_INT_VARIABLES.size(), 25u);
    EXPECT_EQ(DYNAMIC_STRING_VARIABLES.size(), 1u);

    const auto found = DYNAMIC_INT_VARIABLES.find("DYNAMIC_MAX_MAIL_SIZE");
    ASSERT_NE(found, DYNAMIC_INT_VARIABLES.end());
    EXPECT_EQ(found->second, &DYNAMIC_MAX_MAIL_SIZE);
    EXPECT_EQ(DYNAMIC_STRING_VARIABLES.at("DYNAMIC_LINKS_TLD_REGEX"), &DYNAMIC_LINKS_TLD_REGEX);
    EXPECT_EQ(DYNAMIC_INT_VARIABLES.at("VORLAPIN_EMAIL_DOMAIN_CHECK"),
              &VORLAPIN_EMAIL_DOMAIN_CHECK);

    // Not by the variable's name, in another case, or in the other type's map.
    for (const char* name : {"max-mail-size", "dynamic_max_mail_size", "Dynamic_Max_Mail_Size",
                             "MAX_MAIL_SIZE", "DYNAMIC_LINKS_TLD_REGEX", "EMAIL_DOMAIN_CHECK"})
        EXPECT_EQ(DYNAMIC_INT_VARIABLES.count(name), 0u) << name;
    for (const char* name : {"DYNAMIC_MAX_MAIL_SIZE", "links-tld-regex", "dynamic_links_tld_regex"})
        EXPECT_EQ(DYNAMIC_STRING_VARIABLES.count(name), 0u) << name;
}

TEST(DynamicVariablesTest, EveryIdentifierNamesItsOwnEntry)
{
    // Each key, made a name, is its entry's name: no key points at another
    // entry, and every entry has its default.
    for (const auto& entry : DYNAMIC_INT_VARIABLES) {
        const std::string prefix =
            base::startsWith(entry.first, "VORLAPIN_") ? "VORLAPIN_" : "DYNAMIC_";
        EXPECT_EQ(base::toVariableName(entry.first, prefix), entry.second->info.name);
        EXPECT_TRUE(entry.second->hasDefault) << entry.first;
    }
    EXPECT_EQ(DYNAMIC_LINKS_TLD_REGEX.info.name, "links-tld-regex");

    struct Case {
        const DynamicVariable<int>& variable;
        const char* name;
        int value;
        const char* description;
    };
    const Case cases[] = {
        {DYNAMIC_MAX_MAIL_SIZE, "max-mail-size", 2000000, "Maximum size of mail to scan"},
        {VORLAPIN_EMAIL_DOMAIN_CHECK, "email-domain-check", 0, "Mode for mail domain checking"},
        {DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE, "min-bits-to-trust-simcode", 60,
         "Minimal number of non-zero bits in a reported simcode"},
        {DYNAMIC_NUMBER_MIN_DIGITS, "number-min-digits", 8,
         "Minimal number of digits in a telephone number"},
        {DYNAMIC_NUMBER_NEW_MIN_DIGITS, "number-new-min-digits", 7,
         "Minimal number of digits in a telephone number"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.variable.info.name, c.name);
        EXPECT_EQ(c.variable.defaultValue, c.value) << c.name;
        EXPECT_EQ(c.variable.info.description, c.description) << c.name;
    }
    EXPECT_EQ(DYNAMIC_LINKS_TLD_REGEX.defaultValue, "[A-Za-z]{2,7}");
}

TEST(DynamicVariablesTest, ContainerAnswersDefaultsUntilSetCopiesDeeplyKeepsRevision)
{
    DynamicVariableContainer variables(17);
    EXPECT_EQ(variables.revision(), 17u);
    EXPECT_EQ(variables.get(DYNAMIC_MAX_MAIL_SIZE), 2000000);
    EXPECT_EQ(variables.get(DYNAMIC_LINKS_TLD_REGEX), "[A-Za-z]{2,7}");

    variables.set(DYNAMIC_MAX_MAIL_SIZE, 5000);
    variables.set(DYNAMIC_LINKS_TLD_REGEX, "[a-z]{2,3}");
    EXPECT_EQ(variables.get(DYNAMIC_MAX_MAIL_SIZE), 5000);
    EXPECT_EQ(variables.get(DYNAMIC_UPDATE_INTERVAL), 300);

    DynamicVariableContainer copy(variables);
    variables.set(DYNAMIC_MAX_MAIL_SIZE, 6000);
    variables.set(DYNAMIC_LINKS_TLD_REGEX, "x");
    EXPECT_EQ(copy.revision(), 17u);
    EXPECT_EQ(copy.get(DYNAMIC_MAX_MAIL_SIZE), 5000);
    EXPECT_EQ(copy.get(DYNAMIC_LINKS_TLD_REGEX), "[a-z]{2,3}");

    DynamicVariableContainer assigned;
    assigned = copy;
    copy.set(DYNAMIC_MAX_MAIL_SIZE, 1);
    EXPECT_EQ(assigned.revision(), 17u);
    EXPECT_EQ(assigned.get(DYNAMIC_MAX_MAIL_SIZE), 5000);

    // A fresh container, as after a refill without the value: the default.
    EXPECT_EQ(DynamicVariableContainer(18).get(DYNAMIC_MAX_MAIL_SIZE), 2000000);
}
