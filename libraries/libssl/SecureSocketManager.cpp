/*
 * Builds one OpenSSL context from a configuration and a certificate store, then turns connected
 * plain sockets into TLS sockets on it. Construction sets the context's options, store, random
 * session id context, pass-phrase callback and verification, then loads the own certificate, chain
 * and key files. open creates a connection object on the inner descriptor, names the expected
 * server for clients and runs the handshake under the trivial release policy. Once the handshake
 * succeeds it switches to the closing-handshake policy, checks the verification result and passes
 * the socket through the decorators in the order they were registered.
 */
#include "libssl/SecureSocketManager.h"

#include "libbase/StdRandom.h"
#include "libdebug/Assert.h"
#include "libio/Path.h"
#include "libnet/Socket.h"
#include "libssl/Certificate.h"
#include "libssl/CertificateImpl.h"
#include "libssl/CertificateStore.h"
#include "libssl/CertificateStoreImpl.h"
#include "libssl/DefaultSecureSocket.h"
#include "libssl/DefaultSecureSocketImpl.h"
#include "libssl/OpenSslErrorStack.h"
#include "libssl/OpenSslVerifyError.h"
#include "libssl/PrivateKey.h"
#include "libssl/SecureSocketManagerImpl.h"
#include "libssl/SslLibrary.h"
#include "libssl/TlsError.h"
#include "libssl/UpgradeSocketDecorator.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <string>

