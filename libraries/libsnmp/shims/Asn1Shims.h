// The BER framing elements: the identifier octet, the definite length and
// the remaining-length wrapper that charges what an inner parser reads to
// the enclosing constructed element. Given references to the caller's
// targets (parsers) or the values (printers); parse failures are
// io::ParseFailed: "Premature EOF", "ASN.1 tag unsupported" (high tag
// numbers), "ASN.1 length has zero bytes" (indefinite form), "ASN.1 length
// has too many bytes", "SMIv2 value exceeds indicated length".
#pragma once

#include "libio/InputShim.h"
#include "libio/OutputShim.h"

#include <cstdint>

namespace tamrix {
namespace snmp {
namespace shims {
namespace in {

// The whole identifier octet (class, form and number).
class asn1_tag : public io::input_shim {
public:
    explicit asn1_tag(unsigned int& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    unsigned int& m_target;
};

// A definite length of up to four length octets.
class asn1_length : public io::input_shim {
public:
    explicit asn1_length(uint32_t& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    uint32_t& m_target;
};

// Runs the inner parser and subtracts what it consumed from remaining;
// consuming more than remaining fails after the inner parser has run.
class limit : public io::input_shim {
public:
    limit(const io::input_shim& inner, uint32_t& remaining) : m_inner(inner), m_remaining(remaining) {}
    void parse(io::InputStream& stream) const override;

private:
    const io::input_shim& m_inner;
    uint32_t& m_remaining;
};

// Reads one byte into the target; "Premature EOF" at the end of input.
int get(io::InputStream& stream);

} // namespace in

namespace out {

// The low 8 bits of the value.
class asn1_tag : public io::output_shim {
public:
    explicit asn1_tag(unsigned int value) : m_value(value) {}
    void print(io::OutputStream& stream) const override;

private:
    unsigned int m_value;
};

// The shortest definite form.
class asn1_length : public io::output_shim {
public:
    explicit asn1_length(uint32_t value) : m_value(value) {}
    void print(io::OutputStream& stream) const override;

private:
    uint32_t m_value;
};

} // namespace out
} // namespace shims
} // namespace snmp
} // namespace tamrix
