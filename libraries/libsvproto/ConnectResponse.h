// The answer to the connect request (type 1): whether the server accepts the
// session, how the rest of it is enciphered and, optionally, a replacement
// session key enciphered with the client's public RSA key.
#pragma once

#include "libsvproto/Response.h"
#include "libsvproto/ResponseCodes.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace svproto {

class ConnectResponse : public Response {
public:
    ConnectResponse();
    ~ConnectResponse() override;

    // 302: whether the server accepts the connection
    ConnectResult result{};
    // 303: how the rest of the session is enciphered
    EncryptionType encryption{};
    // 304, at most 1024 bytes: replacement session key, enciphered
    std::string sessionKey;
    // 309: carried only
    std::uint32_t carried309 = 0;
    // 316: carried only
    std::uint32_t carried316 = 0;
    // 318: carried only
    std::string carried318;
    // 323: carried only
    ConnectModeFlags mode;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
