// One connection to a classification-database server. Given an already
// connected socket and the session settings, create() runs the handshake:
// an 8-byte session key from the cryptographic random source travels to the
// server enciphered with its public RSA key (OAEP) in the unenciphered
// connect request; the connect response may refuse the session, replace the
// key (enciphered with the client's public key) and choose whether the rest
// of the session is enciphered with Blowfish in CFB64 mode. Each direction
// is then one continuous cipher stream for the rest of the connection.
// Afterwards the session carries one request and its one response at a
// time; the socket's deadline (setTimeout) bounds every read and write.
//
// Failures are io::IoException: "SvDB server refused the connection: ..."
// (connect result or status not OK), "Unknown svdb encryption type",
// "Invalid svdb session key length" (a replacement key shorter than 1 or
// longer than 72 bytes), time-outs, lost connections and malformed
// responses; a bad key setting fails as the key codec does. Neither the
// keys nor the session key appear in any failure text. A failed handshake
// never yields a session; a session that failed during an exchange is
// discarded by its user, not repaired. Closing sends nothing. One thread
// at a time.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libsvproto/ResponseCodes.h"

#include <cstdint>

namespace tamrix {
namespace base {
class Timeout;
}
namespace net {
class Socket;
}

namespace svproto {

class Request;
class Response;
struct SvdbClientConfig;

class SvdbClient {
public:
    // The destroy policy of the shared pointers create() returns.
    struct Delete {
        void operator()(SvdbClient* client) const;
    };

    static base::SharedPtr<SvdbClient> create(base::SharedPtr<net::Socket> socket, const SvdbClientConfig& config);

    SvdbClient(const SvdbClient&) = delete;
    SvdbClient& operator=(const SvdbClient&) = delete;

    // Writes and flushes the request.
    void send(const Request& request);
    // Reads one response, its body limited to the configured size.
    void recv(Response& response);
    // Every later blocking read and write must end within the time-out.
    void setTimeout(const base::Timeout& timeout);
    // False when the server sent anything unasked or closed the connection.
    bool isAlive();

    const SvdbClientConfig& config() const;
    EncryptionType encryption() const;
    // A number that grows with every session made in the process.
    std::uint64_t serial() const;
    // The serial the next session will get.
    static std::uint64_t nextSerial();

private:
    class Implementation;

    explicit SvdbClient(base::UniquePtr<Implementation> impl);
    ~SvdbClient();

    base::UniquePtr<Implementation> m_impl;
};

} // namespace svproto
} // namespace tamrix
