/*
 * Checks CRC-32, SHA-1 and HMAC-SHA-1 against known vectors and against command-line tools. The
 * helpers drive any Digest through reset, consume and finish, so one object can serve many
 * vectors. Results are compared as lowercase hex from toHex, and the CRC-32 bytes are checked one
 * for one against the gzip trailer. finish does not restart a message, so each new message needs
 * reset.
 */
#include "TestSupport.h"

#include "libcodec/Crc32.h"
#include "libcodec/Hmac.h"
#include "libcodec/Sha1Digest.h"
#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tamrix;
using namespace tamrix::codec;
using testsupport::TempDir;
using testsupport::toHex;

namespace {

// Sized to digestSize, then cut to the count finish returns, so bytes that finish does not write
// are not kept.
std::string finish(Digest& digest)
{
    std::string value(digest.digestSize(), '\0');
    value.resize(digest.finish(&value[0], value.size()));
    return value;
}

std::string hexDigest(Digest& digest, const std::string& data)
{
    // Reset first, since finish leaves the earlier message in the digest.
    digest.reset();
    digest.consume(data.data(), data.size());
    return toHex(finish(digest));
}

// Feeds the data in random pieces, empty ones included.
std::string hexDigestInPieces(Digest& digest, const std::string& data, std::mt19937& rng)
{
    digest.reset();
    std::size_t position = 0;
    while (position < data.size()) {
        // Pieces of 0..199 bytes, so zero-length consume calls occur too; empty data skips the
        // loop and gives the digest of nothing.
        const std::size_t n = std::min(data.size() - position, static_cast<std::size_t>(rng() % 200));
        digest.consume(data.data() + position, n);
        position += n;
    }
    return toHex(finish(digest));
}


} // namespace

TEST(Crc32Test, CheckValue)
{
    Crc32 crc;
    // A fresh CRC is 0; finish writes it as four zero bytes and returns 4.
    EXPECT_EQ(crc.getValue(), 0u);
    unsigned char empty[4] = {1, 2, 3, 4};
    EXPECT_EQ(crc.finish(empty, 4), 4u);
    EXPECT_EQ(toHex(std::string(reinterpret_cast<char*>(empty), 4)), "00000000");

    crc.consume("12345", 5);
    for (char c : std::string("6789"))
        crc.consume(static_cast<std::uint8_t>(c));
    // The pointer and single-byte consume calls extend the same value; "123456789" gives the check
    // value 0xCBF43926.
    EXPECT_EQ(crc.getValue(), 0xCBF43926u);

    unsigned char small[3] = {7, 7, 7};
    // With under four bytes of room, finish returns 0 and writes nothing.
    EXPECT_EQ(crc.finish(small, 3), 0u);
    EXPECT_EQ(small[0], 7);
    EXPECT_EQ(small[2], 7);
    unsigned char value[4];
    EXPECT_EQ(crc.finish(value, 4), 4u);
    // 0xCBF43926 least significant byte first; a repeated finish writes the same bytes.
    EXPECT_EQ(toHex(std::string(reinterpret_cast<char*>(value), 4)), "2639f4cb");
    EXPECT_EQ(crc.finish(value, 4), 4u);
    EXPECT_EQ(toHex(std::string(reinterpret_cast<char*>(value), 4)), "2639f4cb");

    // finish does not end the message.
    crc.consume("0", 1);
    Crc32 whole;
    whole.consume("1234567890", 10);
    // The CRC of "123456789" followed by "0" must equal one CRC over all ten digits.
    EXPECT_EQ(crc.getValue(), whole.getValue());
    crc.reset();
    EXPECT_EQ(crc.getValue(), 0u);
}

TEST(Sha1Test, Fips180Vectors)
{
    Sha1Digest sha;
    EXPECT_EQ(sha.blockSize(), 64u);
    EXPECT_EQ(sha.digestSize(), 20u);
    EXPECT_EQ(hexDigest(sha, ""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(hexDigest(sha, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hexDigest(sha, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(hexDigest(sha, std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");

    char small[19];
    sha.reset();
    try {
        // 19 bytes, one short of the digest: finish must throw AssertionFailed, and getting past
        // the call fails the test.
        sha.finish(small, sizeof small);
        ADD_FAILURE() << "no assertion";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion 'bufferSize >= DIGEST_SIZE' failed");
    }
}

struct HmacCase {
    std::string key;
    std::string data;
    std::string expected;
};

TEST(HmacTest, Rfc2202Vectors)
{
    std::string key25;
    for (int i = 1; i <= 25; ++i)
        key25 += static_cast<char>(i);
    // The 80-byte keys exceed the 64-byte block, and the last case also has data longer than one
    // block.
    const std::vector<HmacCase> cases = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {key25, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const HmacCase& c : cases) {
        Sha1Digest sha;
        Hmac hmac(sha, c.key);
        EXPECT_EQ(hmac.blockSize(), 64u);
        EXPECT_EQ(hmac.digestSize(), 20u);
        hmac.consume(c.data.data(), c.data.size());
        EXPECT_EQ(toHex(finish(hmac)), c.expected);
    }
}

TEST(HmacTest, SecondMessageNeedsReset)
{
    // The other constructor form, taking a shared digest from base::make_shared.
    Hmac hmac(base::make_shared<Sha1Digest>(), "Jefe");
    const std::string data = "what do ya want for nothing?";
    hmac.consume(data.data(), data.size());
    const std::string first = toHex(finish(hmac));
    // Consuming after finish continues the first message, so the MAC changes.
    hmac.consume(data.data(), data.size());
    EXPECT_NE(toHex(finish(hmac)), first);
    // reset returns to the keyed start, which reproduces the first MAC.
    hmac.reset();
    hmac.consume(data.data(), data.size());
    EXPECT_EQ(toHex(finish(hmac)), first);
}

// Random data cut at random points against the system's tools; HMAC keys
// around the 64-byte block size.
TEST(DigestToolTest, AgreesWithSystemTools)
{
    TempDir dir;
    std::mt19937 rng(17);
    // Sizes on both sides of the 64-byte block, where HMAC switches from padding the key to
    // hashing it.
    const std::vector<std::size_t> keySizes = {1, 20, 63, 64, 65, 200};
    for (std::size_t round = 0; round < keySizes.size(); ++round) {
        const std::string data = testsupport::randomBytes(rng, rng() % 5000);
        const std::string key = testsupport::randomBytes(rng, keySizes[round]);
        dir.write("data", data);

        // sha1sum prints the digest and then the file name; cut keeps the 40 hex characters.
        ASSERT_EQ(dir.run("sha1sum < data | cut -c1-40 > sha1.txt"), 0);
        Sha1Digest sha;
        EXPECT_EQ(hexDigestInPieces(sha, data, rng), dir.read("sha1.txt").substr(0, 40));

        // The gzip trailer holds the CRC-32, least significant byte first.
        ASSERT_EQ(dir.run("gzip -c < data | tail -c 8 | head -c 4 > crc"), 0);
        Crc32 crc;
        EXPECT_EQ(hexDigestInPieces(crc, data, rng), toHex(dir.read("crc")));

        // The key goes to openssl in hex, so every byte value passes through the shell.
        ASSERT_EQ(dir.run("openssl mac -digest SHA1 -macopt hexkey:" + toHex(key) +
                          " -binary -in data -out mac HMAC"),
                  0);
        Hmac hmac(sha, key);
        // sha is reused from the plain digest above; a failure prints the key size.
        EXPECT_EQ(hexDigestInPieces(hmac, data, rng), toHex(dir.read("mac"))) << key.size();
    }
}
