// The base of every response of the classification-database protocol: the
// status of the request as a whole (257), a message that explains a non-OK
// status or result (258, at most 4096 bytes) and the type code written in
// front of the record. Each response class registers its header through
// enregisterAll(ResponseType) with its own code and then its own members.
//
// Reading discards the type code without comparing it (a response of
// another type is read as the expected one: known tags are taken, the rest
// skipped) and reads the record with the caller's limit on its body. A
// non-OK status is no reading failure: the session and the pool act on it.
// A response is a plain value, filled by one read, used by one thread.
#pragma once

#include "libsvproto/ResponseCodes.h"
#include "libsvproto/SerializableStruct.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace svproto {

class Response : public virtual SerializableStruct {
public:
    ~Response() override;

    // be32 type code, then the record.
    void serialize(io::OutputStream& stream) const override;
    void deserialize(io::InputStream& stream, std::uint64_t limit) override;

    ResponseType type() const;

    // 257: the outcome of the request as a whole.
    Status status{};
    // 258, at most 4096 bytes.
    std::string message;

protected:
    Response();

    void enregisterAll() override = 0;
    // Stores the code and registers the header members.
    void enregisterAll(ResponseType type);
};

} // namespace svproto
} // namespace tamrix
