// The value of a variable binding in BER: its identifier octet
// (value_type_shim) and its length and contents (value_shim), for the SMI
// types and the exception values noSuchObject (0x80), noSuchInstance (0x81)
// and endOfMibView (0x82). Parse failures are io::ParseFailed ("SNMP value
// type invalid" for SEQUENCE, "SMIv2 IpAddress invalid" and those of the
// SMI shims); after a failure the target value is VALUE_NULL. A kind outside
// the enumeration is the assertion failure "invalid SNMP value type" or
// "invalid SNMP type".
#pragma once

#include "libio/InputShim.h"
#include "libio/OutputShim.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace snmp {
namespace shims {
namespace in {

class value_type_shim : public io::input_shim {
public:
    explicit value_type_shim(data::ValueType& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    data::ValueType& m_target;
};

// The contents of a value of the kind already read.
class value_shim : public io::input_shim {
public:
    value_shim(data::Value& target, data::ValueType type) : m_target(target), m_type(type) {}
    void parse(io::InputStream& stream) const override;

private:
    data::Value& m_target;
    data::ValueType m_type;
};

} // namespace in

namespace out {

class value_type_shim : public io::output_shim {
public:
    explicit value_type_shim(data::ValueType type) : m_type(type) {}
    void print(io::OutputStream& stream) const override;

private:
    data::ValueType m_type;
};

class value_shim : public io::output_shim {
public:
    explicit value_shim(const data::Value& value) : m_value(value) {}
    void print(io::OutputStream& stream) const override;

private:
    const data::Value& m_value;
};

} // namespace out
} // namespace shims
} // namespace snmp
} // namespace tamrix
