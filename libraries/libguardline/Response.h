// The one response message of the guardline admission protocol, the answer
// to every request: the response code in front (a bare be32, no size
// header), then a record of the svproto encoding with the members below.
// Members absent from the body read as 0 or empty, unknown tags are
// skipped. Reading fails as the svproto readers do ("Wrong size header for
// this type", "Size limit exceeded", "Premature EOF"; all io::ParseFailed),
// leaving the response partly filled. A response object belongs to one
// thread or fiber.
#pragma once

#include "libbase/Timediff.h"
#include "libnet/IpAddress.h"
#include "libsvproto/SerializableStruct.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace io {
class InputStream;
class OutputStream;
} // namespace io

namespace guardline {

// Any other value is a reply code (GuardlineResult).
enum ResponseCode : std::uint32_t {
    RESPONSE_OK = 0,
    // The server ends the session; the text is the reason.
    RESPONSE_ABORT = 100,
    // The server asks for the session's history.
    RESPONSE_RESEND = 200
};

class Response : public virtual svproto::SerializableStruct {
public:
    explicit Response(ResponseCode code = RESPONSE_OK);
    ~Response() override;

    // The code, then the record.
    void serialize(io::OutputStream& stream) const override;
    // The code, then the record with the body limit (0: none).
    void deserialize(io::InputStream& stream, std::uint64_t limit) override;

    ResponseCode code;
    // 100: the server's protocol id.
    std::uint32_t protocolId;
    // 101: the server's peer id.
    std::uint64_t peerId;
    // 200: the session given at connect or resend.
    std::uint64_t sessionId;
    // 300: not read by this client.
    net::IpAddress address;
    // 400: seconds the server asks the caller to wait.
    base::Timediff delay;
    // 500: reply text, or the abort reason.
    std::string text;

protected:
    void enregisterAll() override;
};

} // namespace guardline
} // namespace tamrix
