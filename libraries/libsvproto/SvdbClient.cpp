/*
 * Runs the handshake and then the plain exchanges of one connection. create() builds an
 * Implementation around the socket, whose constructor takes the next process-wide serial, and runs
 * init() before any SvdbClient exists, so a failed handshake leaves no session behind. init()
 * first opens plain streams straight on the socket to send the connect request and read the
 * connect response. When Blowfish is chosen, it then replaces both streams with streams over a
 * CodecDevice on that same socket. send() and recv() afterwards use whichever streams init() left,
 * and the public methods only forward to the Implementation.
 */
#include "libsvproto/SvdbClient.h"

#include "libbase/Singleton.h"
#include "libbase/Timeout.h"
#include "libcodec/BlowfishDecrypter.h"
#include "libcodec/BlowfishEncrypter.h"
#include "libcodec/Codec.h"
#include "libcodec/CodecDevice.h"
#include "libcodec/CryptoRandom.h"
#include "libcodec/RsaDecrypter.h"
#include "libcodec/RsaEncrypter.h"
#include "libcodec/RsaKey.h"
#include "libdebug/Assert.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputStream.h"
#include "libnet/Socket.h"
#include "libnet/SocketProbe.h"
#include "libsvproto/ConnectRequest.h"
#include "libsvproto/ConnectResponse.h"
#include "libsvproto/SvdbClientConfig.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace tamrix {
namespace svproto {

namespace {

const std::size_t SESSION_KEY_LENGTH = 8;
// Blowfish uses at most this many key bytes; the server's cipher would
// differ from a cut key.
const std::size_t MAX_SESSION_KEY_LENGTH = 72;

// Counts the sessions made in the process; the first session gets 1, because the constructor
// pre-increments it.
std::atomic<std::uint64_t> g_serials{0};

// Overwrites a secret before its memory is given back.
void wipe(std::string& secret)
{
    // The fill overwrites every byte of the current length, because clear() alone only sets the
    // size to 0 and need not touch the buffer.
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

class SvdbClient::Implementation {
public:
    Implementation(base::SharedPtr<net::Socket> s, const SvdbClientConfig& c)
        : socket(s), config(c), encryption(ENCRYPTION_NONE), serial(++g_serials)
    {
    }

    ~Implementation()
    {
        // The streams go before the device and codecs they write through.
        m_outStream.reset();
        m_inStream.reset();
    }

    void init();
    void send(const Request& request);
    void recv(Response& response);

    base::SharedPtr<net::Socket> socket;
    SvdbClientConfig config;
    EncryptionType encryption;
    // Set once at construction from the global counter; the factory compares it with its retire
    // mark.
    const std::uint64_t serial;
    base::UniquePtr<io::InputStream> m_inStream;
    base::UniquePtr<io::OutputStream> m_outStream;
};

void SvdbClient::Implementation::init()
{
    // The client's own proposal; it stays the cipher key unless the response sends a replacement.
    std::string key(SESSION_KEY_LENGTH, '\0');
    base::Singleton<codec::CryptoRandom>::instance().read(&key[0], key.size());
    // The try covers every step that may throw, so the catch below wipes the key on any failure
    // before passing the exception on.
    try {
        // The handshake itself travels unenciphered: these first streams read and write the socket
        // directly.
        m_inStream.reset(new io::InputStream(base::SharedPtr<io::Device>(socket)));
        m_outStream.reset(new io::OutputStream(base::SharedPtr<io::Device>(socket)));

        ConnectRequest request;
        request.clientIdentity = config.clientIdentity;
        request.productId = config.productId;
        request.connectNumber = config.connectNumber;
        request.connectText = config.connectText;
        {
            const codec::RsaKey serverKey(config.serverKey.data(), config.serverKey.size(), codec::PUBLIC_KEY);
            codec::RsaEncrypter encrypter(serverKey);
            // The braces end the encrypter and the server key as soon as the enciphered key is in
            // the request.
            request.sessionKey = codec::convert(encrypter, key, encrypter.minOutputSize());
        }
        send(request);
        ConnectResponse response;
        // The connect response is limited to maxResponseSize like any later response.
        recv(response);

        // result is checked before status, so when both are bad the failure names the result.
        if (response.result != CONNECT_RESULT_OK)
            throw io::IoException("SvDB server refused the connection: " + toString(response.result) + ": " +
                                      response.message,
                                  __FILE__, __LINE__);
        if (response.status != STATUS_OK)
            throw io::IoException("SvDB server refused the connection: " + toString(response.status) + ": " +
                                      response.message,
                                  __FILE__, __LINE__);
        // An empty sessionKey means the server keeps the client's key.
        if (!response.sessionKey.empty()) {
            const codec::RsaKey clientKey(config.clientKey.data(), config.clientKey.size(), codec::PRIVATE_KEY);
            codec::RsaDecrypter decrypter(clientKey);
            std::string replacement = codec::convert(decrypter, response.sessionKey, decrypter.minOutputSize());
            // The old key is wiped first, so after the swap key holds the replacement and
            // replacement holds the emptied string.
            wipe(key);
            key.swap(replacement);
            // Example: a decrypted key of 0 or 73 bytes fails here, while 1 to 72 bytes pass; a
            // refused key sits in key, so the catch wipes it.
            if (key.empty() || key.size() > MAX_SESSION_KEY_LENGTH)
                throw io::IoException("Invalid svdb session key length", __FILE__, __LINE__);
        }

        switch (response.encryption) {
        case ENCRYPTION_NONE:
            break;
        case ENCRYPTION_BLOWFISH: {
            // Each direction gets its own codec built from the same key, so reading and writing
            // keep separate cipher states.
            base::SharedPtr<codec::Codec> decrypter(new codec::BlowfishDecrypter(key.data(), key.size()));
            base::SharedPtr<codec::Codec> encrypter(new codec::BlowfishEncrypter(key.data(), key.size()));
            base::SharedPtr<io::Device> device(new io::CodecDevice(socket, decrypter, encrypter));
            // From here on every send and recv passes through the CodecDevice, which shares the
            // socket.
            m_outStream.reset(new io::OutputStream(device));
            m_inStream.reset(new io::InputStream(device));
            break;
        }
        default:
            throw io::IoException("Unknown svdb encryption type", __FILE__, __LINE__);
        }
        // Recorded only after every check has passed and the streams are in place.
        encryption = response.encryption;
    } catch (...) {
        wipe(key);
        throw;
    }
    // The success path needs its own wipe, because the catch only runs on failure.
    wipe(key);
}

void SvdbClient::Implementation::send(const Request& request)
{
    TAMRIX_ASSERT(!m_outStream.empty());
    request.serialize(*m_outStream);
    // The flush pushes the whole request out before recv() waits for the answer.
    m_outStream->flush();
}

void SvdbClient::Implementation::recv(Response& response)
{
    TAMRIX_ASSERT(!m_inStream.empty());
    // maxResponseSize is the body limit that the record checks before it reads any member.
    response.deserialize(*m_inStream, config.maxResponseSize);
}

void SvdbClient::Delete::operator()(SvdbClient* client) const
{
    delete client;
}

base::SharedPtr<SvdbClient> SvdbClient::create(base::SharedPtr<net::Socket> socket, const SvdbClientConfig& config)
{
    TAMRIX_ASSERT(!socket.empty());
    base::UniquePtr<Implementation> impl(new Implementation(socket, config));
    impl->init();
    SvdbClient* client = new SvdbClient(std::move(impl));
    // The shared pointer destroys through Delete, which as a nested type can reach the private
    // destructor.
    return base::SharedPtr<SvdbClient>(client, base::make_counter_from_dtor(base::make_destructor(client, Delete())));
}

SvdbClient::SvdbClient(base::UniquePtr<Implementation> impl) : m_impl(std::move(impl))
{
    TAMRIX_ASSERT(!m_impl.empty());
}

SvdbClient::~SvdbClient() = default;

void SvdbClient::send(const Request& request)
{
    m_impl->send(request);
}

void SvdbClient::recv(Response& response)
{
    m_impl->recv(response);
}

void SvdbClient::setTimeout(const base::Timeout& timeout)
{
    m_impl->socket->setConnectionTimeout(timeout);
}

bool SvdbClient::isAlive()
{
    // Bytes already buffered in the input stream are passed to the idle check; 0 is passed when no
    // stream exists.
    return net::isIdle(*m_impl->socket, m_impl->m_inStream.empty() ? 0 : m_impl->m_inStream->unread());
}

const SvdbClientConfig& SvdbClient::config() const
{
    return m_impl->config;
}

EncryptionType SvdbClient::encryption() const
{
    return m_impl->encryption;
}

std::uint64_t SvdbClient::serial() const
{
    return m_impl->serial;
}

std::uint64_t SvdbClient::nextSerial()
{
    // Reads the counter without changing it, so this is the serial the next constructor takes as
    // long as no session is made in between.
    return g_serials + 1;
}

} // namespace svproto
} // namespace tamrix
