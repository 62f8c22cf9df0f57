/*
 * Checks base::Maybe: a value that is unset or set to nothing, holding and changing a value,
 * clearing it, a type without a default constructor, and the exception thrown when an unset value
 * is read.
 */
#include "libbase/Maybe.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

using namespace tamrix;

namespace {

// No default constructor: the traits give the value of an unset Maybe.
struct Colour {
    explicit Colour(int rgb) : rgb(rgb) {}
    int rgb;
};

} // namespace

namespace tamrix {
namespace base {
template <>
struct MaybeTraits<Colour> {
    static Colour defaultValue() { return Colour(0); }
};
} // namespace base
} // namespace tamrix

TEST(MaybeTest, HoldsAValueOrNothing)
{
    base::Maybe<std::string> unset;
    EXPECT_FALSE(unset.isSet());
    base::Maybe<std::string> nothing(base::nothing_type{});
    EXPECT_FALSE(nothing.isSet());

    base::Maybe<std::string> set(std::string("path"));
    ASSERT_TRUE(set.isSet());
    EXPECT_EQ(set.value(), "path");
    // value() gives a reference, so the append changes the held string in place.
    set.value() += "/file";
    EXPECT_EQ(set.value(), "path/file");

    set = base::nothing_type();
    EXPECT_FALSE(set.isSet());
    unset = std::string("later");
    EXPECT_EQ(unset.value(), "later");

    base::Maybe<Colour> colour;
    EXPECT_FALSE(colour.isSet());
    colour = Colour(0x00ff00);
    EXPECT_EQ(colour.value().rgb, 0x00ff00);
}

TEST(MaybeTest, ReadingNothingThrowsAPlainException)
{
    const base::Maybe<unsigned long> unset;
    try {
        unset.value();
        FAIL() << "no exception";
    } catch (const debug::Exception& e) {
        // typeid proves the exception is exactly debug::Exception and not a subclass that would
        // also match the catch.
        EXPECT_EQ(typeid(e), typeid(debug::Exception));
        EXPECT_EQ(e.message(), "value not set");
    }
    base::Maybe<unsigned long> mutableUnset;
    // The non-const value() throws as well as the const one.
    EXPECT_THROW(mutableUnset.value(), debug::Exception);
}
