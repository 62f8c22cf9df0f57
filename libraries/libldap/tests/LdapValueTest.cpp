/*
 * Tests how LdapValue converts text to numbers and booleans, nil and binary values, and how values
 * are ordered. It also covers attribute and entry lookup, equality and text forms, the fixed texts
 * of the error types, and the mapping of enums to library values. Conversion failures arrive as
 * LdapValueError with fixed messages, read through valueError. Text forms sort attributes by name
 * and values by value, and join them with commas.
 */
#include "libldap/LdapEntry.h"
#include "libldap/LdapError.h"
#include "libldap/LdapSearch.h"
#include "libldap/LdapTlsConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tamrix {
namespace ldap {

namespace {

// The text of the LdapValueError the call throws; "" when it returns.
std::string valueError(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ldap::LdapValueError& e) {
        return e.message();
    }
    return "";
}

// Values are added in the order given, and the equality checks below show that order matters.
LdapAttribute attribute(const std::string& name, const std::vector<std::string>& values)
{
    LdapAttribute result(name);
    for (const std::string& value : values)
        result.add(LdapValue(value));
    return result;
}

} // namespace

TEST(LdapValue, Conversions)
{
    const LdapValue answer("42");
    // "42" converts to unsigned, signed and float, but not to boolean.
    EXPECT_EQ(42u, answer.getUnsigned());
    EXPECT_EQ(42, answer.getSigned());
    EXPECT_EQ(42.0, answer.getFloat());
    EXPECT_EQ("Cannot convert value to boolean.", valueError([&] { answer.getBool(); }));

    const LdapValue minusOne("-1");
    EXPECT_EQ(-1, minusOne.getSigned());
    // A negative number has no unsigned form.
    EXPECT_EQ("Cannot convert value to unsigned integer.", valueError([&] { minusOne.getUnsigned(); }));

    const LdapValue largest(std::to_string(std::numeric_limits<std::uint64_t>::max()));
    EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), largest.getUnsigned());
    // The largest 64-bit unsigned value fits the unsigned type but overflows the signed one; a
    // leading space is refused.
    EXPECT_EQ("Cannot convert value to signed integer.", valueError([&] { largest.getSigned(); }));
    EXPECT_EQ("Cannot convert value to unsigned integer.", valueError([] { LdapValue(" 1").getUnsigned(); }));

    // Only upper-case TRUE and FALSE convert to booleans.
    EXPECT_TRUE(LdapValue("TRUE").getBool());
    EXPECT_FALSE(LdapValue("FALSE").getBool());
    EXPECT_EQ("Cannot convert value to boolean.", valueError([] { LdapValue("true").getBool(); }));
}

TEST(LdapValue, FloatTable)
{
    // A second dot ends the number without an error, so "1.5.2" gives 1.5, and a lone "+" gives 0;
    // exponents, spaces and zero bytes are refused.
    const struct {
        std::string text;
        double value;
        std::string error;
    } cases[] = {
        {"1.5", 1.5, ""},
        {"1.5.2", 1.5, ""},
        {"+", 0.0, ""},
        {"-2", -2.0, ""},
        {"1e3", 0.0, "Illegal character for a floating point number."},
        {" 1", 0.0, "Illegal character for a floating point number."},
        {std::string("1\0", 2), 0.0, "Illegal character for a floating point number."},
        {"", 0.0, "Cannot convert empty value to floating point number."},
    };
    for (const auto& c : cases) {
        const LdapValue value(c.text);
        EXPECT_EQ(c.error, valueError([&] { value.getFloat(); })) << c.text;
        if (c.error.empty()) {
            EXPECT_EQ(c.value, value.getFloat()) << c.text;
        }
    }
}

TEST(LdapValue, NilAndBinary)
{
    // A default-built value is nil with type 0 and reads as "", but every typed read fails with a
    // message naming the type expected.
    const LdapValue nil;
    EXPECT_TRUE(nil.isNil());
    EXPECT_EQ(0, nil.type());
    EXPECT_EQ("", nil.getString());
    EXPECT_EQ("Expected unsigned integer, nil seen.", valueError([&] { nil.getUnsigned(); }));
    EXPECT_EQ("Expected signed integer, nil seen.", valueError([&] { nil.getSigned(); }));
    EXPECT_EQ("Expected boolean, nil seen.", valueError([&] { nil.getBool(); }));
    EXPECT_EQ("Expected binary, nil seen.", valueError([&] { nil.getBinary(); }));
    EXPECT_EQ("Expected floating point number, nil seen.", valueError([&] { nil.getFloat(); }));

    const char bytes[] = {'a', '\0', 'b'};
    // The length-given constructor keeps the zero byte, so the string and the binary forms both
    // hold three bytes.
    const LdapValue binary(bytes, sizeof bytes);
    EXPECT_FALSE(binary.isNil());
    EXPECT_EQ(3u, binary.getString().size());
    EXPECT_EQ(std::vector<unsigned char>({'a', 0, 'b'}), binary.getBinary());
    // An empty value is not nil, and its binary form is empty.
    EXPECT_TRUE(LdapValue("").getBinary().empty());
}

