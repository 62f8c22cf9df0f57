/*
 * Checks how TLS failures become message text. TlsError collapses whitespace, and rethrow wraps
 * the active exception under a prefix. OpenSslErrorStack drains the OpenSSL error queue into one
 * line, and OpenSslError formats a packed code as library:file:line:function:reason.
 * OpenSslReturnError classifies the result of an SSL call; its validate throws unless the code is
 * among the allowed flags. ReturnErrorTest runs a real server-side SSL_accept on a non-blocking
 * AF_UNIX socket pair whose far end stays silent, is closed, or sends plain text.
 */
#include "libssl/OpenSslError.h"
#include "libssl/OpenSslErrorStack.h"
#include "libssl/OpenSslReturnError.h"
#include "libssl/TlsError.h"

#include "libdebug/Assert.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace tamrix {
namespace ssl {
namespace {

TEST(TlsErrorTest, NormalisesWhiteSpace)
{
    // Runs of spaces, tabs and newlines become one space, and both ends are trimmed.
    const TlsError error("  OpenSSL error stack:\n first\tentry \n\n second  \n", __FILE__, __LINE__);
    EXPECT_EQ("OpenSSL error stack: first entry second", error.message());
}

TEST(TlsErrorTest, RethrowAsTlsErrorKeepsTextAndAddsPrefix)
{
    try {
        try {
            throw debug::InvalidArgumentException("not a number", "here.cpp", 7);
        } catch (...) {
            debug::rethrow<TlsError>("invalid time format");
        }
    } catch (const TlsError& e) {
        EXPECT_EQ("invalid time format: not a number", e.message());
        EXPECT_EQ(7u, e.line());
        return;
    }
    // Reached only when nothing was thrown.
    FAIL() << "no TlsError";
}

TEST(OpenSslErrorStackTest, TextsOfTheQueue)
{
    OpenSslErrorStack::clear();
    // An empty queue reads "success".
    EXPECT_EQ("success", OpenSslErrorStack().toTlsError(__FILE__, __LINE__).message());

    ERR_raise(ERR_LIB_SSL, SSL_R_UNEXPECTED_EOF_WHILE_READING);
    const std::string one = OpenSslErrorStack().toTlsError(__FILE__, __LINE__).message();
    // A single entry is the whole message, starting at its library name, with no stack header.
    EXPECT_EQ(0u, one.find("SSL routines:")) << one;
    EXPECT_NE(std::string::npos, one.find(":unexpected eof while reading")) << one;
    EXPECT_EQ(std::string::npos, one.find("OpenSSL error stack")) << one;

    // With two entries a header comes first, then the entries in queue order on one line.
    ERR_raise(ERR_LIB_SSL, SSL_R_WRONG_VERSION_NUMBER);
    ERR_raise(ERR_LIB_X509, X509_R_CERT_ALREADY_IN_HASH_TABLE);
    const std::string two = OpenSslErrorStack().toTlsError(__FILE__, __LINE__).message();
    EXPECT_EQ(0u, two.find("OpenSSL error stack: SSL routines:")) << two;
    const std::string::size_type first = two.find("wrong version number");
    const std::string::size_type second = two.find(" x509 certificate routines:");
    EXPECT_NE(std::string::npos, first) << two;
    EXPECT_NE(std::string::npos, second) << two;
    EXPECT_LT(first, second) << two;
    EXPECT_EQ(std::string::npos, two.find('\n'));
    // Taking the stack emptied the queue.
    EXPECT_EQ(0ul, ERR_peek_error());
}

TEST(OpenSslErrorTest, UnknownPartsAndLine)
{
    std::string text;
    // Library 120 and reason 4000 have no registered text, and the file is null. Each of those
    // parts reads "unknown", while the line number is still printed.
    OpenSslError(ERR_PACK(120, 0, 4000), nullptr, 42).appendMessage(text);
    EXPECT_EQ("unknown:unknown:42:unknown:unknown", text);
    text.clear();
    OpenSslError(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_WRONG_VERSION_NUMBER), "s3.c", 9, "read").appendMessage(text);
    EXPECT_EQ("SSL routines:s3.c:9:read:wrong version number", text);
}

// A server-side connection over one end of a socket pair.
class ReturnErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Non-blocking, so SSL_accept returns at once instead of waiting on the silent peer at
        // m_fds[1].
        ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, m_fds));
        m_context.reset(SSL_CTX_new(TLS_server_method()));
        m_ssl.reset(SSL_new(m_context.get()));
        ASSERT_EQ(1, SSL_set_fd(m_ssl.get(), m_fds[0]));
    }
    void TearDown() override
    {
        ::close(m_fds[0]);
        // A test that closes the peer end sets it to -1 so it is not closed twice.
        if (m_fds[1] >= 0)
            ::close(m_fds[1]);
    }
    OpenSslReturnError accept()
    {
        // Clearing first means the queue holds only what this SSL_accept raised.
        OpenSslErrorStack::clear();
        const int result = SSL_accept(m_ssl.get());
        return OpenSslReturnError(m_ssl.get(), "SSL_accept", result);
    }

    struct ContextFree {
        void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
    };
    struct SslFree {
        void operator()(SSL* s) const { SSL_free(s); }
    };
    int m_fds[2] = {-1, -1};
    std::unique_ptr<SSL_CTX, ContextFree> m_context;
    std::unique_ptr<SSL, SslFree> m_ssl;
};

