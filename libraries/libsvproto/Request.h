// The base of every request of the classification-database protocol: the
// request header (free text 258, number 312, client identity 317) and the
// type code that precedes the record on the wire. Each request class
// registers its header through enregisterAll(RequestType) with its own code
// and then its own members. Requests both write (the session, the pool, the
// engine) and read (the engine's local proxy reads its clients' requests
// with the same classes). Reading refuses a type code other than the
// object's own with io::ParseFailed "Unexpected type header", having
// consumed only the code.
#pragma once

#include "libsvproto/RequestCodes.h"
#include "libsvproto/SerializableStruct.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace svproto {

class Request : public virtual SerializableStruct {
public:
    ~Request() override;

    // be32 type code, then the record.
    void serialize(io::OutputStream& stream) const override;
    void deserialize(io::InputStream& stream, std::uint64_t limit) override;

    RequestType type() const;

    // 258, at most 4096 bytes: free text; empty in every request built here.
    std::string message;
    // 312: 0 in every request built here.
    std::uint32_t headerNumber = 0;
    // 317: identification of the client installation; connect request only.
    std::string clientIdentity;

protected:
    Request();

    void enregisterAll() override = 0;
    // Stores the code and registers the header members.
    void enregisterAll(RequestType type);
};

} // namespace svproto
} // namespace tamrix
