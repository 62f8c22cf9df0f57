/*
 * Decodes and encodes SNMP messages of versions 1, 2c and 3, down to the variable bindings. Each
 * parser of a constructed element reads a length and then its contents; the caller reads the
 * identifier octet through element() or limit(). Every read is charged to the enclosing element's
 * remaining byte count. A message filter, when given, is consulted right after the version and
 * again after the community, before anything later is read. Printers build each constructed
 * element's contents in a buffer, then write its length ahead of them and leave the identifier
 * octet to the caller, as the parsers expect.
 */
#include "libsnmp/shims/MessageShims.h"

#include "libdebug/Assert.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libio/StringStream.h"
#include "libsnmp/shims/Asn1Shims.h"
#include "libsnmp/shims/SmiShims.h"
#include "libsnmp/shims/ValueShim.h"

#include <limits>

namespace tamrix {
namespace snmp {
namespace shims {

namespace {

// The most bindings one list may hold.
constexpr std::size_t MAX_VARIABLES = 2147483647;

// Takes the caller's line, so the error points where the check failed. Being [[noreturn]], it
// ensures the code after a failed check is never reached.
[[noreturn]] void fail(const char* text, unsigned int line)
{
    throw io::ParseFailed(text, __FILE__, line);
}

// The identifier of a PDU type, in the order of data::PduType.
const unsigned int PDU_TAGS[] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA5, 0xA6, 0xA7, 0xA8};

} // namespace

namespace in {

namespace {

// An identifier octet of the given type and then the element, both charged
// to remaining.
void element(io::InputStream& stream, data::SmiType type, const io::input_shim& shim, uint32_t& remaining)
{
    // The identifier is charged before the contents, so an element whose identifier alone exceeds
    // remaining already fails in the first limit.
    stream >> limit(require_smi_type(type), remaining) >> limit(shim, remaining);
}

void octets(io::InputStream& stream, std::string& target, uint32_t& remaining)
{
    data::OctetString bytes;
    element(stream, data::SMI_OCTET_STRING, smi_octet_string(bytes), remaining);
    // Copies the decoded octets byte for byte into the string, embedded zero bytes included.
    target.assign(bytes.begin(), bytes.end());
}

int32_t integer(io::InputStream& stream, uint32_t& remaining)
{
    int32_t value = 0;
    element(stream, data::SMI_INTEGER32, smi_integer32(value), remaining);
    return value;
}

} // namespace

void message_shim::parse(io::InputStream& stream) const
{
    data::Message& message = *m_target;
    uint32_t remaining = 0;
    // The caller has already read the outer SEQUENCE identifier, so parsing starts at its length.
    stream >> asn1_length(remaining);
    element(stream, data::SMI_INTEGER32, version_shim(&message.version), remaining);
    // Checked before the community is read, so a refused version stops decoding at once.
    if (m_filter)
        m_filter->checkVersion(message.version);
    switch (message.version) {
    case data::VERSION_1:
    case data::VERSION_2C: {
        octets(stream, message.community, remaining);
        // The community is checked before the PDU is decoded, so a refused message costs no
        // decoding of bindings.
        if (m_filter)
            m_filter->checkCommunity(message.community);
        // Overwritten by pdu_type_shim, which throws on an unknown identifier, so this initial
        // value never reaches pdu_shim.
        data::PduType type = data::PDU_GET;
        stream >> limit(pdu_type_shim(&type), remaining) >> limit(pdu_shim(&message.data.pdu, type), remaining);
        return;
    }
    case data::VERSION_3:
        // Version 3 reads the header sequence, then an octet string into the community field, then
        // the data sequence. No filter check is made for it here.
        element(stream, data::SMI_SEQUENCE, message_header_shim(&message.header), remaining);
        octets(stream, message.community, remaining);
        element(stream, data::SMI_SEQUENCE, message_data_shim(&message.data), remaining);
        return;
    case data::VERSION_2:
        break;
    }
    TAMRIX_FAIL("not implemented");
}

void version_shim::parse(io::InputStream& stream) const
{
    int32_t value = 0;
    // Values 0 to 3 are cast straight to data::Version, so its enumerators must keep those
    // numbers. For example, -1 is invalid and 4 is unsupported.
    stream >> smi_integer32(value);
    if (value < 0)
        fail("SNMP version invalid", __LINE__);
    if (value > 3)
        fail("SNMP version unsupported", __LINE__);
    *m_target = static_cast<data::Version>(value);
}

void message_header_shim::parse(io::InputStream& stream) const
{
    // All four fields are read before any check, so a bad id or size fails only after the whole
    // header was consumed, and the target stays untouched.
    uint32_t remaining = 0;
    stream >> asn1_length(remaining);
    const int32_t id = integer(stream, remaining);
    const int32_t maxSize = integer(stream, remaining);
    data::MessageFlags flags;
    element(stream, data::SMI_OCTET_STRING, message_flags_shim(&flags), remaining);
    data::SecurityModel model = data::SECURITY_MODEL_UNSPECIFIED;
    element(stream, data::SMI_INTEGER32, security_model_shim(&model), remaining);
    if (id < 0)
        fail("SNMP message ID overflow", __LINE__);
    // The smallest size accepted is 484.
    if (maxSize <= 483)
        fail("SNMP message maxsize too small", __LINE__);
    m_target->id = id;
    m_target->maxSize = maxSize;
    m_target->flags = flags;
    m_target->securityModel = model;
}

void message_flags_shim::parse(io::InputStream& stream) const
{
    data::OctetString bytes;
    stream >> smi_octet_string(bytes);
    // Exactly one octet from 0 to 7 is allowed. 0x05 sets auth and reportable; 0x02 alone is
    // privacy without authentication and fails.
    if (bytes.empty())
        fail("SNMP message flags empty", __LINE__);
    if (bytes.size() > 1)
        fail("SNMP message flags in multiple bytes", __LINE__);
    if (bytes[0] > 7)
        fail("SNMP message flag unsupported", __LINE__);
    data::MessageFlags flags;
    if (bytes[0] & 0x01)
        flags.set(data::MESSAGE_FLAG_AUTH);
    if (bytes[0] & 0x02)
        flags.set(data::MESSAGE_FLAG_PRIV);
    if (bytes[0] & 0x04)
        flags.set(data::MESSAGE_FLAG_REPORTABLE);
    if ((flags & data::MESSAGE_FLAG_PRIV) && !(flags & data::MESSAGE_FLAG_AUTH))
        fail("SNMP privacy without authentication", __LINE__);
    *m_target = flags;
}

void security_model_shim::parse(io::InputStream& stream) const
{
    int32_t value = 0;
    stream >> smi_integer32(value);
    // Zero is reported apart from negative values; the accepted values are 1 to 3.
    if (value == 0)
        fail("SNMP security model unspecified", __LINE__);
    if (value < 0)
        fail("SNMP security model invalid", __LINE__);
    if (value > 3)
        fail("SNMP security model unsupported", __LINE__);
    *m_target = static_cast<data::SecurityModel>(value);
}

void message_data_shim::parse(io::InputStream& stream) const
{
    uint32_t remaining = 0;
    // Two octet strings, then the PDU identifier and body, each charged to this sequence's length.
    stream >> asn1_length(remaining);
    octets(stream, m_target->contextEngineId, remaining);
    octets(stream, m_target->contextName, remaining);
    data::PduType type = data::PDU_GET;
    stream >> limit(pdu_type_shim(&type), remaining) >> limit(pdu_shim(&m_target->pdu, type), remaining);
}

void pdu_type_shim::parse(io::InputStream& stream) const
{
    unsigned int tag = 0;
    // The whole identifier octet is compared with the table, whose index is the data::PduType
    // value. 0xA4 is not in the table and fails.
    stream >> asn1_tag(tag);
    for (int32_t type = 0; type < 8; ++type) {
        if (PDU_TAGS[type] == tag) {
            *m_target = static_cast<data::PduType>(type);
            return;
        }
    }
    fail("SNMP PDU type invalid", __LINE__);
}

void pdu_shim::parse(io::InputStream& stream) const
{
    data::Pdu& pdu = *m_target;
    pdu.type = m_type;
    uint32_t remaining = 0;
    stream >> asn1_length(remaining);
    pdu.requestId = integer(stream, remaining);
    // For GetBulk this field is a count, not an error status, so any int32 is kept. Other types
    // must hold 0 to 18 through error_status_shim.
    if (m_type == data::PDU_GET_BULK)
        pdu.errorStatus = integer(stream, remaining);
    else
        element(stream, data::SMI_INTEGER32, error_status_shim(&pdu.errorStatus), remaining);
    pdu.errorIndex = integer(stream, remaining);
    element(stream, data::SMI_SEQUENCE, variables_shim(&pdu.variables), remaining);
    // Bytes left after the bindings mean the PDU's length and its contents disagree.
    if (remaining != 0)
        fail("Premature end of SNMP PDU", __LINE__);
}

void error_status_shim::parse(io::InputStream& stream) const
{
    int32_t value = 0;
    stream >> smi_integer32(value);
    if (value < 0 || value > 18)
        fail("invalid SNMP error status", __LINE__);
    *m_target = value;
}

void variables_shim::parse(io::InputStream& stream) const
{
    // Cleared first, so a reused target holds only this message's bindings.
    m_target->clear();
    uint32_t remaining = 0;
    stream >> asn1_length(remaining);
    // Each binding's identifier and body are charged to the list length. The loop therefore ends
    // exactly at zero, or a binding that overruns fails in limit.
    while (remaining != 0) {
        // Checked before each push, so the list stops at MAX_VARIABLES bindings.
        if (m_target->size() >= MAX_VARIABLES)
            fail("Too many SNMP variables", __LINE__);
        data::Variable variable;
        stream >> limit(require_smi_type(data::SMI_SEQUENCE), remaining) >> limit(variable_shim(&variable), remaining);
        m_target->push_back(variable);
    }
}

void variable_shim::parse(io::InputStream& stream) const
{
    uint32_t remaining = 0;
    stream >> asn1_length(remaining);
    element(stream, data::SMI_OBJECT_ID, smi_object_id(m_target->first), remaining);
    // Overwritten by value_type_shim before value_shim reads with it.
    data::ValueType type = data::VALUE_NULL;
    stream >> limit(value_type_shim(type), remaining) >> limit(value_shim(m_target->second, type), remaining);
    // Leftover bytes after the value mean the binding's length exceeds its OID and value.
    if (remaining != 0)
        fail("Premature end of value", __LINE__);
}

} // namespace in

namespace out {

namespace {

// Length and contents of a constructed element whose contents the body
// prints into a buffer first.
template <class Body>
void constructed(io::OutputStream& stream, Body body)
{
    // Buffered because in BER the length precedes the contents, so it must be known before they
    // are written.
    io::StringStream buffer;
    body(buffer.stream());
    const std::string& contents = buffer.str();
    // asn1_length prints at most four length octets, so larger contents are refused.
    if (contents.size() > std::numeric_limits<uint32_t>::max())
        throw debug::InvalidArgumentException("SNMP element too long", __FILE__, __LINE__);
    stream << asn1_length(static_cast<uint32_t>(contents.size()));
    // Empty contents yield only the length octet 0.
    if (!contents.empty())
        stream << io::output_shims::bytes(contents.data(), contents.size());
}

void integer(io::OutputStream& stream, int32_t value)
{
    stream << smi_type(data::SMI_INTEGER32) << smi_integer32(value);
}

void octets(io::OutputStream& stream, const std::string& text)
{
    stream << smi_type(data::SMI_OCTET_STRING) << smi_octet_string(text.data(), text.size());
}

} // namespace

void message_shim::print(io::OutputStream& stream) const
{
    const data::Message& message = *m_message;
    // Writes length and contents only; the caller writes the outer SEQUENCE identifier, matching
    // parse, which starts at the length.
    switch (message.version) {
    case data::VERSION_1:
    case data::VERSION_2C:
        constructed(stream, [&](io::OutputStream& body) {
            // The version enumerator is written as its integer value, the inverse of version_shim.
            integer(body, message.version);
            octets(body, message.community);
            body << pdu_type_shim(message.data.pdu.type) << pdu_shim(&message.data.pdu);
        });
        return;
    case data::VERSION_3:
        constructed(stream, [&](io::OutputStream& body) {
            integer(body, message.version);
            body << smi_type(data::SMI_SEQUENCE) << message_header_shim(&message.header);
            octets(body, message.community);
            body << smi_type(data::SMI_SEQUENCE) << message_data_shim(&message.data);
        });
        return;
    case data::VERSION_2:
        TAMRIX_FAIL("not implemented");
    }
    // Reached only for a version outside the enumerators, since each listed case returns or fails.
    TAMRIX_FAIL("invalid SNMP version");
}

void message_header_shim::print(io::OutputStream& stream) const
{
    const data::MessageHeader& header = *m_header;
    // Applies the same rules as parsing, but a violation here is an invalid argument rather than a
    // parse failure.
    if (header.id < 0)
        throw debug::InvalidArgumentException("SNMP message ID overflow", __FILE__, __LINE__);
    if (static_cast<uint32_t>(header.maxSize) <= 483)
        throw debug::InvalidArgumentException("SNMP message maxsize too small", __FILE__, __LINE__);
    if ((header.flags & data::MESSAGE_FLAG_PRIV) && !(header.flags & data::MESSAGE_FLAG_AUTH))
        throw debug::InvalidArgumentException("SNMP privacy without authentication", __FILE__, __LINE__);
    if (header.securityModel == data::SECURITY_MODEL_UNSPECIFIED)
        throw debug::InvalidArgumentException("SNMP security model unspecified", __FILE__, __LINE__);
    if (header.securityModel < data::SECURITY_MODEL_UNSPECIFIED || header.securityModel > data::SECURITY_MODEL_USM)
        TAMRIX_FAIL("invalid SNMP security model");
    // Rebuilds the single flags octet from the same bits message_flags_shim reads: auth and
    // reportable give 0x05.
    unsigned char flags = 0;
    if (header.flags & data::MESSAGE_FLAG_AUTH)
        flags |= 0x01;
    if (header.flags & data::MESSAGE_FLAG_PRIV)
        flags |= 0x02;
    if (header.flags & data::MESSAGE_FLAG_REPORTABLE)
        flags |= 0x04;
    constructed(stream, [&](io::OutputStream& body) {
        integer(body, header.id);
        integer(body, header.maxSize);
        body << smi_type(data::SMI_OCTET_STRING) << smi_octet_string(&flags, 1);
        integer(body, header.securityModel);
    });
}

void message_data_shim::print(io::OutputStream& stream) const
{
    const data::MessageData& data = *m_data;
    constructed(stream, [&](io::OutputStream& body) {
        octets(body, data.contextEngineId);
        octets(body, data.contextName);
        body << pdu_type_shim(data.pdu.type) << pdu_shim(&data.pdu);
    });
}

void pdu_type_shim::print(io::OutputStream& stream) const
{
    // Guards the PDU_TAGS lookup against an out-of-range type.
    if (m_type < data::PDU_GET || m_type > data::PDU_REPORT)
        TAMRIX_FAIL("invalid SNMP PDU type");
    stream << asn1_tag(PDU_TAGS[m_type]);
}

void pdu_shim::print(io::OutputStream& stream) const
{
    const data::Pdu& pdu = *m_pdu;
    constructed(stream, [&](io::OutputStream& body) {
        integer(body, pdu.requestId);
        // Written as a plain integer for every type, so a GetBulk's count goes out as it was read.
        integer(body, pdu.errorStatus);
        integer(body, pdu.errorIndex);
        body << smi_type(data::SMI_SEQUENCE) << variables_shim(&pdu.variables);
    });
}

void variables_shim::print(io::OutputStream& stream) const
{
    const data::VariableList& variables = *m_variables;
    // Mirrors the limit applied when parsing, so every printed list can be read back.
    if (variables.size() > MAX_VARIABLES)
        throw debug::InvalidArgumentException("Too many SNMP variables", __FILE__, __LINE__);
    constructed(stream, [&](io::OutputStream& body) {
        // Each binding gets its own SEQUENCE identifier; variable_shim supplies its length and
        // contents.
        for (const data::Variable& variable : variables)
            body << smi_type(data::SMI_SEQUENCE) << variable_shim(&variable);
    });
}

void variable_shim::print(io::OutputStream& stream) const
{
    const data::Variable& variable = *m_variable;
    constructed(stream, [&](io::OutputStream& body) {
        // Writes the OID, then the value's type identifier and the value, in the order
        // variable_shim::parse expects.
        body << smi_type(data::SMI_OBJECT_ID) << smi_object_id(variable.first)
             << value_type_shim(variable.second.type()) << value_shim(variable.second);
    });
}

} // namespace out
} // namespace shims
} // namespace snmp
} // namespace tamrix