TEST(LdapValue, Order)
{
    // Nil sorts before the empty value, and text compares by unsigned bytes: a prefix sorts first,
    // "B" (0x42) sorts before "a" (0x61), and "z" sorts before a high byte.
    EXPECT_TRUE(LdapValue() < LdapValue(""));
    EXPECT_FALSE(LdapValue("") < LdapValue());
    EXPECT_TRUE(LdapValue("a") < LdapValue("ab"));
    EXPECT_TRUE(LdapValue("B") < LdapValue("a"));
    EXPECT_TRUE(LdapValue("z") < LdapValue("\xe4"));
    EXPECT_FALSE(LdapValue("a") < LdapValue("a"));
}

TEST(LdapEntry, AttributesAndEquality)
{
    LdapEntry entry("uid=alice,dc=test");
    entry.set(attribute("mail", {"a", "b"}));
    // Lookup ignores case but returns the name as it was stored.
    EXPECT_EQ("mail", entry.attribute("MAIL").name());
    EXPECT_TRUE(entry.find("Mail") != entry.end());
    EXPECT_TRUE(entry.find("cn") == entry.end());
    EXPECT_THROW(entry.attribute("cn"), ldap::LdapNotFound);
    try {
        entry.attribute("cn");
    } catch (const ldap::LdapNotFound& e) {
        // LdapNotFound carries an empty message.
        EXPECT_EQ("", e.message());
    }

    // Attribute equality ignores case in the name but needs the same values in the same order and
    // number.
    EXPECT_TRUE(attribute("mail", {"a", "b"}) == attribute("Mail", {"a", "b"}));
    EXPECT_FALSE(attribute("mail", {"a", "b"}) == attribute("mail", {"b", "a"}));
    EXPECT_FALSE(attribute("mail", {"a"}) == attribute("mail", {"a", "a"}));

    LdapEntry same("uid=alice,dc=test");
    same.set(attribute("mail", {"a", "b"}));
    EXPECT_TRUE(entry == same);
    // Entry equality compares the DN with case and compares attribute names as they were stored.
    LdapEntry otherDn("uid=Alice,dc=test");
    otherDn.set(attribute("mail", {"a", "b"}));
    EXPECT_FALSE(entry == otherDn);
    LdapEntry otherKey("uid=alice,dc=test");
    otherKey.set(attribute("MAIL", {"a", "b"}));
    EXPECT_FALSE(entry == otherKey);
}

TEST(LdapEntry, TextForms)
{
    // Values are sorted in the text form, so "b, a" prints as "a, b", and an attribute with no
    // values prints as "".
    EXPECT_EQ("mail=a,mail=b", toString(attribute("mail", {"b", "a"})));
    EXPECT_EQ("", toString(attribute("mail", {})));
    LdapAttribute withNil("x");
    withNil.add(LdapValue());
    EXPECT_EQ("x=", toString(withNil));

    LdapEntry entry("dc=test");
    entry.set(attribute("mail", {"b", "a"}));
    entry.set(attribute("cn", {"x"}));
    // Attributes are listed by name, each with its sorted values.
    EXPECT_EQ("cn=x,mail=a,mail=b", toString(entry));

    LdapEntry bare("dc=test");
    bare.set(attribute("objectClass", {}));
    bare.set(attribute("a", {"1"}));
    // Upper-case letters sort before lower-case ones.
    EXPECT_EQ("a=1,objectClass", toString(bare));

    LdapEntry cn("dc=one");
    cn.set(attribute("cn", {"x"}));
    // An entry with no attributes adds nothing to the text, and DNs are never printed.
    EXPECT_EQ("cn=x", toString(ldap::LdapEntries{LdapEntry("dc=empty"), cn}));
}

TEST(LdapError, FixedTexts)
{
    // Each typed error has a fixed text; a plain LdapError built without text has an empty
    // message, and what() returns any text it was given.
    EXPECT_EQ("the search operation has reached its result limit",
              ldap::LdapSearchLimitReached(__FILE__, __LINE__).message());
    EXPECT_EQ("the search operation has timed out", ldap::LdapSearchTimedOut(__FILE__, __LINE__).message());
    EXPECT_EQ("the fetch operation has timed out", ldap::LdapFetchTimedOut(__FILE__, __LINE__).message());
    EXPECT_EQ("", ldap::LdapError(__FILE__, __LINE__).message());
    EXPECT_STREQ("text", ldap::LdapError("text", __FILE__, __LINE__).what());
}

TEST(LdapConfig, LibraryValues)
{
    // Values out of range, such as 7 and -1, map to 0.
    const std::pair<int, int> requireCert[] = {{0, 0}, {1, 3}, {2, 4}, {3, 2}, {7, 0}, {-1, 0}};
    for (const auto& c : requireCert)
        EXPECT_EQ(c.second, ldap::toLibraryValue(static_cast<ldap::RequireCert>(c.first))) << c.first;
    // Scope values 0 to 3 pass through unchanged, and out-of-range values map to 0.
    const std::pair<int, int> scope[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {9, 0}, {-1, 0}};
    for (const auto& c : scope)
        EXPECT_EQ(c.second, ldap::toLibraryScope(static_cast<ldap::SearchScope>(c.first))) << c.first;
}

} // namespace ldap
} // namespace tamrix
