/*
 * Forwards waiting to the data socket held by the base class, and every certificate, cipher,
 * shutdown time-out and renegotiation call to the wrapped TLS socket.
 */
#include "libssl/SecureSocketWrapper.h"

#include "libdebug/Assert.h"
#include "libssl/Certificate.h"

namespace tamrix {
namespace ssl {

SecureSocketWrapper::SecureSocketWrapper(base::SharedPtr<SecureSocket> secure,
                                         base::SharedPtr<net::Socket> socket)
    : SecureSocket(socket), m_secure(secure)
{
    TAMRIX_ASSERT(!m_secure.empty());
}

// With no separate data socket, the TLS socket is both the data socket and the target of the TLS
// calls.
SecureSocketWrapper::SecureSocketWrapper(base::SharedPtr<SecureSocket> secure)
    : SecureSocket(secure), m_secure(secure)
{
    TAMRIX_ASSERT(!m_secure.empty());
}

SecureSocketWrapper::~SecureSocketWrapper() = default;

void SecureSocketWrapper::wait(net::IoFlags flags, base::Timeout* timeout)
{
    socket().wait(flags, timeout);
}

Certificate SecureSocketWrapper::peerCertificate() const
{
    return m_secure->peerCertificate();
}

std::list<Certificate> SecureSocketWrapper::peerCertificateChain() const
{
    return m_secure->peerCertificateChain();
}

Cipher SecureSocketWrapper::cipher() const
{
    return m_secure->cipher();
}

// The time-out is kept in the TLS socket, so reading it back through the wrapper gives what was
// set here.
void SecureSocketWrapper::setShutdownTimeout(const base::Timeout& timeout)
{
    m_secure->setShutdownTimeout(timeout);
}

const base::Timeout& SecureSocketWrapper::shutdownTimeout() const
{
    return m_secure->shutdownTimeout();
}

void SecureSocketWrapper::renegotiate(VerifyMode mode, const base::Timeout& timeout)
{
    m_secure->renegotiate(mode, timeout);
}

} // namespace ssl
} // namespace tamrix
