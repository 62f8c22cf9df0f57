// The settings of one classification-database session, copied into every
// session: the two RSA keys of the key exchange, the identification that
// the connect request carries, and the largest response body the session
// reads. Nothing here has a built-in value: the configuration of the engine
// or of the daemon supplies the keys and identification. The keys are
// secrets of the installation; nothing prints them.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace svproto {

struct SvdbClientConfig {
    // 64 MiB.
    static constexpr std::uint64_t DEFAULT_MAX_RESPONSE_SIZE = 64ull * 1024 * 1024;

    // The client's RSA private key, DER of a PKCS#1 RSAPrivateKey: deciphers
    // a replacement session key sent by the server.
    std::string clientKey;
    // The server's RSA public key, DER of a PKCS#1 RSAPublicKey: enciphers
    // the session key sent to the server.
    std::string serverKey;
    // Member 317 of the connect request.
    std::string clientIdentity;
    // Member 319.
    std::uint32_t connectNumber = 0;
    // Member 318: product name, "@SDK:" and version.
    std::string productId;
    // Member 320.
    std::string connectText;
    // The longest response body read; a server that announces more is a
    // transport failure ("Size limit exceeded"), and so is a body whose
    // list elements would take more than
    // SerializableStruct::ELEMENT_MEMORY_FACTOR times this in memory.
    std::uint64_t maxResponseSize = DEFAULT_MAX_RESPONSE_SIZE;
};

} // namespace svproto
} // namespace tamrix
