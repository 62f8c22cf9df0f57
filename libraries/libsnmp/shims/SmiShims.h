// The SMIv2 base types in BER: identifier octets of the SMI types and the
// length-and-contents coding of NULL, integers, unsigned integers, octet
// strings and object identifiers. Parsers are given references to the
// caller's targets and fail with io::ParseFailed ("Premature EOF", "SMIv2
// type unsupported", "SMIv2 <type> expected", "SMIv2 null with nonzero
// length", "SMIv2 integer overflow", "SMIv2 unsigned integer overflow",
// "SMIv2 octet string has too many bytes", "SMIv2 object id overflow",
// "SMIv2 object id too long", "SMIv2 object id invalid"). Printers check
// before they write and throw debug::InvalidArgumentException ("SMIv2 octet
// string too long", "SMIv2 object id too short", "SMIv2 object id too
// long", "SMIv2 object id invalid").
#pragma once

#include "libio/InputShim.h"
#include "libio/OutputShim.h"
#include "libsnmp/data/ObjectId.h"
#include "libsnmp/data/SmiType.h"
#include "libsnmp/data/Value.h"

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace snmp {
namespace shims {

// The identifier octet of an SMI type; "invalid SMIv2 type" (assertion)
// outside the enumeration.
unsigned int toAsn1Tag(data::SmiType type);
// The SMI type of an identifier octet; "SMIv2 type unsupported" outside the
// table.
data::SmiType toSmiType(unsigned int octet);

namespace in {

class smi_type : public io::input_shim {
public:
    explicit smi_type(data::SmiType& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    data::SmiType& m_target;
};

// An identifier octet that must be of the expected type.
class require_smi_type : public io::input_shim {
public:
    explicit require_smi_type(data::SmiType expected) : m_expected(expected) {}
    void parse(io::InputStream& stream) const override;

private:
    data::SmiType m_expected;
};

class smi_null : public io::input_shim {
public:
    smi_null() = default;
    void parse(io::InputStream& stream) const override;
};

class smi_integer32 : public io::input_shim {
public:
    explicit smi_integer32(int32_t& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    int32_t& m_target;
};

class smi_unsigned32 : public io::input_shim {
public:
    explicit smi_unsigned32(uint32_t& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    uint32_t& m_target;
};

class smi_unsigned64 : public io::input_shim {
public:
    explicit smi_unsigned64(uint64_t& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    uint64_t& m_target;
};

// At most SMI_OCTET_STRING_MAX octets.
class smi_octet_string : public io::input_shim {
public:
    explicit smi_octet_string(data::OctetString& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    data::OctetString& m_target;
};

// 2 to 128 arcs, or the empty id for a length of 0.
class smi_object_id : public io::input_shim {
public:
    explicit smi_object_id(data::ObjectId& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    data::ObjectId& m_target;
};

} // namespace in

namespace out {

class smi_type : public io::output_shim {
public:
    explicit smi_type(data::SmiType type) : m_type(type) {}
    void print(io::OutputStream& stream) const override;

private:
    data::SmiType m_type;
};

class smi_null : public io::output_shim {
public:
    smi_null() = default;
    void print(io::OutputStream& stream) const override;
};

class smi_integer32 : public io::output_shim {
public:
    explicit smi_integer32(int32_t value) : m_value(value) {}
    void print(io::OutputStream& stream) const override;

private:
    int32_t m_value;
};

class smi_unsigned32 : public io::output_shim {
public:
    explicit smi_unsigned32(uint32_t value) : m_value(value) {}
    void print(io::OutputStream& stream) const override;

private:
    uint32_t m_value;
};

class smi_unsigned64 : public io::output_shim {
public:
    explicit smi_unsigned64(uint64_t value) : m_value(value) {}
    void print(io::OutputStream& stream) const override;

private:
    uint64_t m_value;
};

class smi_octet_string : public io::output_shim {
public:
    smi_octet_string(const void* data, std::size_t size) : m_data(data), m_size(size) {}
    void print(io::OutputStream& stream) const override;

private:
    const void* m_data;
    std::size_t m_size;
};

class smi_object_id : public io::output_shim {
public:
    explicit smi_object_id(const data::ObjectId& id) : m_id(id) {}
    void print(io::OutputStream& stream) const override;

private:
    const data::ObjectId& m_id;
};

} // namespace out
} // namespace shims
} // namespace snmp
} // namespace tamrix
