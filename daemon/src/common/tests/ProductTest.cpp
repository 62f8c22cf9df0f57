/*
 * Pins the product names, the version 4.0.0 and the product id, and checks that the
 * version-control id is forty lower-case hexadecimal digits.
 */
#include "common/Product.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix::sorvane::common;

TEST(Product, NamesVersionAndId)
{
    EXPECT_STREQ("Sorvane", SORVANE_PRODUCT_NAME);
    EXPECT_STREQ("sorvane", SORVANE_PROGRAM_NAME);
    EXPECT_STREQ("4.0.0", SORVANE_VERSION);
    EXPECT_STREQ("Sorvane 4.0.0", SORVANE_PRODUCT_ID);
    const std::string vcsid = SORVANE_VCSID;
    EXPECT_EQ(40u, vcsid.size());
    // find_first_not_of returns npos only when every character is a lower-case hexadecimal digit;
    // the id is printed on failure.
    EXPECT_EQ(std::string::npos, vcsid.find_first_not_of("0123456789abcdef")) << vcsid;
}
