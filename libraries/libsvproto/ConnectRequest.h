// The request that opens a session (type 1), sent once and unenciphered at the
// start of every connection: the magic "sorvan8 " (seven letters and a blank),
// be32 1, and the record. Reading matches the magic literally first (a
// mismatch is a parse failure of the literal), then reads as every request
// does. The session key travels only enciphered with the server's public RSA
// key.
#pragma once

#include "libsvproto/Request.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace svproto {

class ConnectRequest : public Request {
public:
    // Written in front of the type code.
    static const char* const PROTOCOL_HEADER;

    ConnectRequest();
    ~ConnectRequest() override;

    // The magic, then as every request.
    void serialize(io::OutputStream& stream) const override;
    void deserialize(io::InputStream& stream, std::uint64_t limit) override;

    // 304: the session key enciphered with the server's public RSA key
    std::string sessionKey;
    // 318: product name, "@SDK:" and the engine version
    std::string productId;
    // 319: number from the client settings
    std::uint32_t connectNumber = 0;
    // 320: text from the client settings
    std::string connectText;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
