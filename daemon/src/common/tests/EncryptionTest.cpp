/*
 * Checks the default Encryption value and Encryption's equality: a default value has mode
 * ENCRYPTION_NONE and an empty parameter, and two values compare equal only when both the mode and
 * the parameter match.
 */
#include "common/Encryption.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix::sorvane::common;

TEST(Encryption, DefaultRequiresNothing)
{
    const Encryption none;
    EXPECT_EQ(ENCRYPTION_NONE, none.mode);
    EXPECT_TRUE(none.parameter.empty());
    EXPECT_EQ(Encryption(ENCRYPTION_NONE, ""), none);
}

TEST(Encryption, EqualityComparesModeAndEveryByte)
{
    const Encryption verified(ENCRYPTION_VERIFIED, "ca");
    EXPECT_EQ(Encryption(ENCRYPTION_VERIFIED, "ca"), verified);
    EXPECT_NE(Encryption(ENCRYPTION_ENFORCED, "ca"), verified);
    EXPECT_NE(Encryption(ENCRYPTION_VERIFIED, "cb"), verified);
    // Same mode, one parameter a prefix of the other.
    EXPECT_NE(Encryption(ENCRYPTION_VERIFIED, "cab"), verified);
    // The embedded NUL makes this parameter three bytes long, so equality must compare lengths
    // rather than stop at the first NUL; both operand orders are checked.
    EXPECT_NE(Encryption(ENCRYPTION_VERIFIED, std::string("ca\0", 3)), verified);
    EXPECT_NE(verified, Encryption(ENCRYPTION_VERIFIED, std::string("ca\0", 3)));
}
