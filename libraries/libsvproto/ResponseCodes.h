// The enumerations of the responses with their texts: the status of every
// response, the report and connect results, the message type in front of a
// response, the session's encryption, and the codes that are only carried
// (mail-action types, sender-condition kinds, connect mode flags). A value
// outside a table is read and kept as it comes; its text is "unknown".
#pragma once

#include "libbase/BitFlags.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace svproto {

// Member 257: the outcome of a request as a whole.
enum Status : std::uint32_t {
    STATUS_OK = 0,
    STATUS_NOT_IMPLEMENTED = 1,
    STATUS_SYNTAX_ERROR = 2,
    STATUS_CONNECTION_LOST = 3,
    STATUS_INTERNAL_ERROR = 4,
};

// Member 510 of the report data.
enum ReportResult : std::uint32_t {
    REPORT_RESULT_OK = 0,
    REPORT_RESULT_NO_SUCH_ID = 3,
    REPORT_RESULT_PROTOCOL_ERROR = 4,
    REPORT_RESULT_ACCESS_DENIED = 5,
    REPORT_RESULT_INTERNAL_ERROR = 255,
};

// Member 302 of the connect response.
enum ConnectResult : std::uint32_t {
    CONNECT_RESULT_OK = 0,
    CONNECT_RESULT_BUSY = 1,
    CONNECT_RESULT_ACCESS_DENIED = 2,
};

// The type code in front of every message; requests use the same numbers.
enum ResponseType : std::uint32_t {
    RESPONSE_CONNECT = 1,
    RESPONSE_REPORT = 2,
    RESPONSE_PING = 3,
    RESPONSE_ACTION = 4,
    RESPONSE_NOC = 6,
    RESPONSE_FEATURE = 7,
    RESPONSE_UPDATE = 18,
    RESPONSE_LINK_DATA = 20,
};

// Member 303 of the connect response: how the rest of the session runs.
enum EncryptionType : std::uint32_t {
    ENCRYPTION_NONE = 0,
    ENCRYPTION_BLOWFISH = 1,
};

// Member 404 of a mail action; carried without interpretation.
enum MailActionType : std::uint32_t {
    MAIL_ACTION_NONE = 0,
};

// Member 511 of a sender condition.
enum SenderConditionType : std::uint32_t {
    SENDER_CONDITION_HAS_FIELD = 0,
    SENDER_CONDITION_FIELD_EQUALS = 1,
    SENDER_CONDITION_FIELD_MATCHES = 2,
    SENDER_CONDITION_IGNORED = 3,
};

// Member 323 of the connect response; no flag is set or tested here.
enum ConnectModeFlag : std::uint32_t {
    CONNECT_MODE_FIRST = 0,
};
typedef base::BitFlags<ConnectModeFlag, 32> ConnectModeFlags;

std::string toString(Status status);
std::string toString(ReportResult result);
std::string toString(ConnectResult result);
std::string toString(ResponseType type);

} // namespace svproto
} // namespace tamrix
