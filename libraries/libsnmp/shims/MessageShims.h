// The SNMP message and its PDU in BER, composed from the framing, SMI and
// value shims: message (versions 1 and 2c with a community, version 3 with
// header, security parameters and scoped PDU), header, flags, security
// model, scoped PDU, PDU type and PDU, error status, the binding list and
// one binding. Parsers take a pointer to their target (message_shim also an
// optional filter consulted after the version and after the community) and
// start after the element's identifier octet; printers write length and
// contents, the identifier being written by the enclosing element. Parse
// failures are io::ParseFailed with the texts of this file; printers throw
// debug::InvalidArgumentException for values that cannot be written and
// debug::AssertionFailed for enumeration values out of range.
#pragma once

#include "libio/InputShim.h"
#include "libio/OutputShim.h"
#include "libsnmp/data/Message.h"

#include <cstdint>

namespace tamrix {
namespace snmp {
namespace shims {
namespace in {

class message_shim : public io::input_shim {
public:
    explicit message_shim(data::Message* target, const data::MessageFilter* filter = nullptr)
        : m_target(target), m_filter(filter) {}
    void parse(io::InputStream& stream) const override;

private:
    data::Message* m_target;
    const data::MessageFilter* m_filter;
};

// An Integer32 of 0 to 3.
class version_shim : public io::input_shim {
public:
    explicit version_shim(data::Version* target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    data::Version* m_target;
};

class message_header_shim : public io::input_shim {
public:
    explicit message_header_shim(data::MessageHeader* target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    data::MessageHeader* m_target;
};

class message_flags_shim : public io::input_shim {
public:
    explicit message_flags_shim(data::MessageFlags* target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    data::MessageFlags* m_target;
};

class security_model_shim : public io::input_shim {
public:
    explicit security_model_shim(data::SecurityModel* target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    data::SecurityModel* m_target;
};

class message_data_shim : public io::input_shim {
public:
    explicit message_data_shim(data::MessageData* target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    data::MessageData* m_target;
};

// The PDU's identifier octet.
class pdu_type_shim : public io::input_shim {
public:
    explicit pdu_type_shim(data::PduType* target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    data::PduType* m_target;
};

// The PDU of the type already read.
class pdu_shim : public io::input_shim {
public:
    pdu_shim(data::Pdu* target, data::PduType type) : m_target(target), m_type(type) {}
    void parse(io::InputStream& stream) const override;

private:
    data::Pdu* m_target;
    data::PduType m_type;
};

// An Integer32 of 0 to 18.
class error_status_shim : public io::input_shim {
public:
    explicit error_status_shim(int32_t* target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    int32_t* m_target;
};

class variables_shim : public io::input_shim {
public:
    explicit variables_shim(data::VariableList* target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    data::VariableList* m_target;
};

class variable_shim : public io::input_shim {
public:
    explicit variable_shim(data::Variable* target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    data::Variable* m_target;
};

} // namespace in

namespace out {

class message_shim : public io::output_shim {
public:
    explicit message_shim(const data::Message* message) : m_message(message) {}
    void print(io::OutputStream& stream) const override;

private:
    const data::Message* m_message;
};

class message_header_shim : public io::output_shim {
public:
    explicit message_header_shim(const data::MessageHeader* header) : m_header(header) {}
    void print(io::OutputStream& stream) const override;

private:
    const data::MessageHeader* m_header;
};

class message_data_shim : public io::output_shim {
public:
    explicit message_data_shim(const data::MessageData* data) : m_data(data) {}
    void print(io::OutputStream& stream) const override;

private:
    const data::MessageData* m_data;
};

class pdu_type_shim : public io::output_shim {
public:
    explicit pdu_type_shim(data::PduType type) : m_type(type) {}
    void print(io::OutputStream& stream) const override;

private:
    data::PduType m_type;
};

class pdu_shim : public io::output_shim {
public:
    explicit pdu_shim(const data::Pdu* pdu) : m_pdu(pdu) {}
    void print(io::OutputStream& stream) const override;

private:
    const data::Pdu* m_pdu;
};

class variables_shim : public io::output_shim {
public:
    explicit variables_shim(const data::VariableList* variables) : m_variables(variables) {}
    void print(io::OutputStream& stream) const override;

private:
    const data::VariableList* m_variables;
};

class variable_shim : public io::output_shim {
public:
    explicit variable_shim(const data::Variable* variable) : m_variable(variable) {}
    void print(io::OutputStream& stream) const override;

private:
    const data::Variable* m_variable;
};

} // namespace out
} // namespace shims
} // namespace snmp
} // namespace tamrix
