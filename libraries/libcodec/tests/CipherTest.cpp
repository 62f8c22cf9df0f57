#include "TestSupport.h"

#include "libbase/Singleton.h"
#include "libcodec/BlowfishDecrypter.h"
#include "libcodec/BlowfishEncrypter.h"
#include "libcodec/CryptoRandom.h"
#include "libcodec/InvalidCodecInput.h"
#include "libcodec/RsaDecrypter.h"
#include "libcodec/RsaEncrypter.h"
#include "libcodec/RsaKey.h"
#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tamrix;
using namespace tamrix::codec;
using testsupport::TempDir;
using testsupport::randomBytes;
using testsupport::streamed;
using testsupport::toHex;

namespace {

const std::string BF_KEY_BYTES = "0123456789abcdef";

// What one consume call did, or the message it threw.
struct Step {
    std::size_t consumed;
    std::string output;
    bool done;
    std::string error;
};

Step step(Codec& codec, const std::string& input, std::size_t room, bool final)
{
    std::string buffer(room, '\0');
    const void* in = input.data();
    std::size_t inLength = input.size();
    void* out = &buffer[0];
    std::size_t outLength = room;
    Step result = {0, std::string(), false, std::string()};
    try {
        result.done = codec.consume(&in, &inLength, &out, &outLength, final);
    } catch (const debug::Exception& e) {
        result.error = e.message();
    }
    result.consumed = input.size() - inLength;
    result.output = buffer.substr(0, room - outLength);
    return result;
}

// The encrypter throws rather than stop when a further block does not fit,
// so it is given room for all of them.
std::string encrypt(const RsaKey& key, const std::string& data)
{
    RsaEncrypter encrypter(key);
    return convert(encrypter, data, (data.size() / 64 + 1) * key.size());
}

std::string decrypt(const RsaKey& key, const std::string& data)
{
    RsaDecrypter decrypter(key);
    return convert(decrypter, data, 128);
}

} // namespace

TEST(BlowfishTest, RoundTripsAnyCut)
{
    std::mt19937 rng(29);
    for (int round = 0; round < 30; ++round) {
        const std::string data = randomBytes(rng, rng() % 700);
        BlowfishEncrypter oneShot(BF_KEY_BYTES.data(), BF_KEY_BYTES.size());
        const std::string cipher = convert(oneShot, data, 128);
        EXPECT_EQ(cipher.size(), data.size());
        BlowfishEncrypter encrypter(BF_KEY_BYTES.data(), BF_KEY_BYTES.size());
        EXPECT_EQ(streamed(encrypter, data, rng, 1 + rng() % 50, 1 + rng() % 20), cipher);
        BlowfishDecrypter decrypter(BF_KEY_BYTES.data(), BF_KEY_BYTES.size());
        EXPECT_EQ(streamed(decrypter, cipher, rng, 1 + rng() % 50, 1 + rng() % 20), data);
    }
}

TEST(BlowfishTest, FinalCallRestartsTheStream)
{
    BlowfishEncrypter encrypter(BF_KEY_BYTES.data(), BF_KEY_BYTES.size());
    const std::string text = "same text";
    const Step first = step(encrypter, text, 64, true);
    EXPECT_TRUE(first.done);
    EXPECT_EQ(step(encrypter, text, 64, true).output, first.output);

    const Step a = step(encrypter, text, 64, false);
    EXPECT_TRUE(a.done);
    EXPECT_EQ(a.output, first.output);
    EXPECT_NE(step(encrypter, text, 64, false).output, first.output);
    step(encrypter, "", 64, true);
    EXPECT_EQ(step(encrypter, text, 64, false).output, first.output);
}

TEST(BlowfishTest, AgreesWithOpensslEnc)
{
    TempDir dir;
    std::mt19937 rng(31);
    const std::string enc = "openssl enc -bf-cfb -provider legacy -provider default -nosalt -K " +
                            toHex(BF_KEY_BYTES) + " -iv 0000000000000000";
    for (std::size_t size : {1u, 7u, 8u, 9u, 1000u, 4099u}) {
        const std::string data = randomBytes(rng, size);
        dir.write("plain", data);
        ASSERT_EQ(dir.run(enc + " -in plain -out cipher"), 0);
        const std::string cipher = dir.read("cipher");

        BlowfishEncrypter encrypter(BF_KEY_BYTES.data(), BF_KEY_BYTES.size());
        EXPECT_EQ(streamed(encrypter, data, rng, 1 + rng() % 100, 1 + rng() % 100), cipher) << size;

        const std::string ours = randomBytes(rng, size);
        BlowfishEncrypter again(BF_KEY_BYTES.data(), BF_KEY_BYTES.size());
        dir.write("ours", convert(again, ours, 128));
        ASSERT_EQ(dir.run(enc + " -d -in ours -out back"), 0);
        EXPECT_EQ(dir.read("back"), ours) << size;
    }
}

