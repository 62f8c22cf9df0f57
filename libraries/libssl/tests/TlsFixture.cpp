/*
 * Shared certificates, keys and sockets for the TLS tests. SetUpTestSuite builds a root, an
 * intermediate signed by it, server and client leaves signed by the intermediate, and a lone
 * self-signed leaf. It writes them with the keys into one temporary directory kept in s_dir.
 * serverConfig, clientConfig and trustingRoot refer to those files by name through file().
 * connectedPair yields both ends of a TCP connection over loopback, and TearDownTestSuite deletes
 * the directory.
 */
#include "TlsFixture.h"

#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libssl/CertificateStore.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace tamrix {
namespace ssl {
namespace test {

// Encrypts encrypted-key.pem; loading that file needs the same phrase.
const char* const PASSPHRASE = "correct horse";

TempDir* TlsFixture::s_dir = nullptr;

void TlsFixture::SetUpTestSuite()
{
    // Later suites reuse the files already written; after TearDownTestSuite resets s_dir they are
    // rebuilt.
    if (s_dir != nullptr)
        return;
    s_dir = new TempDir;
    // key signs and backs every certificate, while otherKey matches none of them.
    KeyPtr key = generateKey();
    KeyPtr otherKey = generateKey();
    X509Ptr root = issue(caRequest("Test Root", "10"), key.get(), nullptr, nullptr);
    X509Ptr intermediate = issue(caRequest("Test Intermediate", "11"), key.get(), root.get(), key.get());
    CertificateRequest server = leafRequest("server.test", "12", "serverAuth");
    // The alternative names let verification pass by host name server.test or by address
    // 127.0.0.1.
    server.extensions.push_back("subjectAltName=DNS:server.test,IP:127.0.0.1");
    X509Ptr serverLeaf = issue(server, key.get(), intermediate.get(), key.get());
    CertificateRequest client = leafRequest("client.test", "0ABC", "clientAuth");
    // The e-mail attribute follows O and CN in the client's subject.
    client.subject.push_back({"emailAddress", "postmaster@client.test"});
    X509Ptr clientLeaf = issue(client, key.get(), intermediate.get(), key.get());
    X509Ptr selfSigned = issue(leafRequest("self.test", "13", "clientAuth"), key.get(), nullptr, nullptr);

    s_dir->write("root.pem", toPem(root.get()));
    s_dir->write("intermediate.pem", toPem(intermediate.get()));
    s_dir->write("server.pem", toPem(serverLeaf.get()));
    // Chain files hold the leaf first, then the intermediate; the root is left out.
    s_dir->write("server-chain.pem", toPem(serverLeaf.get()) + toPem(intermediate.get()));
    s_dir->write("client.pem", toPem(clientLeaf.get()));
    s_dir->write("client-chain.pem", toPem(clientLeaf.get()) + toPem(intermediate.get()));
    s_dir->write("self.pem", toPem(selfSigned.get()));
    s_dir->write("key.pem", toPem(key.get()));
    s_dir->write("other-key.pem", toPem(otherKey.get()));
    s_dir->write("encrypted-key.pem", toPem(key.get(), PASSPHRASE));
}

void TlsFixture::TearDownTestSuite()
{
    delete s_dir;
    s_dir = nullptr;
}

std::pair<base::SharedPtr<net::Socket>, base::SharedPtr<net::Socket>> TlsFixture::connectedPair()
{
    // Port 0 lets the system pick a free port, which the client then connects to. The backlog is
    // 4, and accept waits at most 5 seconds.
    base::SharedPtr<net::Listener> listener =
        net::DefaultListenerFactory::instance().listen(net::SocketAddress(net::IpAddress("127.0.0.1"), 0), 4);
    base::SharedPtr<net::Socket> client =
        net::DefaultSocketFactory::instance().open(net::SocketAddress(net::IpAddress("127.0.0.1"),
                                                                      listener->localAddress().port()));
    base::SharedPtr<net::Socket> server = listener->accept(base::Timeout(5.0));
    return std::make_pair(client, server);
}

SecureSocketConfig TlsFixture::serverConfig(VerifyMode mode)
{
    SecureSocketConfig config;
    config.tlsParty = TLS_SERVER;
    config.verifyPeer = mode;
    config.certificateChain = io::Path(file("server-chain.pem"));
    config.privateKey = io::Path(file("key.pem"));
    return config;
}

SecureSocketConfig TlsFixture::clientConfig(const std::string& chain, const std::string& key)
{
    SecureSocketConfig config;
    // An empty name leaves the field unset, so the client presents no certificate or key.
    if (!chain.empty())
        config.certificateChain = io::Path(file(chain));
    if (!key.empty())
        config.privateKey = io::Path(file(key));
    return config;
}

base::SharedPtr<CertificateStore> TlsFixture::trustingRoot()
{
    // Only the root is trusted, so the intermediate has to arrive in the peer's chain.
    base::SharedPtr<CertificateStore> store = CertificateStore::create();
    store->loadFile(io::Path(file("root.pem")));
    return store;
}

} // namespace test
} // namespace ssl
} // namespace tamrix
