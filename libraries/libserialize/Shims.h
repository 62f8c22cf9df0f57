// Stream shims over the typed writers and readers: serialize(value) prints a
// value with its id onto an output stream, deserialize(target, limit) reads
// one into the target under the byte limit from an input stream, so that a
// record can be one item of an output or input chain (a frame header, the
// record, a flush). They hold references the caller keeps alive for the
// stream operation. Failures are those of the writer or reader.
#pragma once

#include "libio/InputShim.h"
#include "libio/OutputShim.h"
#include "libserialize/proto/Serializer.h"

#include <cstdint>

namespace tamrix {
namespace serialize {
namespace shims {

template <class T>
class serialize : public io::output_shim {
public:
    explicit serialize(const T& value) : m_value(value) {}
    void print(io::OutputStream& stream) const override { proto::Serializer<T>()(m_value, stream, false); }

private:
    const T& m_value;
};

template <class T>
class deserialize : public io::input_shim {
public:
    deserialize(T& target, std::uint64_t limit) : m_target(target), m_limit(limit) {}
    void parse(io::InputStream& stream) const override { proto::Deserializer<T>()(m_target, stream, m_limit, false); }

private:
    T& m_target;
    std::uint64_t m_limit;
};

} // namespace shims
} // namespace serialize
} // namespace tamrix
