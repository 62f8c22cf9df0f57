/*
 * Tests TLS connections made by SecureSocketManager over connected loopback pairs and against the
 * openssl command line tools. A handshake needs both ends active at once, so the server side
 * usually runs through openAsync in another thread while the test thread plays the client. sendAll
 * and receive loop over partial transfers. ConnectionTest sets up a finished connection and keeps
 * the client's plain socket, so tests can cut the TCP connection underneath TLS. The cases cover
 * data exchange, STARTTLS upgrades, verification modes, handshake failures, end of stream, waits
 * on buffered data, closing handshakes, socket decorators, renegotiation and both protocol
 * versions.
 */
#include "libssl/Certificate.h"
#include "libssl/CertificateImpl.h"
#include "libssl/CertificateStore.h"
#include "libssl/DefaultSecureSocket.h"
#include "libssl/DefaultSecureSocketImpl.h"
#include "libssl/SecureSocket.h"
#include "libssl/SecureSocketManager.h"
#include "libssl/SecureSocketWrapper.h"
#include "libssl/TlsError.h"

#include "libbase/Timeout.h"
#include "libio/IoException.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/SocketDecorator.h"
#include "libnet/SocketAddress.h"
#include "libnet/SocketWrapper.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libio/Path.h"

#include "libbase/tests/support/ChildProcess.h"
#include "TlsFixture.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <atomic>
#include <ctime>
#include <future>
#include <string>