TEST_F(ReturnErrorTest, AllowedCodeReturnsOtherCodeThrowsItsText)
{
    // The peer has sent nothing, so the non-blocking handshake wants to read.
    const OpenSslReturnError error = accept();
    EXPECT_EQ(SSL_ERROR_WANT_READ, error.code);
    EXPECT_NO_THROW(error.validate(OPENSSL_ERROR_WANT_READ | OPENSSL_ERROR_WANT_WRITE));
    try {
        // Allowing only WANT_WRITE rejects WANT_READ. The text is the call name, the description
        // and the numeric code 2.
        error.validate(OpenSslErrorCodes(OPENSSL_ERROR_WANT_WRITE));
        FAIL() << "no exception";
    } catch (const TlsError& e) {
        EXPECT_EQ("SSL_accept:read would block (2)", e.message());
    }
}

TEST_F(ReturnErrorTest, PeerClosingMidHandshakeIsConnectionClosedByPeer)
{
    ::close(m_fds[1]);
    m_fds[1] = -1;
    const OpenSslReturnError error = accept();
    EXPECT_TRUE(error.closedByPeer());
    try {
        error.validate(OPENSSL_ERROR_WANT_READ | OPENSSL_ERROR_WANT_WRITE);
        FAIL() << "no exception";
    } catch (const TlsError& e) {
        EXPECT_EQ("SSL_accept:connection closed by peer (5)", e.message());
    }
}

TEST_F(ReturnErrorTest, ProtocolErrorListsOpenSslErrors)
{
    // Bytes that are not a TLS record make the handshake fail as a protocol error (SSL_ERROR_SSL),
    // whose message carries the queue entries.
    const char text[] = "220 plain text, not TLS\r\n";
    ASSERT_EQ(static_cast<ssize_t>(sizeof text - 1), ::write(m_fds[1], text, sizeof text - 1));
    const OpenSslReturnError error = accept();
    EXPECT_EQ(SSL_ERROR_SSL, error.code);
    EXPECT_FALSE(error.closedByPeer());
    try {
        error.validate(OPENSSL_ERROR_WANT_READ | OPENSSL_ERROR_WANT_WRITE);
        FAIL() << "no exception";
    } catch (const TlsError& e) {
        EXPECT_NE(std::string::npos, e.message().find("SSL routines:")) << e.message();
    }
}

TEST(ReturnErrorTextTest, SystemErrorTextsAndCodeOutsideTheFlags)
{
    // A connection without a transport: an empty queue classifies as a
    // system error, named by the call's result.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* ssl = SSL_new(context);
    const struct {
        int result;
        const char* text;
    } cases[] = {
        {-1, "SSL_accept:socket I/O error (5)"},
        {0, "SSL_accept:connection closed by peer (5)"},
    };
    for (const auto& c : cases) {
        OpenSslErrorStack::clear();
        const OpenSslReturnError error(ssl, "SSL_accept", c.result);
        EXPECT_EQ(SSL_ERROR_SYSCALL, error.code);
        try {
            error.validate(OpenSslErrorCodes(OPENSSL_ERROR_WANT_READ));
            ADD_FAILURE() << "no exception";
        } catch (const TlsError& e) {
            EXPECT_EQ(c.text, e.message());
        }
    }
    OpenSslReturnError error(ssl, "SSL_read", -1);
    // A code outside the defined flags trips an assertion instead of producing a TlsError.
    error.code = 40;
    EXPECT_THROW(error.validate(OpenSslErrorCodes(OPENSSL_ERROR_WANT_READ)), debug::AssertionFailed);
    SSL_free(ssl);
    SSL_CTX_free(context);
}

} // namespace
} // namespace ssl
} // namespace tamrix
