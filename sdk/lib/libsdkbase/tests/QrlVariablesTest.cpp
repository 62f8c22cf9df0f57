// The QRL catalogue: names made from the identifiers, each code naming one
// variable of one type, and variables without defaults.
#include "libsdkbase/QrlVariables.h"

#include "libbase/UndefinedVariable.h"
#include "libbase/VariableContainer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tamrix;
using namespace tamrix::sdkbase;

TEST(QrlVariablesTest, NamesComeFromTheIdentifiers)
{
    // Each underscore becomes a hyphen and letters become lower case: "ATTACH_1_CONTENT_TYPE"
    // gives "attach-1-content-type".
    EXPECT_EQ(impl::toQrlVariableName("ATTACH_1_CONTENT_TYPE"), "attach-1-content-type");
    EXPECT_EQ(SORVANE_ID_NAME, "sorvane-id");
    EXPECT_EQ(SORVANE_ID.info.name, "sorvane-id");
    // The description is kept apart from the name and here holds a header name.
    EXPECT_EQ(SORVANE_ID_INFO.description, "X-Tidmark-ID");
    EXPECT_EQ(DISPLAY_ENTITY_CONTENT_SUBTYPE.info.name, "display-entity-content-subtype");
    EXPECT_EQ(MAIL_FROM.info.name, "mail-from");
    EXPECT_EQ(MAIL_FROM.info.description, "from SMTP envelope");
    EXPECT_EQ(ZIP_ARCHIVE_MEMBERS.info.name, "zip-archive-members");
    // Having no default is why reading MAIL_FROM before it is set fails in the last test.
    EXPECT_FALSE(MAIL_FROM.hasDefault);
    EXPECT_FALSE(SORVANE_ID.hasDefault);
}

TEST(QrlVariablesTest, EachCodeNamesOneVariableOfOneType)
{
    struct Case {
        std::int32_t code;
        const QrlVariable<int>* integer;
        const QrlVariable<std::string>* string;
    };
    // Each case names the entry expected in the int map and in the string map; nullptr means the
    // code must be absent from that map. 0, 31 and -1 fall outside 1 to 30.
    const Case cases[] = {
        {22, &SORVANE_ID, nullptr},
        {10, nullptr, &ATTACH_1_CONTENT_TYPE},
        {1, &ATTACH_1_IMAGE_HEIGHT, nullptr},
        {29, nullptr, &MAIL_FROM},
        {30, &ATTACH_1_IMAGE_ASPECT_RATIO, nullptr},
        {0, nullptr, nullptr},
        {31, nullptr, nullptr},
        {-1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto integer = QRL_INT_VARIABLES.find(c.code);
        EXPECT_EQ(integer == QRL_INT_VARIABLES.end() ? nullptr : integer->second, c.integer)
            << c.code;
        const auto string = QRL_STRING_VARIABLES.find(c.code);
        EXPECT_EQ(string == QRL_STRING_VARIABLES.end() ? nullptr : string->second, c.string)
            << c.code;
    }

    // Every code from 1 to 30 in exactly one map, every variable once.
    EXPECT_EQ(QRL_INT_VARIABLES.size(), 19u);
    // 19 integer and 11 string entries make 30, one for each code.
    EXPECT_EQ(QRL_STRING_VARIABLES.size(), 11u);
    std::set<const void*> named;
    for (std::int32_t code = 1; code <= 30; ++code) {
        // Different counts mean the code is in one map and not in the other.
        EXPECT_NE(QRL_INT_VARIABLES.count(code), QRL_STRING_VARIABLES.count(code)) << code;
        if (QRL_INT_VARIABLES.count(code))
            named.insert(QRL_INT_VARIABLES.at(code));
        else
            named.insert(QRL_STRING_VARIABLES.at(code));
    }
    // Thirty distinct addresses show that no variable is filed under two codes.
    EXPECT_EQ(named.size(), 30u);
    // The variables of single parts and the converters' own have no code.
    for (const void* uncoded :
         {static_cast<const void*>(&CONTENT_TYPE), static_cast<const void*>(&REPORTED_SIZE),
          static_cast<const void*>(&FULL_SIZE), static_cast<const void*>(&IMAGE_HEIGHT),
          static_cast<const void*>(&DANGEROUS_IFRAME),
          static_cast<const void*>(&ZIP_ARCHIVE_MEMBERS)})
        EXPECT_EQ(named.count(uncoded), 0u);
}

TEST(QrlVariablesTest, AnUnsetVariableIsUndefined)
{
    base::VariableContainer<QrlVariableInfo> part;
    // Reading an unset variable throws UndefinedVariable, whose message gives the variable's QRL
    // name.
    try {
        part.get(MAIL_FROM);
        ADD_FAILURE();
    } catch (const base::UndefinedVariable& e) {
        EXPECT_EQ(e.message(), "Undefined variable: mail-from");
    }
    part.set(MAIL_FROM, std::string("sender@example.org"));
    part.set(SORVANE_ID, 7);
    // One container holds values of different types, each reached through its own variable.
    part.set(ZIP_ARCHIVE_MEMBERS, QrlStringList{"a.exe", "b.txt"});
    EXPECT_EQ(part.get(MAIL_FROM), "sender@example.org");
    EXPECT_EQ(part.get(SORVANE_ID), 7);
    EXPECT_EQ(part.get(ZIP_ARCHIVE_MEMBERS).size(), 2u);
    // Setting other variables leaves BODY_LINK_COUNT undefined.
    EXPECT_THROW(part.get(BODY_LINK_COUNT), base::UndefinedVariable);
}