class RsaTest : public testing::Test {
protected:
    // One pair made by RsaKey::generate, one by the openssl tool.
    static void SetUpTestSuite()
    {
        auto pair = RsaKey::generate(1024, 65537);
        s_public.reset(new RsaKey(pair.first));
        s_private.reset(new RsaKey(pair.second));

        TempDir dir;
        ASSERT_EQ(dir.run("openssl genrsa -out key.pem 1024 2>/dev/null && "
                          "openssl rsa -in key.pem -traditional -out private.pem 2>/dev/null && "
                          "openssl rsa -in key.pem -RSAPublicKey_out -out public.pem 2>/dev/null && "
                          "openssl rsa -in key.pem -outform DER -out private.der 2>/dev/null && "
                          "openssl rsa -in key.pem -RSAPublicKey_out -outform DER -out public.der 2>/dev/null"),
                  0);
        s_toolPkcs8 = dir.read("key.pem");
        s_toolPrivatePem = dir.read("private.pem");
        s_toolPublicPem = dir.read("public.pem");
        s_toolPrivateDer = dir.read("private.der");
        s_toolPublicDer = dir.read("public.der");
    }
    static void TearDownTestSuite()
    {
        s_public.reset();
        s_private.reset();
    }

    static std::unique_ptr<RsaKey> s_public;
    static std::unique_ptr<RsaKey> s_private;
    static std::string s_toolPkcs8;
    static std::string s_toolPrivatePem;
    static std::string s_toolPublicPem;
    static std::string s_toolPrivateDer;
    static std::string s_toolPublicDer;
};

std::unique_ptr<RsaKey> RsaTest::s_public;
std::unique_ptr<RsaKey> RsaTest::s_private;
std::string RsaTest::s_toolPkcs8;
std::string RsaTest::s_toolPrivatePem;
std::string RsaTest::s_toolPublicPem;
std::string RsaTest::s_toolPrivateDer;
std::string RsaTest::s_toolPublicDer;

TEST_F(RsaTest, PublicKeyChunksAndRoom)
{
    ASSERT_EQ(s_public->size(), 128u);
    RsaEncrypter encrypter(*s_public);
    EXPECT_EQ(encrypter.minInputSize(), 128u);
    EXPECT_EQ(encrypter.minOutputSize(), 128u);
    const std::string data(100, 'p');

    const Step both = step(encrypter, data, 256, true);
    EXPECT_EQ(both.error, "");
    EXPECT_EQ(both.consumed, 100u);
    EXPECT_EQ(both.output.size(), 256u);
    EXPECT_TRUE(both.done);
    EXPECT_EQ(decrypt(*s_private, both.output), data);

    const Step first = step(encrypter, data, 256, false);
    EXPECT_EQ(first.consumed, 86u);
    EXPECT_EQ(first.output.size(), 128u);
    EXPECT_FALSE(first.done);

    const Step tight = step(encrypter, data, 128, true);
    EXPECT_EQ(tight.error, "Output buffer too small");
    EXPECT_EQ(tight.consumed, 86u);
    EXPECT_EQ(tight.output.size(), 128u);

    const Step none = step(encrypter, "x", 127, true);
    EXPECT_EQ(none.error, "Output buffer too small");
    EXPECT_EQ(none.consumed, 0u);

    EXPECT_TRUE(step(encrypter, "", 0, true).done);
}

TEST_F(RsaTest, PrivateKeyChunksOf116)
{
    RsaEncrypter encrypter(*s_private);
    const Step one = step(encrypter, std::string(117, 's'), 512, false);
    EXPECT_EQ(one.consumed, 116u);
    EXPECT_EQ(one.output.size(), 128u);
    EXPECT_EQ(decrypt(*s_public, one.output), std::string(116, 's'));
}

TEST_F(RsaTest, RoundTripsStreamedData)
{
    std::mt19937 rng(37);
    const std::string data = randomBytes(rng, 1000);
    for (const RsaKey* key : {s_public.get(), s_private.get()}) {
        const RsaKey* other = key == s_public.get() ? s_private.get() : s_public.get();
        RsaEncrypter encrypter(*key);
        std::string cipher;
        std::string pending;
        for (std::size_t position = 0; position < data.size();) {
            const std::size_t n = std::min<std::size_t>(data.size() - position, 1 + rng() % 300);
            pending.append(data, position, n);
            position += n;
            const Step s = step(encrypter, pending, 1024, position == data.size());
            ASSERT_EQ(s.error, "");
            cipher += s.output;
            pending.erase(0, s.consumed);
        }
        EXPECT_EQ(pending, "");
        EXPECT_EQ(cipher.size() % 128, 0u);
        RsaDecrypter decrypter(*other);
        EXPECT_EQ(streamed(decrypter, cipher, rng, 300, 400), data);
    }
}