namespace tamrix {
namespace ssl {

// Defaults used by the shorter open overloads.
const base::Timeout DEFAULT_CONNECT_TIMEOUT(60.0);
const base::Timeout DEFAULT_SHUTDOWN_TIMEOUT(60.0);

namespace {

struct SslInit {
    SslInit() { SslLibrary::init(); }
} s_sslInit;

// Bytes of random session id context; they are filled four at a time, so this must stay a multiple
// of 4.
const unsigned int SESSION_ID_CONTEXT_SIZE = 8;

base::UniquePtr<SSL_CTX> newContext(TlsParty party)
{
    OpenSslErrorStack::clear();
    SSL_CTX* context = SSL_CTX_new(party == TLS_SERVER ? TLS_server_method() : TLS_client_method());
    if (context == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    return base::UniquePtr<SSL_CTX>(context, base::make_destructor(context, &SSL_CTX_free));
}

// For OpenSSL calls that return 1 on success; any other value throws with the queued entries, so
// callers clear the queue first.
void check(int result)
{
    if (result != 1)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
}

// The server meant, on a client connection before its handshake. An
// address is checked as an address and never sent as SNI, which carries
// host names only.
void expectServer(SSL* ssl, const std::string& hostName, bool verifying)
{
    // The parsed address serves only to tell a literal from a host name and is freed at once.
    ASN1_OCTET_STRING* address = a2i_IPADDRESS(hostName.c_str());
    const bool literal = address != nullptr;
    ASN1_OCTET_STRING_free(address);
    if (!literal) {
        OpenSslErrorStack::clear();
        check(static_cast<int>(SSL_set_tlsext_host_name(ssl, hostName.c_str())));
    }
    // Without verification only SNI is set; the name is never checked against the certificate.
    if (!verifying)
        return;
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    OpenSslErrorStack::clear();
    // An address is matched against the certificate's IP address entries instead of its host
    // names.
    if (literal) {
        check(X509_VERIFY_PARAM_set1_ip_asc(param, hostName.c_str()));
        return;
    }
    // "f*.example.org" is refused, as by browsers and RFC 9525.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // With the length: a name with a NUL inside is refused, not cut short.
    check(X509_VERIFY_PARAM_set1_host(param, hostName.data(), hostName.size()));
}

} // namespace

SecureSocketManager::SecureSocketManager(const SecureSocketConfig& config,
                                         base::SharedPtr<CertificateStore> store)
{
    // Optional peer verification is refused for a client.
    TAMRIX_ASSERT(!(config.verifyPeer == VERIFY_OPTIONAL && config.tlsParty == TLS_CLIENT));
    TAMRIX_ASSERT(!store.empty());
    // The impl is created first so that its address can serve as the password callback's user data
    // below.
    m_impl = base::make_unique<SecureSocketManagerImpl>(config, store);
    m_impl->context = newContext(config.tlsParty);
    SSL_CTX* context = m_impl->context.get();

    unsigned char sessionIdContext[SESSION_ID_CONTEXT_SIZE];
    // Each random 32-bit value fills four bytes, low byte first: the value 0x11223344 gives 0x44,
    // 0x33, 0x22, 0x11.
    for (unsigned int i = 0; i < SESSION_ID_CONTEXT_SIZE; i += 4) {
        const uint32_t value = base::StdRandom::instance().get();
        for (unsigned int k = 0; k < 4; ++k)
            sessionIdContext[i + k] = static_cast<unsigned char>(value >> (8 * k));
    }

    // All of OpenSSL's interoperability work-arounds; no protocol version
    // and no cipher list of our own. Client-initiated renegotiation stays
    // refused, as OpenSSL 3 does by default.
    SSL_CTX_set_options(context, SSL_OP_ALL);
    SSL_CTX_clear_options(context, SSL_OP_ALLOW_CLIENT_RENEGOTIATION);

    OpenSslErrorStack::clear();
    // The context takes a reference of its own; the store outlives it.
    SSL_CTX_set1_cert_store(context, store->impl().store.get());
    check(SSL_CTX_set_session_id_context(context, sessionIdContext, SESSION_ID_CONTEXT_SIZE));
    SSL_CTX_set_default_passwd_cb(context, &SecureSocketManagerImpl::password_callback);
    SSL_CTX_set_default_passwd_cb_userdata(context, m_impl.get());
    // The configured depth is passed one higher: the default 9 becomes 10.
    SSL_CTX_set_verify_depth(context, config.verifyDepth + 1);
    SSL_CTX_set_verify(context, toVerifyMode(config.verifyPeer), toVerifyCallback(config.verifyPeer));

    // Files load in the order certificate, chain, key, so the key check runs against whichever
    // certificate the context holds last.
    if (config.certificate.isSet())
        loadCertificate(config.certificate.value());
    if (config.certificateChain.isSet())
        loadCertificateChain(config.certificateChain.value());
    if (config.privateKey.isSet())
        loadPrivateKey(config.privateKey.value());
}

SecureSocketManager::~SecureSocketManager() = default;

base::SharedPtr<SecureSocketManager> SecureSocketManager::create(const SecureSocketConfig& config,
                                                                 base::SharedPtr<CertificateStore> store)
{
    return base::make_shared<SecureSocketManager>(config, store);
}

// The single-argument and no-argument overloads each get a new store from
// CertificateStore::create.
base::SharedPtr<SecureSocketManager> SecureSocketManager::create(const SecureSocketConfig& config)
{
    return create(config, CertificateStore::create());
}

base::SharedPtr<SecureSocketManager> SecureSocketManager::create(base::SharedPtr<CertificateStore> store)
{
    return create(SecureSocketConfig(), store);
}

base::SharedPtr<SecureSocketManager> SecureSocketManager::create()
{
    return create(SecureSocketConfig(), CertificateStore::create());
}

TlsParty SecureSocketManager::party() const
{
    return m_impl->config.tlsParty;
}

base::SharedPtr<SecureSocket> SecureSocketManager::open(base::SharedPtr<net::Socket> socket,
                                                        const base::Timeout& connectTimeout,
                                                        const base::Timeout& shutdownTimeout,
                                                        const std::string& hostName)
{
    // The UniquePtr owns the socket until the handshake succeeds, so an exception before then
    // releases it through TrivialDelete and sends no close notification.
    DefaultSecureSocket* created = new DefaultSecureSocket(socket);
    // Until the handshake is done the socket goes without a closing
    // handshake.
    base::UniquePtr<DefaultSecureSocket> pending(
        created, base::make_destructor(created, DefaultSecureSocket::TrivialDelete()));
    DefaultSecureSocketImpl& state = pending->impl();

    OpenSslErrorStack::clear();
    SSL* ssl = SSL_new(m_impl->context.get());
    if (ssl == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    // The connection goes into the socket's state at once, so it is freed with the socket if a
    // later step throws.
    state.setConnection(ssl);
    OpenSslErrorStack::clear();
    // OpenSSL reads and writes the inner socket's descriptor directly; SSL_set_fd returns 0 on
    // failure.
    if (SSL_set_fd(ssl, net::Waitable::getHandle(*pending)) == 0)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    state.shutdownDone = false;
    state.party = m_impl->config.tlsParty;
    state.shutdownTimeout = shutdownTimeout;
    const VerifyMode mode = m_impl->config.verifyPeer;
    const bool verifying = mode == VERIFY_OPTIONAL || mode == VERIFY_REQUIRED;
    // Server connections and an empty host name get neither SNI nor a name check.
    if (state.party == TLS_CLIENT && !hostName.empty())
        expectServer(ssl, hostName, verifying);

    switch (state.party) {
    case TLS_CLIENT:
        try {
            pending->open(connectTimeout, TlsClientTag());
        } catch (const TlsError& e) {
            // OpenSSL queues only "certificate verify failed"; why it
            // failed (an unknown issuer, another host's name) is in the
            // verification result.
            const OpenSslVerifyError result(ssl);
            // Without verification, or with a clean result, the handshake error is rethrown
            // unchanged. Otherwise the verification text is appended, e.g. "<handshake error>:
            // <verify text> (<code>)".
            if (!verifying || result.code == X509_V_OK)
                throw;
            throw TlsError(e.message() + ": " + result.toTlsError(__FILE__, __LINE__).message(), __FILE__,
                           __LINE__);
        }
        break;
    case TLS_SERVER:
        pending->open(connectTimeout, TlsServerTag());
        break;
    default:
        TAMRIX_FAIL("invalid argument");
    }

    // From here the shared pointer releases the socket through Delete, so the verification failure
    // thrown below also runs the closing handshake.
    DefaultSecureSocket* established = pending.release();
    base::SharedPtr<DefaultSecureSocket> owned(
        established,
        base::make_counter_from_dtor(base::make_destructor(established, DefaultSecureSocket::Delete())));

    // A finished handshake can still carry a nonzero verification result when the OpenSSL verify
    // mode let it continue; such a result throws here.
    if (verifying) {
        const OpenSslVerifyError result(ssl);
        if (result.code != 0)
            throw result.toTlsError(__FILE__, __LINE__);
    }

    base::SharedPtr<SecureSocket> current = owned;
    // Each decorator wraps the result of the one before, so the last one added is the outermost.
    for (const base::SharedPtr<SecureSocketDecorator>& decorator : m_impl->decorators)
        current = decorator->apply(current);
    return current;
}

base::SharedPtr<SecureSocket> SecureSocketManager::open(base::SharedPtr<net::Socket> socket,
                                                        const base::Timeout& connectTimeout,
                                                        const std::string& hostName)
{
    return open(socket, connectTimeout, DEFAULT_SHUTDOWN_TIMEOUT, hostName);
}

base::SharedPtr<SecureSocket> SecureSocketManager::open(base::SharedPtr<net::Socket> socket)
{
    return open(socket, DEFAULT_CONNECT_TIMEOUT, DEFAULT_SHUTDOWN_TIMEOUT);
}

void SecureSocketManager::addSecureSocketDecorator(base::SharedPtr<SecureSocketDecorator> decorator)
{
    m_impl->decorators.push_back(decorator);
}

void SecureSocketManager::addSocketDecorator(base::SharedPtr<net::SocketDecorator> decorator)
{
    // A plain-socket decorator is adapted so that it sits in the same list and keeps its place in
    // the order.
    m_impl->decorators.push_back(base::make_shared<UpgradeSocketDecorator>(decorator));
}

void SecureSocketManager::loadCertificate(const io::Path& path)
{
    const Certificate certificate(path);
    OpenSslErrorStack::clear();
    // SSL_CTX_use_certificate takes its own reference, so the local Certificate may go when the
    // call returns.
    check(SSL_CTX_use_certificate(m_impl->context.get(), certificate.impl().x509.get()));
}

void SecureSocketManager::loadCertificateChain(const io::Path& path)
{
    OpenSslErrorStack::clear();
    // OpenSSL reads the file itself: the first certificate becomes the own one and the rest form
    // its chain.
    check(SSL_CTX_use_certificate_chain_file(m_impl->context.get(), path.toString().c_str()));
}

void SecureSocketManager::loadPrivateKey(const io::Path& path)
{
    // Loading through PrivateKey gives a missing file its IoException; the context takes its own
    // reference to the key.
    const PrivateKey key(path);
    OpenSslErrorStack::clear();
    check(SSL_CTX_use_PrivateKey(m_impl->context.get(), key.key()));
    OpenSslErrorStack::clear();
    // This fails when the key does not belong to the certificate loaded before it, or when no
    // certificate has been loaded.
    check(SSL_CTX_check_private_key(m_impl->context.get()));
}

} // namespace ssl
} // namespace tamrix
