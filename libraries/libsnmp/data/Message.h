// One SNMP message and its PDU as plain values: the community-based message
// of versions 1 and 2c and the SNMPv3 form (header, security parameters,
// scoped PDU), which is decoded and encoded although only versions 1 and 2c
// are answered. The stream operators read and write the BER form (the
// shims of MessageShims); decode and encode do the same over byte vectors.
// Reading throws io::ParseFailed with a fixed text (the version value 2 is
// the assertion failure "not implemented"); writing throws
// debug::InvalidArgumentException for a header, flag set or value that
// cannot be written and debug::AssertionFailed for an enumeration value
// out of range. A message that failed to read is partly filled and is to
// be discarded.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/Virtual.h"
#include "libsnmp/data/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace io {
class InputStream;
class OutputStream;
} // namespace io

namespace snmp {
namespace data {

enum Version : int32_t { VERSION_1 = 0, VERSION_2C = 1, VERSION_2 = 2, VERSION_3 = 3 };

enum MessageFlag : int32_t { MESSAGE_FLAG_AUTH = 0, MESSAGE_FLAG_PRIV = 1, MESSAGE_FLAG_REPORTABLE = 2 };
using MessageFlags = base::BitFlags<MessageFlag, 32>;

enum SecurityModel : int32_t {
    SECURITY_MODEL_UNSPECIFIED = 0,
    SECURITY_MODEL_SNMPV1 = 1,
    SECURITY_MODEL_SNMPV2C = 2,
    SECURITY_MODEL_USM = 3
};

enum PduType : int32_t {
    PDU_GET = 0,
    PDU_GET_NEXT = 1,
    PDU_RESPONSE = 2,
    PDU_SET = 3,
    PDU_GET_BULK = 4,
    PDU_INFORM = 5,
    PDU_TRAP_V2 = 6,
    PDU_REPORT = 7
};

struct MessageHeader {
    int32_t id = 0;
    int32_t maxSize = 0;
    MessageFlags flags;
    SecurityModel securityModel = SECURITY_MODEL_UNSPECIFIED;
};

struct Pdu {
    PduType type = PDU_GET;
    int32_t requestId = 0;
    // In a GetBulk PDU: non-repeaters.
    int32_t errorStatus = 0;
    // In a GetBulk PDU: max-repetitions.
    int32_t errorIndex = 0;
    VariableList variables;
};

struct MessageData {
    std::string contextEngineId;
    std::string contextName;
    Pdu pdu;
};

struct Message {
    Version version = VERSION_1;
    MessageHeader header;
    // Versions 1 and 2c: the community; version 3: the security parameters.
    std::string community;
    MessageData data;
};

// Consulted by the reader as soon as the version and then the community
// have been read, before the PDU is decoded: either may refuse the message
// by throwing, so that a message the agent will not answer is not decoded
// further.
class MessageFilter : public base::Virtual {
public:
    ~MessageFilter() override;

    virtual void checkVersion(Version version) const = 0;
    virtual void checkCommunity(const std::string& community) const = 0;
};

io::InputStream& operator>>(io::InputStream& stream, Message& message);
io::OutputStream& operator<<(io::OutputStream& stream, const Message& message);

// One message from the front of bytes (bytes after it are ignored), with an
// optional filter.
void decode(const std::vector<unsigned char>& bytes, Message& message, const MessageFilter* filter = nullptr);
// The message's bytes, replacing the contents of bytes.
void encode(const Message& message, std::vector<unsigned char>& bytes);

// The size the message at the front of bytes claims by its outer SEQUENCE
// identifier and length, those two included; the failures of reading them.
std::size_t framedSize(const std::vector<unsigned char>& bytes);

// The bytes of one variable binding on the wire, its SEQUENCE tag and
// length included; the failures of writing it.
std::size_t encodedSize(const Variable& variable);

} // namespace data
} // namespace snmp
} // namespace tamrix