TEST_F(RsaTest, DecrypterBlocksAndErrors)
{
    const std::string cipher = encrypt(*s_public, std::string(100, 'd'));
    ASSERT_EQ(cipher.size(), 256u);
    RsaDecrypter decrypter(*s_private);

    const Step partial = step(decrypter, cipher.substr(0, 200), 512, true);
    EXPECT_EQ(partial.error, "Incomplete RSA block");
    EXPECT_EQ(partial.consumed, 128u);
    EXPECT_EQ(partial.output, std::string(86, 'd'));

    const Step waiting = step(decrypter, cipher.substr(0, 200), 512, false);
    EXPECT_EQ(waiting.error, "");
    EXPECT_EQ(waiting.consumed, 128u);
    EXPECT_FALSE(waiting.done);

    // Less room than a block's largest plaintext: nothing is written.
    const Step cramped = step(decrypter, cipher, 116, true);
    EXPECT_EQ(cramped.error, "");
    EXPECT_EQ(cramped.consumed, 0u);
    EXPECT_FALSE(cramped.done);

    std::string corrupt = cipher.substr(0, 128);
    corrupt[5] ^= 1;
    const Step bad = step(decrypter, corrupt, 512, true);
    EXPECT_NE(bad.error, "");
    EXPECT_EQ(bad.consumed, 0u);
}

TEST_F(RsaTest, KeysCopyAndConvertToPem)
{
    const std::string secret = "key exchange";
    const std::string cipher = encrypt(*s_public, secret);
    const std::string signature = encrypt(*s_private, secret);

    const std::string publicPem = s_public->toString();
    const std::string privatePem = s_private->toString();
    EXPECT_EQ(publicPem.find("-----BEGIN RSA PUBLIC KEY-----\n"), 0u);
    EXPECT_EQ(privatePem.find("-----BEGIN RSA PRIVATE KEY-----\n"), 0u);
    RsaKey publicKey(publicPem, PUBLIC_KEY);
    RsaKey privateKey(privatePem, PRIVATE_KEY);
    EXPECT_EQ(publicKey.type(), PUBLIC_KEY);
    EXPECT_EQ(privateKey.type(), PRIVATE_KEY);
    EXPECT_EQ(decrypt(privateKey, cipher), secret);
    EXPECT_EQ(decrypt(publicKey, signature), secret);

    RsaKey copy(privateKey);
    copy = publicKey;
    EXPECT_EQ(copy.type(), PUBLIC_KEY);
    EXPECT_EQ(decrypt(copy, signature), secret);
    copy.swap(privateKey);
    EXPECT_EQ(copy.type(), PRIVATE_KEY);
    EXPECT_EQ(decrypt(copy, cipher), secret);
}

// PKCS#1 forms written by the openssl tool read back and print identically.
TEST_F(RsaTest, ReadsAndWritesPkcs1LikeOpenssl)
{
    RsaKey privateKey(s_toolPrivatePem, PRIVATE_KEY);
    RsaKey publicKey(s_toolPublicPem, PUBLIC_KEY);
    EXPECT_EQ(privateKey.toString(), s_toolPrivatePem);
    EXPECT_EQ(publicKey.toString(), s_toolPublicPem);

    RsaKey privateDer(s_toolPrivateDer.data(), s_toolPrivateDer.size(), PRIVATE_KEY);
    RsaKey publicDer(s_toolPublicDer.data(), s_toolPublicDer.size(), PUBLIC_KEY);
    EXPECT_EQ(privateDer.toString(), s_toolPrivatePem);
    EXPECT_EQ(publicDer.toString(), s_toolPublicPem);

    // The tool's own unencrypted private key form is accepted as well.
    EXPECT_EQ(RsaKey(s_toolPkcs8, PRIVATE_KEY).toString(), s_toolPrivatePem);
}

