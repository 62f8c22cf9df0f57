// The elements from which the client and a server compose velocitor frames.
// Output: request_header and response_header (frame id, packet id, sequence
// number), ok_response (an acknowledgement: a response header with packet id
// 0 and the boolean true), error_response and fatal_response (frame id and
// error record), flush. Input: expect_id (one frame id, an error or fatal
// frame in its place raised as serialize::ErrorResponse or FatalResponse,
// any other byte serialize::UnexpectedId), header (packet id and sequence
// number) and protocol_id (any frame id, mapped to its default id). Every
// input shim reads under its byte limit; failures are those of the tagged
// serialisation.
#pragma once

#include "libio/InputShim.h"
#include "libio/OutputShim.h"
#include "libio/OutputShims.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace velocitor {
namespace shims {

class request_header : public io::output_shim {
public:
    request_header(std::uint32_t packetId, std::uint32_t sequence) : m_packetId(packetId), m_sequence(sequence) {}
    void print(io::OutputStream& stream) const override;

private:
    std::uint32_t m_packetId;
    std::uint32_t m_sequence;
};

class response_header : public io::output_shim {
public:
    response_header(std::uint32_t packetId, std::uint32_t sequence) : m_packetId(packetId), m_sequence(sequence) {}
    void print(io::OutputStream& stream) const override;

private:
    std::uint32_t m_packetId;
    std::uint32_t m_sequence;
};

class ok_response : public io::output_shim {
public:
    explicit ok_response(std::uint32_t sequence) : m_sequence(sequence) {}
    void print(io::OutputStream& stream) const override;

private:
    std::uint32_t m_sequence;
};

class error_response : public io::output_shim {
public:
    error_response(std::uint32_t sequence, const std::string& text) : m_sequence(sequence), m_text(text) {}
    void print(io::OutputStream& stream) const override;

private:
    std::uint32_t m_sequence;
    std::string m_text;
};

class fatal_response : public io::output_shim {
public:
    fatal_response(std::uint32_t sequence, const std::string& text) : m_sequence(sequence), m_text(text) {}
    void print(io::OutputStream& stream) const override;

private:
    std::uint32_t m_sequence;
    std::string m_text;
};

// Sends what is buffered.
extern const io::output_shims::flush_shim flush;

class expect_id : public io::input_shim {
public:
    expect_id(std::uint8_t expected, std::uint64_t limit) : m_expected(expected), m_limit(limit) {}
    void parse(io::InputStream& stream) const override;

private:
    std::uint8_t m_expected;
    std::uint64_t m_limit;
};

class header : public io::input_shim {
public:
    header(std::uint32_t& packetId, std::uint32_t& sequence, std::uint64_t limit)
        : m_packetId(packetId), m_sequence(sequence), m_limit(limit)
    {
    }
    void parse(io::InputStream& stream) const override;

private:
    std::uint32_t& m_packetId;
    std::uint32_t& m_sequence;
    std::uint64_t m_limit;
};

class protocol_id : public io::input_shim {
public:
    protocol_id(std::uint8_t& id, std::uint64_t limit) : m_id(id), m_limit(limit) {}
    void parse(io::InputStream& stream) const override;

private:
    std::uint8_t& m_id;
    std::uint64_t m_limit;
};

} // namespace shims
} // namespace velocitor
} // namespace tamrix
