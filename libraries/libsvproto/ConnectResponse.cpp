/*
 * Registers the connect response's fields under their tags, after the common response fields with
 * type RESPONSE_CONNECT.
 */
#include "libsvproto/ConnectResponse.h"

namespace tamrix {
namespace svproto {

ConnectResponse::ConnectResponse() = default;

ConnectResponse::~ConnectResponse() = default;

void ConnectResponse::enregisterAll()
{
    Response::enregisterAll(RESPONSE_CONNECT);
    enregister(302, result);
    enregister(303, encryption);
    // The third argument bounds the replacement session key at 1024 bytes.
    enregister(304, sessionKey, 1024);
    enregister(309, carried309);
    enregister(316, carried316);
    enregister(318, carried318);
    enregister(323, mode);
}

} // namespace svproto
} // namespace tamrix