namespace tamrix {
namespace ssl {
namespace {

using tamrix::test::ChildProcess;
typedef base::SharedPtr<net::Socket> SocketPtr;
typedef base::SharedPtr<SecureSocket> SecurePtr;
typedef base::SharedPtr<SecureSocketManager> ManagerPtr;

// Shared bound for handshakes and transfers, so a stalled peer fails the test rather than hanging
// it.
const base::Timeout IO_TIMEOUT(10.0);

std::future<SecurePtr> openAsync(const ManagerPtr& manager, const SocketPtr& socket)
{
    // The lambda holds copies of the shared pointers, which keep manager and socket alive while
    // the thread runs.
    return std::async(std::launch::async, [manager, socket]() { return manager->open(socket, IO_TIMEOUT); });
}

void sendAll(net::Socket& socket, const std::string& text)
{
    std::size_t done = 0;
    // send may take only part of the text; the loop resumes after the bytes already sent.
    while (done < text.size())
        done += socket.send(text.data() + done, text.size() - done, IO_TIMEOUT);
}

// Reads until the text ends in the marker or the stream ends.
std::string receive(net::Socket& socket, const std::string& marker = "\n")
{
    std::string text;
    char buffer[4096];
    // A read that brings bytes past the marker keeps the loop going until the text ends with the
    // marker again or the peer closes.
    while (text.size() < marker.size() || text.compare(text.size() - marker.size(), marker.size(), marker) != 0) {
        const std::size_t n = socket.recv(buffer, sizeof buffer, IO_TIMEOUT);
        // 0 means end of stream, and the partial text is returned as it stands.
        if (n == 0)
            break;
        text.append(buffer, n);
    }
    return text;
}

std::string tlsErrorOf(std::future<SecurePtr>& future)
{
    try {
        future.get();
    } catch (const TlsError& e) {
        return e.message();
    } catch (const debug::Exception& e) {
        // Other library exceptions are marked with "other: ", so a failed handshake never yields
        // an empty string and the cause stays visible.
        return "other: " + e.message();
    }
    // Empty means the handshake succeeded.
    return std::string();
}

class SecureSocketTest : public test::TlsFixture {};

TEST_F(SecureSocketTest, HandshakeOnFreshConnection)
{
    const ManagerPtr server = SecureSocketManager::create(serverConfig(VERIFY_NONE));
    SecureSocketConfig clientConfig;
    clientConfig.verifyPeer = VERIFY_REQUIRED;
    const ManagerPtr client = SecureSocketManager::create(clientConfig, trustingRoot());
    EXPECT_EQ(TLS_SERVER, server->party());
    EXPECT_EQ(TLS_CLIENT, client->party());

    auto pair = connectedPair();
    std::future<SecurePtr> accepted = openAsync(server, pair.second);
    // The client handshakes in this thread while the server does so in the other; get() then
    // rethrows any server failure.
    SecurePtr clientSocket = client->open(pair.first, IO_TIMEOUT);
    SecurePtr serverSocket = accepted.get();

    sendAll(*clientSocket, "EHLO client.test\r\n");
    EXPECT_EQ("EHLO client.test\r\n", receive(*serverSocket));
    sendAll(*serverSocket, "250 server.test\r\n");
    EXPECT_EQ("250 server.test\r\n", receive(*clientSocket));

    const Cipher cipher = clientSocket->cipher();
    EXPECT_EQ("TLSv1.3", cipher.version);
    EXPECT_EQ(serverSocket->cipher().name, cipher.name);
    // Both ends must report the same cipher name.
    EXPECT_GE(cipher.bits, 128);

    // A client sees the chain the server sent; a server without a client
    // certificate sees none.
    const std::list<Certificate> chain = clientSocket->peerCertificateChain();
    // Leaf, then intermediate: the server sends its chain without the root.
    ASSERT_EQ(2u, chain.size());
    EXPECT_EQ("server.test", chain.front().subject().commonName);
    EXPECT_EQ("Test Intermediate", chain.back().subject().commonName);
    EXPECT_EQ("server.test", clientSocket->peerCertificate().subject().commonName);
    EXPECT_TRUE(serverSocket->peerCertificateChain().empty());
    try {
        serverSocket->peerCertificate();
        ADD_FAILURE() << "peer certificate without one";
    } catch (const TlsError& e) {
        EXPECT_EQ("no peer certificate", e.message());
    }

    // The closing handshake reaches the peer as the end of the stream.
    clientSocket.reset();
    char byte;
    EXPECT_EQ(0u, serverSocket->recv(&byte, 1, IO_TIMEOUT));
}

TEST_F(SecureSocketTest, StartTlsUpgradeDropsBufferedPlaintext)
{
    const ManagerPtr server = SecureSocketManager::create(serverConfig(VERIFY_NONE));
    const ManagerPtr client = SecureSocketManager::create();
    auto pair = connectedPair();

    sendAll(*pair.second, "220 server.test ESMTP\r\n");
    EXPECT_EQ("220 server.test ESMTP\r\n", receive(*pair.first));
    // A command pipelined behind STARTTLS lands in the server's plaintext
    // buffer, which the upgrade leaves behind.
    sendAll(*pair.first, "STARTTLS\r\nRCPT TO:<injected@example.org>\r\n");
    // Reads up to the end of the injected line, so none of it stays on the descriptor when the
    // handshake starts.
    EXPECT_EQ("STARTTLS\r\nRCPT TO:<injected@example.org>\r\n", receive(*pair.second, "org>\r\n"));
    sendAll(*pair.second, "220 ready\r\n");
    EXPECT_EQ("220 ready\r\n", receive(*pair.first));

    std::future<SecurePtr> accepted = openAsync(server, pair.second);
    SecurePtr clientSocket = client->open(pair.first, IO_TIMEOUT);
    SecurePtr serverSocket = accepted.get();
    sendAll(*clientSocket, "EHLO client.test\r\n");
    EXPECT_EQ("EHLO client.test\r\n", receive(*serverSocket));
    // The TLS socket runs on the same descriptor as the plain socket it was opened on.
    EXPECT_EQ(net::Waitable::getHandle(*pair.second), net::Waitable::getHandle(*serverSocket));
}

TEST_F(SecureSocketTest, PlaintextInjectedAfterStartTlsFailsTheHandshake)
{
    const ManagerPtr server = SecureSocketManager::create(serverConfig(VERIFY_NONE));
    auto pair = connectedPair();
    sendAll(*pair.first, "STARTTLS\r\n");
    EXPECT_EQ("STARTTLS\r\n", receive(*pair.second));
    // Here the injected line is still unread when the server starts its handshake, so OpenSSL
    // parses it as a TLS record and fails.
    sendAll(*pair.first, "RCPT TO:<injected@example.org>\r\n");
    std::future<SecurePtr> accepted = openAsync(server, pair.second);
    const std::string error = tlsErrorOf(accepted);
    EXPECT_NE(std::string::npos, error.find("SSL routines")) << error;
}

TEST_F(SecureSocketTest, VerifyModes)
{
    // VERIFY_NONE never asks, so a client chain goes unseen. OPTIONAL and REQUIRED refuse the
    // untrusted self.pem, and REQUIRED also refuses a client without a certificate. REQUEST asks
    // but accepts anything, even self.pem as a chain of one.
    const struct {
        VerifyMode mode;
        const char* clientChain;
        bool accepted;
        const char* seenCommonName;
        std::size_t seenChain;
    } cases[] = {
        {VERIFY_NONE, "", true, "", 0},
        {VERIFY_NONE, "client-chain.pem", true, "", 0},
        {VERIFY_OPTIONAL, "", true, "", 0},
        {VERIFY_OPTIONAL, "client-chain.pem", true, "client.test", 2},
        {VERIFY_OPTIONAL, "self.pem", false, "", 0},
        {VERIFY_REQUIRED, "", false, "", 0},
        {VERIFY_REQUIRED, "client-chain.pem", true, "client.test", 2},
        {VERIFY_REQUIRED, "self.pem", false, "", 0},
        {VERIFY_REQUEST, "", true, "", 0},
        {VERIFY_REQUEST, "client-chain.pem", true, "client.test", 2},
        {VERIFY_REQUEST, "self.pem", true, "self.test", 1},
    };
    for (const auto& c : cases) {
        const std::string label = "mode " + std::to_string(c.mode) + " client " + c.clientChain;
        const ManagerPtr server = SecureSocketManager::create(serverConfig(c.mode), trustingRoot());
        // A key is passed only together with a chain; an empty chain name means a client without a
        // certificate.
        const ManagerPtr client = SecureSocketManager::create(
            clientConfig(c.clientChain, *c.clientChain ? "key.pem" : ""));
        auto pair = connectedPair();
        std::future<SecurePtr> accepted = openAsync(server, pair.second);
        SecurePtr clientSocket;
        try {
            // TLS 1.3: the client is done before the server judges it.
            clientSocket = client->open(pair.first, IO_TIMEOUT);
        } catch (const TlsError&) {
        }
        if (!c.accepted) {
            // A refusal shows on the server side as a non-empty error.
            EXPECT_NE("", tlsErrorOf(accepted)) << label;
            continue;
        }
        SecurePtr serverSocket = accepted.get();
        ASSERT_FALSE(clientSocket.empty()) << label;
        const std::list<Certificate> chain = serverSocket->peerCertificateChain();
        EXPECT_EQ(c.seenChain, chain.size()) << label;
        if (c.seenChain > 0) {
            EXPECT_EQ(c.seenCommonName, chain.front().subject().commonName) << label;
            EXPECT_EQ(c.seenCommonName, serverSocket->peerCertificate().subject().commonName) << label;
        }
    }
}

TEST_F(SecureSocketTest, UnreadableClientCertificateDoesNotShortenTheChain)
{
    // A client certificate whose validity cannot be read, sent with a
    // trusted intermediate: the intermediate must not pass for the peer.
    test::CertificateRequest request = test::leafRequest("old.test", "14", "clientAuth");
    // A notBefore of 1960 is a time Certificate refuses to read.
    request.notBefore = "19600101000000Z";
    test::KeyPtr key = test::generateKey();
    test::X509Ptr old = test::issue(request, key.get(), nullptr, nullptr);
    const Certificate intermediate{io::Path(file("intermediate.pem"))};
    // The intermediate is taken from the fixture's file through its X509 and appended after the
    // unreadable leaf.
    s_dir->write("old-chain.pem", test::toPem(old.get()) + test::toPem(intermediate.impl().x509.get()));
    s_dir->write("old-key.pem", test::toPem(key.get()));
    const ManagerPtr server = SecureSocketManager::create(serverConfig(VERIFY_REQUEST), trustingRoot());
    const ManagerPtr client = SecureSocketManager::create(clientConfig("old-chain.pem", "old-key.pem"));
    auto pair = connectedPair();
    std::future<SecurePtr> accepted = openAsync(server, pair.second);
    SecurePtr clientSocket = client->open(pair.first, IO_TIMEOUT);
    SecurePtr serverSocket = accepted.get();
    // VERIFY_REQUEST lets the handshake pass despite the certificate, so the failure only shows
    // when the chain is read.
    EXPECT_THROW(serverSocket->peerCertificateChain(), TlsError);
}

TEST_F(SecureSocketTest, ClientVerifiesTheServerAgainstItsStore)
{
    SecureSocketConfig config;
    config.verifyPeer = VERIFY_REQUIRED;
    const ManagerPtr server = SecureSocketManager::create(serverConfig(VERIFY_NONE));
    // No store is given, so nothing is trusted and the server's chain cannot be verified.
    const ManagerPtr client = SecureSocketManager::create(config);
    auto pair = connectedPair();
    std::future<SecurePtr> accepted = openAsync(server, pair.second);
    try {
        client->open(pair.first, IO_TIMEOUT);
        FAIL() << "untrusted server accepted";
    } catch (const TlsError& e) {
        EXPECT_NE(std::string::npos, e.message().find("certificate verify failed")) << e.message();
        // And why, from the verification result.
        EXPECT_NE(std::string::npos, e.message().find(": unable to get local issuer certificate (20)"))
            << e.message();
    }
    // The server's handshake fails too once the client gives up.
    EXPECT_NE("", tlsErrorOf(accepted));
}

TEST_F(SecureSocketTest, HandshakeFailures)
{
    const ManagerPtr server = SecureSocketManager::create(serverConfig(VERIFY_NONE));
    {
        // A client that connects and says nothing.
        auto pair = connectedPair();
        const time_t start = time(nullptr);
        // 0.3 s time-out. The elapsed check uses time(), whose whole-second steps call for the
        // loose 5 s bound.
        EXPECT_THROW(server->open(pair.second, base::Timeout(0.3)), net::OperationTimedOut);
        EXPECT_LE(time(nullptr) - start, 5);
        char byte;
        // Neither data nor end of stream reaches the silent client, so its zero-time-out read
        // times out.
        EXPECT_THROW(pair.first->recv(&byte, 1, base::Timeout(0.0)), net::OperationTimedOut);
    }
    {
        // A client that goes away during the handshake.
        auto pair = connectedPair();
        // Both directions are closed before the server starts its handshake.
        pair.first->shutdown(net::IO_READ | net::IO_WRITE);
        try {
            server->open(pair.second, IO_TIMEOUT);
            FAIL() << "handshake without a client";
        } catch (const TlsError& e) {
            EXPECT_EQ("SSL_accept:connection closed by peer (5)", e.message());
        }
    }
    {
        // A plain server.
        auto pair = connectedPair();
        // The client reads the plain greeting as a TLS record and fails.
        sendAll(*pair.second, "220 plain text server ESMTP\r\n");
        try {
            SecureSocketManager::create()->open(pair.first, IO_TIMEOUT);
            FAIL() << "handshake with a plain server";
        } catch (const TlsError& e) {
            EXPECT_NE(std::string::npos, e.message().find("SSL routines")) << e.message();
        }
    }
}

// Both ends of a TLS connection over loopback.
class ConnectionTest : public test::TlsFixture {
protected:
    void SetUp() override
    {
        const ManagerPtr server = SecureSocketManager::create(serverConfig(VERIFY_NONE));
        auto pair = connectedPair();
        // The plain socket is kept so that tests can end TCP under the TLS layer.
        m_clientPlain = pair.first;
        std::future<SecurePtr> accepted = openAsync(server, pair.second);
        m_client = SecureSocketManager::create()->open(pair.first, IO_TIMEOUT);
        m_server = accepted.get();
    }