TEST_F(RsaTest, RejectsWrongKeyData)
{
    const std::string garbage = "not a key at all";
    const std::vector<std::pair<std::string, RsaKeyType>> ders = {
        {s_toolPublicDer, PRIVATE_KEY}, {s_toolPrivateDer, PUBLIC_KEY}, {garbage, PUBLIC_KEY},
        {garbage, PRIVATE_KEY}, {std::string(), PRIVATE_KEY},
    };
    for (const auto& der : ders) {
        try {
            RsaKey key(der.first.data(), der.first.size(), der.second);
            ADD_FAILURE() << "accepted DER of " << der.first.size() << " bytes as type " << der.second;
        } catch (const debug::Exception& e) {
            EXPECT_EQ(e.message(), "Invalid RSA key data");
        }
    }

    TempDir dir;
    ASSERT_EQ(dir.run("openssl genrsa -aes128 -passout pass:secret -out locked.pem 1024 2>/dev/null && "
                      "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ec.pem 2>/dev/null"),
              0);
    const std::vector<std::pair<std::string, RsaKeyType>> pems = {
        {garbage, PUBLIC_KEY},         {garbage, PRIVATE_KEY},          {s_toolPrivatePem, PUBLIC_KEY},
        {s_toolPublicPem, PRIVATE_KEY}, {dir.read("locked.pem"), PRIVATE_KEY}, {dir.read("ec.pem"), PRIVATE_KEY},
    };
    const std::string prefix = "Can't create key from PEM string: ";
    for (const auto& pem : pems) {
        try {
            RsaKey key(pem.first, pem.second);
            ADD_FAILURE() << "accepted PEM " << pem.first.substr(0, 40);
        } catch (const debug::Exception& e) {
            EXPECT_EQ(e.message().substr(0, prefix.size()), prefix);
            EXPECT_GT(e.message().size(), prefix.size()) << e.message();
        }
    }

    EXPECT_THROW(RsaKey::generate(128, 65537), debug::Exception);
}

// A key whose block cannot hold the padding is refused at once instead of
// making a codec that never consumes its input.
TEST(RsaKeySizeTest, KeysTooSmallForThePaddingAreRefused)
{
    // PKCS#1 RSAPublicKey with a 320-bit modulus (40 bytes) and exponent 65537.
    std::string der = "\x30\x30\x02\x29";
    der += '\0';
    der += std::string(40, '\xc5');
    der += std::string("\x02\x03\x01\x00\x01", 5);
    RsaKey tiny(der.data(), der.size(), PUBLIC_KEY);
    ASSERT_EQ(tiny.size(), 40u);
    EXPECT_THROW(RsaEncrypter encrypter(tiny), InvalidCodecInput);
    EXPECT_NO_THROW(RsaDecrypter decrypter(tiny));
}

TEST_F(RsaTest, InteroperatesWithPkeyutl)
{
    TempDir dir;
    dir.write("public.pem", s_public->toString());
    dir.write("private.pem", s_private->toString());
    const std::string message = "sixteen byte key and some more";
    dir.write("message", message);
    const std::string oaep = " -pkeyopt rsa_padding_mode:oaep";

    // OAEP both ways.
    ASSERT_EQ(dir.run("openssl pkeyutl -encrypt -pubin -inkey public.pem" + oaep + " -in message -out tool.oaep"), 0);
    EXPECT_EQ(decrypt(*s_private, dir.read("tool.oaep")), message);
    dir.write("ours.oaep", encrypt(*s_public, message));
    ASSERT_EQ(dir.run("openssl pkeyutl -decrypt -inkey private.pem" + oaep + " -in ours.oaep -out back"), 0);
    EXPECT_EQ(dir.read("back"), message);

    // PKCS#1 v1.5 private-key encryption is deterministic: byte for byte.
    ASSERT_EQ(dir.run("openssl pkeyutl -sign -inkey private.pem -in message -out tool.sig"), 0);
    const std::string signature = encrypt(*s_private, message);
    EXPECT_EQ(signature, dir.read("tool.sig"));
    EXPECT_EQ(decrypt(*s_public, dir.read("tool.sig")), message);
    dir.write("ours.sig", signature);
    ASSERT_EQ(dir.run("openssl pkeyutl -verifyrecover -pubin -inkey public.pem -in ours.sig -out recovered"), 0);
    EXPECT_EQ(dir.read("recovered"), message);

    // The tool accepts the keys as written.
    EXPECT_EQ(dir.run("openssl rsa -in private.pem -check -noout >/dev/null 2>&1"), 0);
    EXPECT_EQ(dir.run("openssl rsa -RSAPublicKey_in -in public.pem -noout 2>/dev/null"), 0);
}

TEST(CryptoRandomTest, DeliversBytes)
{
    CryptoRandom& random = base::Singleton<CryptoRandom>::instance();
    EXPECT_TRUE(random.isSeeded());
    EXPECT_EQ(random.write("seed", 4), 4u);
    std::string a(32, '\0'), b(32, '\0');
    EXPECT_EQ(random.read(&a[0], a.size()), 32u);
    EXPECT_EQ(random.read(&b[0], b.size()), 32u);
    EXPECT_NE(a, b);
    // 64 draws of one byte are not all equal.
    const std::uint8_t first = random.get();
    bool varied = false;
    for (int i = 0; i < 64 && !varied; ++i)
        varied = random.get() != first;
    EXPECT_TRUE(varied);
}
