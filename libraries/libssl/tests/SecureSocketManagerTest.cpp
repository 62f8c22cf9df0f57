/*
 * Tests how SecureSocketManager turns a SecureSocketConfig into an OpenSSL context: defaults, the
 * verification modes each party may use, and loading certificates and keys. Failures are checked
 * by exception type and message, with missing certificate and key files reported as IoException
 * and OpenSSL refusals as TlsError. The pass phrase callback of SecureSocketManagerImpl is called
 * directly to test its buffer handling, then handed to OpenSSL to open an encrypted key. A forked
 * child shows that an encrypted key without a terminal fails rather than waiting for input.
 */
#include "libssl/Certificate.h"
#include "libssl/CertificateStore.h"
#include "libssl/PrivateKey.h"
#include "libssl/SecureSocketManager.h"
#include "libssl/SecureSocketManagerImpl.h"
#include "libssl/TlsError.h"

#include "libdebug/Assert.h"
#include "libio/IoException.h"

#include "TlsFixture.h"

#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamrix {
namespace ssl {
namespace {

typedef base::SharedPtr<SecureSocketManager> ManagerPtr;

class SecureSocketManagerTest : public test::TlsFixture {};

TEST_F(SecureSocketManagerTest, DefaultsMakeAClientThatVerifiesNothing)
{
    const SecureSocketConfig config;
    EXPECT_EQ(TLS_CLIENT, config.tlsParty);
    EXPECT_EQ(VERIFY_NONE, config.verifyPeer);
    EXPECT_EQ(9, config.verifyDepth);
    EXPECT_FALSE(config.certificate.isSet());
    EXPECT_FALSE(config.certificateChain.isSet());
    EXPECT_FALSE(config.privateKey.isSet());

    const ManagerPtr manager = SecureSocketManager::create();
    EXPECT_EQ(TLS_CLIENT, manager->party());
    SSL_CTX* context = manager->impl().context.get();
    EXPECT_EQ(10, SSL_CTX_get_verify_depth(context));
    EXPECT_EQ(SSL_VERIFY_NONE, SSL_CTX_get_verify_mode(context));
    EXPECT_EQ(nullptr, SSL_CTX_get0_certificate(context));
    // All of SSL_OP_ALL must be set, and client-initiated renegotiation must stay off.
    EXPECT_EQ(static_cast<uint64_t>(SSL_OP_ALL), SSL_CTX_get_options(context) & SSL_OP_ALL);
    EXPECT_EQ(0u, SSL_CTX_get_options(context) & SSL_OP_ALLOW_CLIENT_RENEGOTIATION);
    // 0 means no bound on either protocol version, so the library's own range applies.
    EXPECT_EQ(0, SSL_CTX_get_min_proto_version(context));
    EXPECT_EQ(0, SSL_CTX_get_max_proto_version(context));
}

TEST_F(SecureSocketManagerTest, OptionalVerificationIsForServersOnly)
{
    SecureSocketConfig config;
    config.verifyPeer = VERIFY_OPTIONAL;
    try {
        // A client with optional verification is refused by an assertion whose text is compared
        // word for word. A server gets SSL_VERIFY_PEER alone, without the flag that fails on a
        // missing certificate.
        SecureSocketManager::create(config);
        FAIL() << "client with optional verification";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Assertion '!(config.verifyPeer == VERIFY_OPTIONAL && config.tlsParty == TLS_CLIENT)' failed",
                  e.message());
    }
    const ManagerPtr server = SecureSocketManager::create(serverConfig(VERIFY_OPTIONAL));
    EXPECT_EQ(SSL_VERIFY_PEER, SSL_CTX_get_verify_mode(server->impl().context.get()));
}

TEST_F(SecureSocketManagerTest, CertificateAndKeyFiles)
{
    SecureSocketConfig single = serverConfig(VERIFY_NONE);
    // Replaces the chain with a single certificate file to show that form loads too.
    single.certificateChain = base::nothing_type();
    single.certificate = io::Path(file("server.pem"));
    EXPECT_NO_THROW(SecureSocketManager::create(single));

    SecureSocketConfig mismatch = serverConfig(VERIFY_NONE);
    mismatch.privateKey = io::Path(file("other-key.pem"));
    try {
        SecureSocketManager::create(mismatch);
        FAIL() << "key of another certificate accepted";
    } catch (const TlsError& e) {
        EXPECT_NE(std::string::npos, e.message().find("key values mismatch")) << e.message();
    }
    // The same answer without a context, and without leaving an error
    // behind for the next call.
    const Certificate certificate{io::Path(file("server.pem"))};
    // PrivateKey::matches answers the same question as the context does. The empty error queue
    // afterwards shows that a refused match leaves nothing behind for later OpenSSL calls, and a
    // default key matches nothing.
    EXPECT_TRUE(PrivateKey{io::Path(file("key.pem"))}.matches(certificate));
    EXPECT_FALSE(PrivateKey{io::Path(file("other-key.pem"))}.matches(certificate));
    EXPECT_EQ(0u, ERR_peek_error());
    EXPECT_FALSE(PrivateKey().matches(certificate));

    SecureSocketConfig missingKey = serverConfig(VERIFY_NONE);
    missingKey.privateKey = io::Path(file("nowhere.pem"));
    try {
        SecureSocketManager::create(missingKey);
        FAIL() << "missing key";
    } catch (const io::IoException& e) {
        EXPECT_EQ("invalid path to private key `" + file("nowhere.pem") + "'", e.message());
    }
    SecureSocketConfig missingCertificate = single;
    missingCertificate.certificate = io::Path(file("nowhere.pem"));
    try {
        SecureSocketManager::create(missingCertificate);
        FAIL() << "missing certificate";
    } catch (const io::IoException& e) {
        EXPECT_EQ("invalid path to certificate `" + file("nowhere.pem") + "'", e.message());
    }
    SecureSocketConfig missingChain = serverConfig(VERIFY_NONE);
    missingChain.certificateChain = io::Path(file("nowhere.pem"));
    // A missing chain file surfaces as TlsError, unlike the missing certificate and key files
    // above.
    EXPECT_THROW(SecureSocketManager::create(missingChain), TlsError);
    SecureSocketConfig keyWithoutCertificate;
    keyWithoutCertificate.privateKey = io::Path(file("key.pem"));
    // A key with no certificate to pair it with is refused.
    EXPECT_THROW(SecureSocketManager::create(keyWithoutCertificate), TlsError);
}

TEST_F(SecureSocketManagerTest, PasswordCallbackFillsTheBufferOrRefuses)
{
    SecureSocketManagerImpl impl(SecureSocketConfig(), CertificateStore::create());
    impl.passphrase = std::string(test::PASSPHRASE);
    // length excludes the terminator, so a buffer of exactly length bytes has no room for it and
    // gets -1.
    const int length = static_cast<int>(std::strlen(test::PASSPHRASE));
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(-1, SecureSocketManagerImpl::password_callback(buffer, length, 0, &impl));
    // With length + 1 bytes, the phrase and its NUL fill the buffer, and the byte after it stays
    // 'x'.
    EXPECT_EQ(length, SecureSocketManagerImpl::password_callback(buffer, length + 1, 0, &impl));
    EXPECT_EQ(std::string(test::PASSPHRASE) + '\0', std::string(buffer, length + 1));
    EXPECT_EQ('x', buffer[length + 1]);
    // With the full 64-byte buffer the phrase is copied and the remaining 64 - length bytes are
    // zeroed; rwflag 1 does not change the result.
    EXPECT_EQ(length, SecureSocketManagerImpl::password_callback(buffer, sizeof buffer, 1, &impl));
    EXPECT_EQ(std::string(sizeof buffer - length, '\0'), std::string(buffer + length, sizeof buffer - length));
    // A null user pointer or a null buffer is refused with -1.
    EXPECT_EQ(-1, SecureSocketManagerImpl::password_callback(buffer, sizeof buffer, 0, nullptr));
    EXPECT_EQ(-1, SecureSocketManagerImpl::password_callback(nullptr, 10, 0, &impl));

    // The encrypted key opens with the pass phrase given through the
    // callback, and not with another one.
    for (const char* phrase : {test::PASSPHRASE, "wrong"}) {
        impl.passphrase = std::string(phrase);
        BIO* bio = BIO_new_file(file("encrypted-key.pem").c_str(), "r");
        ASSERT_NE(nullptr, bio);
        // The callback goes in as OpenSSL's password callback, with the impl holding the phrase as
        // its user data.
        EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, &SecureSocketManagerImpl::password_callback, &impl);
        EXPECT_EQ(phrase == test::PASSPHRASE, key != nullptr) << phrase;
        EVP_PKEY_free(key);
        BIO_free(bio);
    }
}

TEST_F(SecureSocketManagerTest, EncryptedKeyWithoutTerminalFailsInsteadOfWaiting)
{
    // In a child without a controlling terminal and with no input, as a
    // daemon runs.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setsid();
        // stdin and stderr point to /dev/null. The alarm ends the child after 10 s if loading
        // blocks, since SIGALRM terminates a process by default.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 2);
        ::alarm(10);
        // Exit status 0 means a TlsError, 2 another exception, and 1 no exception at all.
        try {
            PrivateKey key{io::Path(file("encrypted-key.pem"))};
        } catch (const TlsError&) {
            ::_exit(0);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(1);
    }
    int status = 0;
    // Polls without blocking for up to 1000 × 10 ms = 10 s, then kills and reaps a child that is
    // still running.
    for (int i = 0; i < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++i)
        ::usleep(10000);
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "key loading waited";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    // Loading an unencrypted key still works in the parent afterwards.
    EXPECT_NO_THROW(PrivateKey{io::Path(file("key.pem"))});
}

} // namespace
} // namespace ssl
} // namespace tamrix
