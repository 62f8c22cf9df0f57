/*
 * Tests readSvdbKeyFile against one RSA key pair that the openssl tool writes as PKCS#1, PKCS#8,
 * SPKI and RSAPublicKey, each in PEM and DER. It checks that every form yields the same DER bytes
 * the engine takes through Config::setSvdbKeys. The fixture writes the key files into a temporary
 * directory before each test. failure turns a thrown debug::Exception into its message, so the
 * error texts can be compared whole.
 */
#include "libsdkpp/SvdbKeyFile.h"

#include "libbase/tests/TempDir.h"
#include "libdebug/Exception.h"
#include "libio/Path.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/InvalidArgumentError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;

namespace {

// One key pair written by the openssl tool in every form it offers.
class SvdbKeyForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tool is probed first, so a host without it skips these tests instead of failing
        // them.
        if (dir.run("openssl version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "the openssl tool is missing";
        // pkcs8.pem is the input of every later command, so it must be written first.
        for (const char* command : {
                 "openssl genrsa -out pkcs8.pem 2048",
                 "openssl rsa -in pkcs8.pem -traditional -out pkcs1.pem",
                 "openssl rsa -in pkcs8.pem -traditional -outform DER -out pkcs1.der",
                 "openssl rsa -in pkcs8.pem -outform DER -out pkcs8.der",
                 "openssl rsa -in pkcs8.pem -pubout -out spki.pem",
                 "openssl rsa -in pkcs8.pem -pubout -outform DER -out spki.der",
                 "openssl rsa -in pkcs8.pem -RSAPublicKey_out -out rsapublic.pem",
                 "openssl rsa -in pkcs8.pem -RSAPublicKey_out -outform DER -out rsapublic.der",
             })
            ASSERT_EQ(0, dir.run(std::string(command) + " 2>/dev/null")) << command;
    }

    std::string read(const std::string& name, sdkpp::SvdbKeyKind kind)
    {
        return sdkpp::readSvdbKeyFile(io::Path(dir.path(name)), kind);
    }

    // Gives the message of the debug::Exception that read throws, or an empty string when the read
    // succeeds, so an unexpected success shows up as a mismatch.
    std::string failure(const std::string& name, sdkpp::SvdbKeyKind kind)
    {
        try {
            read(name, kind);
        } catch (const debug::Exception& e) {
            return e.message();
        }
        return "";
    }

    base::test::TempDir dir{"tamrix-svdb-keys"};
};

} // namespace

TEST_F(SvdbKeyForms, EveryFormGivesTheEnginesDer)
{
    // The traditional DER private key is the reference that the four private forms must equal byte
    // for byte, and the RSAPublicKey DER is the reference for the four public forms.
    const std::string privateDer = dir.read("pkcs1.der");
    for (const char* name : {"pkcs8.pem", "pkcs1.pem", "pkcs1.der", "pkcs8.der"})
        EXPECT_EQ(privateDer, read(name, sdkpp::SVDB_CLIENT_PRIVATE_KEY)) << name;
    const std::string publicDer = dir.read("rsapublic.der");
    for (const char* name : {"spki.pem", "spki.der", "rsapublic.pem", "rsapublic.der"})
        EXPECT_EQ(publicDer, read(name, sdkpp::SVDB_SERVER_PUBLIC_KEY)) << name;

    // What the engine takes, and hands back for the database settings.
    sdkpp::Config config("p");
    config.setSvdbKeys(privateDer, publicDer);
    // Reading the keys back through a copy checks that copying a Config keeps both keys.
    const sdkpp::Config copy(config);
    EXPECT_EQ(privateDer, copy.svdbClientKey());
    EXPECT_EQ(publicDer, copy.svdbServerKey());
}

TEST_F(SvdbKeyForms, FailuresNameThePathAndShowNoKey)
{
    const std::string missing = dir.path("missing.pem");
    EXPECT_EQ("Svdb key file " + missing + ": No such file or directory",
              failure("missing.pem", sdkpp::SVDB_CLIENT_PRIVATE_KEY));
    // A public key where the private one belongs, and the other way round.
    EXPECT_EQ("Svdb key file " + dir.path("spki.pem") + ": no RSA private key",
              failure("spki.pem", sdkpp::SVDB_CLIENT_PRIVATE_KEY));
    // The first 200 bytes of the PEM private key make a truncated file. Read as a public key, it
    // fails with "no RSA public key".
    dir.write("cut.pem", dir.read("pkcs1.pem").substr(0, 200));
    const std::string cut = failure("cut.pem", sdkpp::SVDB_SERVER_PUBLIC_KEY);
    EXPECT_EQ("Svdb key file " + dir.path("cut.pem") + ": no RSA public key", cut);
    // One byte past MAX_SVDB_KEY_FILE_SIZE is refused by its size, and the message gives the limit
    // as 65536.
    dir.write("large.pem", std::string(sdkpp::MAX_SVDB_KEY_FILE_SIZE + 1, 'A'));
    EXPECT_EQ("Svdb key file " + dir.path("large.pem") + ": larger than 65536 bytes",
              failure("large.pem", sdkpp::SVDB_CLIENT_PRIVATE_KEY));

    sdkpp::Config config("p");
    // Bytes that are no key throw InvalidArgumentError, and the client key stays empty afterwards.
    EXPECT_THROW(config.setSvdbKeys("abc", "def"), sdkpp::InvalidArgumentError);
    EXPECT_EQ("", config.svdbClientKey());
}