    SocketPtr m_clientPlain;
    SecurePtr m_client;
    SecurePtr m_server;
};

TEST_F(ConnectionTest, EndOfStreamWithoutCloseNotifyAndWritesAfterIt)
{
    // The peer ends TCP without a close notification.
    m_clientPlain->shutdown(net::IO_READ | net::IO_WRITE);
    char byte;
    EXPECT_EQ(0u, m_server->recv(&byte, 1, IO_TIMEOUT));
    // The end of stream repeats: a second read also gives 0.
    EXPECT_EQ(0u, m_server->recv(&byte, 1, IO_TIMEOUT));
    base::Timeout timeout(IO_TIMEOUT);
    // At end of stream, a read wait returns at once instead of timing out.
    m_server->wait(net::IoFlags(net::IO_READ), timeout);
    // Writing on fails rather than reporting nothing written.
    m_client.reset();
    m_clientPlain.reset();
    // The first sends may still land in kernel buffers, so up to 1000 blocks of 4096 bytes, about
    // 4 MB, may go out before the failure must appear. Each send that succeeds must take the whole
    // block.
    const std::string block(4096, 'x');
    bool failed = false;
    for (int i = 0; i < 1000 && !failed; ++i) {
        try {
            EXPECT_EQ(block.size(), m_server->send(block.data(), block.size(), IO_TIMEOUT));
        } catch (const TlsError&) {
            failed = true;
        }
    }
    EXPECT_TRUE(failed);
    // The closing handshake of a broken connection does nothing.
    EXPECT_NO_THROW(dynamic_cast<DefaultSecureSocket&>(*m_server).shutdown(nullptr, TlsTag()));
}

TEST_F(ConnectionTest, WaitSeesDecryptedDataBufferedInOpenSsl)
{
    sendAll(*m_client, "0123456789");
    char byte;
    // The ten bytes arrive together, so reading one leaves nine inside OpenSSL.
    ASSERT_EQ(1u, m_server->recv(&byte, 1, IO_TIMEOUT));
    EXPECT_EQ('0', byte);
    // Nothing is left on the descriptor; a zero time-out only polls.
    base::Timeout poll(0.0);
    // The wait must return because OpenSSL holds pending data, even though the descriptor has
    // nothing to read.
    m_server->wait(net::IoFlags(net::IO_READ), poll);
    EXPECT_EQ("123456789", receive(*m_server, "9"));
    // Once the data is drained, the same poll throws.
    EXPECT_THROW(m_server->wait(net::IoFlags(net::IO_READ), poll), net::OperationTimedOut);

    // The same through a wrapper.
    const SecurePtr wrapper = base::make_shared<SecureSocketWrapper>(m_server);
    sendAll(*m_client, "abc");
    ASSERT_EQ(1u, wrapper->recv(&byte, 1, IO_TIMEOUT));
    wrapper->wait(net::IoFlags(net::IO_READ), poll);
    EXPECT_EQ("bc", receive(*wrapper, "c"));
}

double threadSeconds()
{
    struct timespec now;
    // CPU time of this thread only: time blocked in a wait does not count, but time spent looping
    // does.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

TEST_F(ConnectionTest, BlockedWriteWaitsForWritingOnly)
{
    // The peer sends but does not read: waiting for "either" direction
    // would return at once, again and again.
    sendAll(*m_client, "pipelined command\r\n");
    // Shortens the shutdown time-out from its 60 s default to 0.2 s.
    m_server->setShutdownTimeout(base::Timeout(0.2));
    // 64 blocks of 1 MiB exceed what the socket buffers hold while the peer does not read, so a
    // send must block and time out after 0.5 s.
    const std::string block(1 << 20, 'x');
    const double start = threadSeconds();
    EXPECT_THROW(
        for (int i = 0; i < 64; ++i) m_server->send(block.data(), block.size(), base::Timeout(0.5)),
        net::OperationTimedOut);
    // A wait that kept returning on readable data would spin through the 0.5 s and use about that
    // much CPU; under 0.3 s shows the thread slept.
    EXPECT_LT(threadSeconds() - start, 0.3);
}

TEST_F(ConnectionTest, ClosingHandshake)
{
    // The peer does not answer: the notification goes out and the socket
    // is closed at once; a second closing handshake does nothing.
    DefaultSecureSocket& server = dynamic_cast<DefaultSecureSocket&>(*m_server);
    base::Timeout timeout(5.0);
    server.shutdown(&timeout, TlsTag());
    // shutdownDone records the finished closing handshake, which turns the second call into a
    // no-op.
    EXPECT_TRUE(server.impl().shutdownDone);
    EXPECT_NO_THROW(server.shutdown(&timeout, TlsTag()));
    char byte;
    EXPECT_EQ(0u, m_client->recv(&byte, 1, IO_TIMEOUT));
    // The client answers; its closing handshake finds the server's
    // notification.
    DefaultSecureSocket& client = dynamic_cast<DefaultSecureSocket&>(*m_client);
    client.shutdown(nullptr, TlsTag());
    // Both flags are set: the client received the server's notification and sent its own.
    EXPECT_NE(0, SSL_get_shutdown(client.impl().connection.get()) & SSL_RECEIVED_SHUTDOWN);
    EXPECT_NE(0, SSL_get_shutdown(client.impl().connection.get()) & SSL_SENT_SHUTDOWN);
    // 60 s is the default shutdown time-out, and setShutdownTimeout replaces it.
    EXPECT_DOUBLE_EQ(60.0, client.shutdownTimeout().seconds());
    client.setShutdownTimeout(base::Timeout(2.0));
    EXPECT_DOUBLE_EQ(2.0, client.shutdownTimeout().seconds());
}

TEST_F(SecureSocketTest, CipherWithoutHandshake)
{
    auto pair = connectedPair();
    DefaultSecureSocket socket(pair.first);
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    // SSL_new takes its own reference on the context, so freeing the context right after leaves
    // the connection valid.
    socket.impl().setConnection(SSL_new(context));
    SSL_CTX_free(context);
    // Before any handshake no cipher is chosen: name and version read "(NONE)", and both bit
    // counts are 0.
    const Cipher cipher = socket.cipher();
    EXPECT_EQ("(NONE)", cipher.name);
    EXPECT_EQ("(NONE)", cipher.version);
    EXPECT_EQ(0, cipher.bits);
    EXPECT_EQ(0, cipher.algorithmBits);
    EXPECT_TRUE(socket.peerCertificateChain().empty());
}

// Counts the plaintext that passes through it.
class CountingSocket : public net::SocketWrapper {
public:
    CountingSocket(SocketPtr socket, std::atomic<std::size_t>& count) : net::SocketWrapper(socket), m_count(count) {}
    using net::Socket::recv;
    using net::Socket::send;
    // The using declarations above keep the base class's other recv and send overloads visible
    // despite this override. Only bytes the wrapped socket accepted are counted, not the size
    // asked for.
    std::size_t send(const void* data, std::size_t size, base::Timeout* timeout) override
    {
        const std::size_t n = net::SocketWrapper::send(data, size, timeout);
        m_count += n;
        return n;
    }

private:
    // Refers to the decorator's counter, so the decorator must outlive every socket it wraps.
    std::atomic<std::size_t>& m_count;
};

class CountingDecorator : public net::SocketDecorator {
public:
    std::atomic<std::size_t> count{0};
    // Each socket the decorator is applied to gets a counting wrapper that shares this one
    // counter.
    SocketPtr apply(SocketPtr socket) override { return base::make_shared<CountingSocket>(socket, count); }
};

TEST_F(SecureSocketTest, PlainDecoratorsSeeTheDataTlsQuestionsReachTheTlsSocket)
{
    const ManagerPtr server = SecureSocketManager::create(serverConfig(VERIFY_NONE));
    const ManagerPtr client = SecureSocketManager::create();
    const base::SharedPtr<CountingDecorator> counter = base::make_shared<CountingDecorator>();
    client->addSocketDecorator(counter);
    auto pair = connectedPair();
    std::future<SecurePtr> accepted = openAsync(server, pair.second);
    SecurePtr clientSocket = client->open(pair.first, IO_TIMEOUT);
    SecurePtr serverSocket = accepted.get();
    // The decorated socket comes back inside a SecureSocketWrapper, which keeps the TLS calls
    // available.
    ASSERT_NE(nullptr, dynamic_cast<SecureSocketWrapper*>(clientSocket.get()));
    sendAll(*clientSocket, "QUIT\r\n");
    EXPECT_EQ("QUIT\r\n", receive(*serverSocket));
    // 6 is the length of "QUIT\r\n": the counter sat above TLS and saw plaintext only, with no
    // handshake or record bytes.
    EXPECT_EQ(6u, counter->count.load());
    EXPECT_EQ("server.test", clientSocket->peerCertificate().subject().commonName);
    EXPECT_EQ(serverSocket->cipher().name, clientSocket->cipher().name);
}

TEST_F(ConnectionTest, NoRenegotiationInTls13)
{
    // TLS 1.3 has no renegotiation, so asking for one throws.
    EXPECT_THROW(m_server->renegotiate(VERIFY_REQUEST, IO_TIMEOUT), TlsError);
}

base::SharedPtr<net::Listener> loopbackListener()
{
    // Port 0 lets the system pick a free port, which tests read back through localAddress().
    return net::DefaultListenerFactory::instance().listen(net::SocketAddress(net::IpAddress("127.0.0.1"), 0), 4);
}

TEST_F(SecureSocketTest, ServerRenegotiatesForAClientCertificate)
{
    const ManagerPtr server = SecureSocketManager::create(serverConfig(VERIFY_NONE));
    const base::SharedPtr<net::Listener> listener = loopbackListener();
    // -tls1_2 is used because renegotiation exists only before TLS 1.3. The tool holds a
    // certificate but sends it only when asked.
    ChildProcess client({"openssl", "s_client", "-connect",
                         "127.0.0.1:" + std::to_string(listener->localAddress().port()), "-tls1_2",
                         "-quiet", "-cert", file("client.pem"), "-key", file("key.pem")});
    SecurePtr socket = server->open(listener->accept(IO_TIMEOUT), IO_TIMEOUT);
    // The handshake under VERIFY_NONE asked for no certificate, so none is known yet.
    EXPECT_THROW(socket->peerCertificate(), TlsError);
    socket->renegotiate(VERIFY_REQUEST, IO_TIMEOUT);
    EXPECT_EQ("client.test", socket->peerCertificate().subject().commonName);
    // Lines written to the tool's input travel over the renegotiated connection.
    client.write("after renegotiation\n");
    EXPECT_EQ("after renegotiation\n", receive(*socket));
}

// Interoperation with the openssl command line tool, per protocol version.
class InteropTest : public test::TlsFixture, public ::testing::WithParamInterface<std::string> {
protected:
    // The parameter is the tool's option name without its dash, and version() maps it to the name
    // OpenSSL reports.
    std::string option() const { return "-" + GetParam(); }
    std::string version() const { return GetParam() == "tls1_2" ? "TLSv1.2" : "TLSv1.3"; }
};

TEST_P(InteropTest, OpenSslClientWithCertificate)
{
    const ManagerPtr server = SecureSocketManager::create(serverConfig(VERIFY_REQUIRED), trustingRoot());
    const base::SharedPtr<net::Listener> listener = loopbackListener();
    // -verify_return_error makes the tool abort if the server's chain fails against root.pem. The
    // tool sends its leaf followed by the intermediate.
    ChildProcess client({"openssl", "s_client", "-connect",
                         "127.0.0.1:" + std::to_string(listener->localAddress().port()), option(),
                         "-quiet", "-CAfile", file("root.pem"), "-verify_return_error", "-cert",
                         file("client.pem"), "-key", file("key.pem"), "-cert_chain",
                         file("intermediate.pem")});
    SecurePtr socket = server->open(listener->accept(IO_TIMEOUT), IO_TIMEOUT);
    client.write("EHLO openssl.test\n");
    EXPECT_EQ("EHLO openssl.test\n", receive(*socket));
    sendAll(*socket, "250 server.test\n");
    EXPECT_TRUE(client.waitFor("250 server.test\n", 10)) << client.output();
    EXPECT_EQ(version(), socket->cipher().version);

    const std::list<Certificate> chain = socket->peerCertificateChain();
    // Two certificates: the client's leaf and the intermediate, without the root.
    ASSERT_EQ(2u, chain.size());
    const Certificate& peer = chain.front();
    const Certificate fromFile{io::Path(file("client.pem"))};
    EXPECT_EQ("0ABC", peer.serialNumber());
    EXPECT_EQ("client.test", peer.subject().commonName);
    EXPECT_EQ("postmaster@client.test", peer.subject().emailAddress);
    EXPECT_EQ("Test Intermediate", peer.issuer().commonName);
    // Fields read from the handshake must equal those read from the same certificate on disk.
    EXPECT_EQ(fromFile.publicKey(), peer.publicKey());
    EXPECT_EQ(fromFile.notAfter(), peer.notAfter());
    EXPECT_EQ("Test Intermediate", chain.back().subject().commonName);

    // Closing the socket ends the tool's session, after which the tool should exit.
    socket.reset();
    EXPECT_NE(-1, client.finish(10)) << client.output();
}

TEST_P(InteropTest, OpenSslServer)
{
    // Port 0: the tool binds a free port itself and names it.
    ChildProcess server({"openssl", "s_server", "-accept", "127.0.0.1:0", option(), "-cert",
                         file("server.pem"), "-key", file("key.pem"), "-cert_chain",
                         file("intermediate.pem"), "-naccept", "1"});
    // The port the tool bound follows this prefix in its output.
    const std::string port = server.waitForLine("ACCEPT 127.0.0.1:", 10);
    ASSERT_FALSE(port.empty()) << server.output();
    SecureSocketConfig config;
    config.verifyPeer = VERIFY_REQUIRED;
    const ManagerPtr client = SecureSocketManager::create(config, trustingRoot());
    const SocketPtr plain = net::DefaultSocketFactory::instance().open(
        net::SocketAddress(net::IpAddress("127.0.0.1"), static_cast<unsigned short>(std::stoi(port))));
    SecurePtr socket = client->open(plain, IO_TIMEOUT);
    sendAll(*socket, "EHLO client.test\n");
    EXPECT_TRUE(server.waitFor("EHLO client.test\n", 10)) << server.output();
    server.write("250 openssl.test\n");
    EXPECT_EQ("250 openssl.test\n", receive(*socket));
    EXPECT_EQ(version(), socket->cipher().version);
    EXPECT_EQ("server.test", socket->peerCertificate().subject().commonName);
    EXPECT_EQ(2u, socket->peerCertificateChain().size());
    // With -naccept 1, the tool exits once this one connection closes.
    socket.reset();
    EXPECT_NE(-1, server.finish(10)) << server.output();
}

// Each InteropTest case runs once with "tls1_2" and once with "tls1_3".
INSTANTIATE_TEST_SUITE_P(Versions, InteropTest, ::testing::Values("tls1_2", "tls1_3"));

} // namespace
} // namespace ssl
} // namespace tamrix
