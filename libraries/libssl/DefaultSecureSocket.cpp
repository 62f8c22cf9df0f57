#include "libssl/DefaultSecureSocket.h"

#include "libdebug/Assert.h"
#include "libssl/Certificate.h"
#include "libssl/CertificateImpl.h"
#include "libssl/DefaultSecureSocketImpl.h"
#include "libssl/OpenSslErrorStack.h"
#include "libssl/OpenSslReturnError.h"
#include "libssl/SslLibrary.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <climits>
#include <utility>

namespace tamrix {
namespace ssl {

namespace {

struct SslInit {
    SslInit() { SslLibrary::init(); }
} s_sslInit;

const OpenSslErrorCodes WANT_IO = OPENSSL_ERROR_WANT_READ | OPENSSL_ERROR_WANT_WRITE;

int clampLength(std::size_t size)
{
    return size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

net::IoFlags readOrWrite(int code, net::IoFlag otherwise)
{
    if (code == SSL_ERROR_WANT_READ)
        return net::IoFlags(net::IO_READ);
    if (code == SSL_ERROR_WANT_WRITE)
        return net::IoFlags(net::IO_WRITE);
    return net::IoFlags(otherwise);
}

Certificate makeCertificate(X509* x509)
{
    base::UniquePtr<X509> owned(x509, base::make_destructor(x509, &X509_free));
    return Certificate(base::make_shared<const CertificateImpl>(std::move(owned)));
}

// After a TCP end without a close notification, reads go on reporting
// the end of the stream, as after the notification itself.
void markEnded(SSL* ssl)
{
    SSL_set_shutdown(ssl, SSL_get_shutdown(ssl) | SSL_RECEIVED_SHUTDOWN);
}

// Marks the closing handshake as over however it ends.
class ShutdownDone {
public:
    explicit ShutdownDone(bool& done) : m_done(done) {}
    ~ShutdownDone() { m_done = true; }

private:
    bool& m_done;
};

} // namespace

void DefaultSecureSocket::Delete::operator()(DefaultSecureSocket* socket) const
{
    try {
        socket->shutdown(nullptr, TlsTag());
    } catch (...) {
        delete socket;
        throw;
    }
    delete socket;
}

void DefaultSecureSocket::TrivialDelete::operator()(DefaultSecureSocket* socket) const
{
    delete socket;
}

DefaultSecureSocket::DefaultSecureSocket(base::SharedPtr<net::Socket> socket)
    : SecureSocket(socket), m_impl(base::make_unique<DefaultSecureSocketImpl>())
{
}

DefaultSecureSocket::~DefaultSecureSocket() = default;

void DefaultSecureSocket::open(const base::Timeout& timeout, TlsClientTag)
{
    SSL* ssl = m_impl->connection.get();
    base::Timeout remaining(timeout);
    for (;;) {
        OpenSslErrorStack::clear();
        const int result = SSL_connect(ssl);
        if (result > 0)
            return;
        const OpenSslReturnError error(ssl, "SSL_connect", result);
        error.validate(WANT_IO | OPENSSL_ERROR_WANT_CONNECT);
        socket().wait(readOrWrite(error.code, net::IO_WRITE), &remaining);
    }
}

void DefaultSecureSocket::open(const base::Timeout& timeout, TlsServerTag)
{
    SSL* ssl = m_impl->connection.get();
    base::Timeout remaining(timeout);
    // The client speaks first.
    socket().wait(net::IoFlags(net::IO_READ), &remaining);
    for (;;) {
        OpenSslErrorStack::clear();
        const int result = SSL_accept(ssl);
        if (result > 0)
            return;
        const OpenSslReturnError error(ssl, "SSL_accept", result);
        error.validate(WANT_IO | OPENSSL_ERROR_WANT_ACCEPT);
        socket().wait(readOrWrite(error.code, net::IO_READ), &remaining);
    }
}

void DefaultSecureSocket::handshake(const base::Timeout& timeout)
{
    SSL* ssl = m_impl->connection.get();
    base::Timeout remaining(timeout);
    for (;;) {
        OpenSslErrorStack::clear();
        const int result = SSL_do_handshake(ssl);
        if (result > 0)
            return;
        const OpenSslReturnError error(ssl, "SSL_do_handshake", result);
        error.validate(WANT_IO);
        socket().wait(readOrWrite(error.code, net::IO_WRITE), &remaining);
    }
}

void DefaultSecureSocket::shutdown(base::Timeout* timeout, TlsTag)
{
    base::Timeout stored(m_impl->shutdownTimeout);
    if (timeout == nullptr && stored.seconds() != 0.0)
        timeout = &stored;
    if (m_impl->shutdownDone)
        return;
    // A failed or timed-out closing handshake is not tried again: the
    // connection is given up.
    const ShutdownDone done(m_impl->shutdownDone);
    SSL* ssl = m_impl->connection.get();
    // No connection, or one that a fatal error ended: there is nobody to
    // notify.
    if (ssl == nullptr || SSL_in_init(ssl))
        return;
    int waits = 0;
    for (int attempt = 0; attempt <= 2 * MAX_SHUTDOWN_WAITS; ++attempt) {
        OpenSslErrorStack::clear();
        const int result = SSL_shutdown(ssl);
        // Both notifications exchanged.
        if (result > 0)
            return;
        // Ours went out (or a late record was read): look once more for
        // the peer's.
        if (result == 0)
            continue;
        const OpenSslReturnError error(ssl, "SSL_shutdown", result);
        if (error.code == SSL_ERROR_WANT_WRITE) {
            // Our notification is still to be sent.
            if (++waits > MAX_SHUTDOWN_WAITS)
                return;
            socket().wait(net::IoFlags(net::IO_WRITE), timeout);
            continue;
        }
        if (error.code != SSL_ERROR_WANT_READ) {
            const OpenSslErrorStack stack;
            if (!stack.empty())
                throw stack.toTlsError(__FILE__, __LINE__);
        }
        // The peer's notification has not come yet, or the peer is gone.
        // The closing side need not wait for it (RFC 5246 7.2.1, RFC 8446
        // 6.1); waiting would hold the connection for a peer that never
        // answers.
        return;
    }
}

void DefaultSecureSocket::shutdown(net::IoFlags directions)
{
    shutdown(nullptr, TlsTag());
    socket().shutdown(directions);
}

std::size_t DefaultSecureSocket::recv(void* buffer, std::size_t size, base::Timeout* timeout)
{
    if (size == 0)
        return 0;
    SSL* ssl = m_impl->connection.get();
    for (;;) {
        OpenSslErrorStack::clear();
        const int result = SSL_read(ssl, buffer, clampLength(size));
        if (result > 0)
            return static_cast<std::size_t>(result);
        const OpenSslReturnError error(ssl, "SSL_read", result);
        if (error.code == SSL_ERROR_ZERO_RETURN)
            return 0;
        if (error.closedByPeer()) {
            markEnded(ssl);
            return 0;
        }
        error.validate(WANT_IO);
        socket().wait(readOrWrite(error.code, net::IO_READ), timeout);
    }
}

std::size_t DefaultSecureSocket::send(const void* data, std::size_t size, base::Timeout* timeout)
{
    if (size == 0)
        return 0;
    SSL* ssl = m_impl->connection.get();
    for (;;) {
        OpenSslErrorStack::clear();
        const int result = SSL_write(ssl, data, clampLength(size));
        if (result > 0)
            return static_cast<std::size_t>(result);
        // Nothing written is never a result: a caller writing the rest in
        // a loop would not end.
        const OpenSslReturnError error(ssl, "SSL_write", result);
        error.validate(WANT_IO);
        socket().wait(readOrWrite(error.code, net::IO_WRITE), timeout);
    }
}

void DefaultSecureSocket::wait(net::IoFlags flags, base::Timeout* timeout)
{
    if (flags.isSet(net::IO_READ)) {
        SSL* ssl = m_impl->connection.get();
        unsigned char scratch;
        OpenSslErrorStack::clear();
        const int result = SSL_peek(ssl, &scratch, 1);
        if (result > 0)
            return;
        const OpenSslReturnError error(ssl, "SSL_peek", result);
        if (error.code == SSL_ERROR_ZERO_RETURN)
            return;
        if (error.closedByPeer()) {
            markEnded(ssl);
            return;
        }
        error.validate(WANT_IO);
        // Reading on needs the descriptor to take data first.
        if (error.code == SSL_ERROR_WANT_WRITE) {
            flags.reset(net::IO_READ);
            flags.set(net::IO_WRITE);
        }
    }
    net::Waitable::wait(flags, timeout);
}

Certificate DefaultSecureSocket::peerCertificate() const
{
    X509* x509 = SSL_get1_peer_certificate(m_impl->connection.get());
    if (x509 == nullptr)
        throw TlsError("no peer certificate", __FILE__, __LINE__);
    return makeCertificate(x509);
}

std::list<Certificate> DefaultSecureSocket::peerCertificateChain() const
{
    std::list<Certificate> chain;
    // A server's chain from OpenSSL lacks the client's own certificate.
    // Only its absence is passed over: a certificate that cannot be read
    // must not leave an intermediate at the head of the chain.
    if (m_impl->party == TLS_SERVER) {
        X509* own = SSL_get1_peer_certificate(m_impl->connection.get());
        if (own != nullptr)
            chain.push_back(makeCertificate(own));
    }
    STACK_OF(X509)* x509s = SSL_get_peer_cert_chain(m_impl->connection.get());
    if (x509s == nullptr)
        return chain;
    TAMRIX_ASSERT(sk_X509_num(x509s) >= 0);
    for (int i = 0; i < sk_X509_num(x509s); ++i) {
        X509* x509 = sk_X509_value(x509s, i);
        if (x509 == nullptr)
            continue;
        TAMRIX_EXPECT(X509_up_ref(x509) == 1);
        chain.push_back(makeCertificate(x509));
    }
    return chain;
}

Cipher DefaultSecureSocket::cipher() const
{
    const SSL_CIPHER* current = SSL_get_current_cipher(m_impl->connection.get());
    Cipher cipher;
    cipher.name = SSL_CIPHER_get_name(current);
    cipher.version = SSL_CIPHER_get_version(current);
    int algorithmBits = 0;
    cipher.bits = SSL_CIPHER_get_bits(current, &algorithmBits);
    cipher.algorithmBits = algorithmBits;
    return cipher;
}

void DefaultSecureSocket::setShutdownTimeout(const base::Timeout& timeout)
{
    m_impl->shutdownTimeout = timeout;
}

const base::Timeout& DefaultSecureSocket::shutdownTimeout() const
{
    return m_impl->shutdownTimeout;
}

void DefaultSecureSocket::renegotiate(VerifyMode mode, const base::Timeout& timeout)
{
    SSL* ssl = m_impl->connection.get();
    SSL_set_verify(ssl, toVerifyMode(mode), toVerifyCallback(mode));
    // A resumed session would skip the certificate request of the new
    // verify mode.
    SSL_set_options(ssl, SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    OpenSslErrorStack::clear();
    // TLS 1.3 has no renegotiation.
    if (SSL_renegotiate(ssl) != 1)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    TAMRIX_ASSERT(SSL_renegotiate_pending(ssl) != 0);
    handshake(timeout);
    if (m_impl->party == TLS_SERVER && SSL_renegotiate_pending(ssl) != 0) {
        // The server's handshake call only sends the request; the client's
        // answer is read, and the renegotiation run, by reading.
        base::Timeout remaining(timeout);
        while (SSL_renegotiate_pending(ssl) != 0) {
            unsigned char scratch;
            OpenSslErrorStack::clear();
            const int result = SSL_peek(ssl, &scratch, 1);
            if (result > 0)
                break;
            const OpenSslReturnError error(ssl, "SSL_peek", result);
            error.validate(WANT_IO);
            if (SSL_renegotiate_pending(ssl) == 0)
                break;
            socket().wait(readOrWrite(error.code, net::IO_READ), &remaining);
        }
    }
    TAMRIX_ASSERT(SSL_renegotiate_pending(ssl) == 0);
}

} // namespace ssl
} // namespace tamrix
