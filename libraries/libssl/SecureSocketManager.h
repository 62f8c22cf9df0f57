// A TLS context built from a SecureSocketConfig and a trust store, from
// which TLS sockets are made: open lays a TLS socket over a connected plain
// socket, runs the handshake for the configured side within a time-out,
// checks the peer's certificate as configured (VERIFY_OPTIONAL and
// VERIFY_REQUIRED: the verification result must be success; a client given
// the server's name also checks that the certificate is for it), lays the
// registered decorators around it and returns it. The same call serves TLS
// on connect and the STARTTLS upgrade: the plain socket stays underneath,
// and whatever the caller buffered of it is simply no longer read.
//
// Building fails with TlsError (OpenSSL's errors) when a file cannot be
// loaded or the key does not match the certificate, with io::IoException
// for a missing certificate or key file, and with debug::AssertionFailed
// for a client that asks for VERIFY_OPTIONAL. open fails with TlsError,
// net::OperationTimedOut or the socket's io::IoException; the TLS socket is
// then dropped without a closing handshake. After building, open may run
// on any thread or fiber; decorators are added before the manager is
// shared.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libbase/UniquePtr.h"
#include "libssl/SecureSocketConfig.h"

#include <string>

namespace tamrix {
namespace io {
class Path;
}
namespace net {
class Socket;
class SocketDecorator;
}

namespace ssl {

class CertificateStore;
class SecureSocket;
class SecureSocketDecorator;
class SecureSocketManagerImpl;

// Seconds of the handshake and of the closing handshake by default.
extern const base::Timeout DEFAULT_CONNECT_TIMEOUT;
extern const base::Timeout DEFAULT_SHUTDOWN_TIMEOUT;

class SecureSocketManager {
public:
    SecureSocketManager(const SecureSocketConfig& config, base::SharedPtr<CertificateStore> store);
    ~SecureSocketManager();
    SecureSocketManager(const SecureSocketManager&) = delete;
    SecureSocketManager& operator=(const SecureSocketManager&) = delete;

    static base::SharedPtr<SecureSocketManager> create(const SecureSocketConfig& config,
                                                       base::SharedPtr<CertificateStore> store);
    static base::SharedPtr<SecureSocketManager> create(const SecureSocketConfig& config);
    static base::SharedPtr<SecureSocketManager> create(base::SharedPtr<CertificateStore> store);
    // A client that verifies nothing and has no certificate of its own.
    static base::SharedPtr<SecureSocketManager> create();

    TlsParty party() const;

    // hostName, on a client: the name (or address text) of the server
    // meant. A name goes out as SNI (an address does not); with
    // VERIFY_REQUIRED the certificate must also be for it (OpenSSL's check:
    // subjectAltName first, CN only without one, no case, a wildcard only
    // as a whole left-most label), else the handshake's TlsError ends in
    // OpenSSL's verification text, "hostname mismatch (62)" or "IP address
    // mismatch (64)". Empty: no SNI, and the chain alone decides. A server
    // ignores it.
    base::SharedPtr<SecureSocket> open(base::SharedPtr<net::Socket> socket,
                                       const base::Timeout& connectTimeout,
                                       const base::Timeout& shutdownTimeout,
                                       const std::string& hostName = std::string());
    base::SharedPtr<SecureSocket> open(base::SharedPtr<net::Socket> socket,
                                       const base::Timeout& connectTimeout,
                                       const std::string& hostName = std::string());
    base::SharedPtr<SecureSocket> open(base::SharedPtr<net::Socket> socket);

    void addSecureSocketDecorator(base::SharedPtr<SecureSocketDecorator> decorator);
    void addSocketDecorator(base::SharedPtr<net::SocketDecorator> decorator);

    void loadCertificate(const io::Path& path);
    void loadCertificateChain(const io::Path& path);
    // Checked against the certificate loaded at that moment.
    void loadPrivateKey(const io::Path& path);

    SecureSocketManagerImpl& impl() { return *m_impl; }

private:
    base::UniquePtr<SecureSocketManagerImpl> m_impl;
};

} // namespace ssl
} // namespace tamrix
