// The protocol's own 16-bit classification code (carried as a 32-bit
// enumeration), which differs from the system's base::MailType: the low
// byte names the major class (0 unknown, 1 clean, 2 suspect, 3 spam, 4 bulk,
// 5 dangerous, 6 error, 7 blocked), the high byte a refinement within it.
// Four conversions: toSvproto (internal to code), fromSvproto (code to
// internal), toString (code to text) and toMailType (text to code).
//
// Failures: internal types without a code (user-defined suspect types,
// unknown majors), codes and texts outside the table are assertion failures
// (debug::AssertionFailed); codes a server sends without an internal
// meaning (the error class, unknown major bytes) are
// debug::InvalidArgumentException "bad mail type <code>".
#pragma once

#include "libbase/MailType.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace svproto {

enum MailType : std::uint32_t {
    MAILTYPE_UNKNOWN = 0x0000,
    MAILTYPE_CLEAN = 0x0001,
    MAILTYPE_SUSPECT = 0x0002,
    MAILTYPE_SPAM = 0x0003,
    MAILTYPE_BULK = 0x0004,
    MAILTYPE_DANGEROUS = 0x0005,
    MAILTYPE_ERROR = 0x0006,
    MAILTYPE_BLOCKED = 0x0007,
    // Further codes named "unknown".
    MAILTYPE_UNKNOWN_8 = 0x0008,
    MAILTYPE_UNKNOWN_9 = 0x0009,
    MAILTYPE_UNKNOWN_266 = 0x010A,
    MAILTYPE_UNKNOWN_522 = 0x020A,
    MAILTYPE_CLEAN_EMPTY = 0x0101,
    MAILTYPE_CLEAN_ALMOST_EMPTY = 0x0201,
    MAILTYPE_CLEAN_EMPTY_BODY = 0x0301,
    MAILTYPE_CLEAN_BOUNCE = 0x0401,
    MAILTYPE_CLEAN_WHITELISTED = 0x0501,
    MAILTYPE_SUSPECT_VIRUS = 0x0102,
    MAILTYPE_SUSPECT_VIRUS_OUTBREAK = 0x0502,
    MAILTYPE_USER_DEFINED_ATTACHMENT = 0x1002,
    MAILTYPE_USER_DEFINED_CRYPTED_ATTACHMENT = 0x1102,
    MAILTYPE_SUSPECT_URL = 0x8002,
    MAILTYPE_SUSPECT_URL_COUNT = 0x8102,
    MAILTYPE_SUSPECT_MAIL_COUNT = 0x8202,
    MAILTYPE_SUSPECT_SENDER = 0x8302,
    MAILTYPE_BULK_TRUSTED = 0x0104,
    MAILTYPE_BULK_ADVERTISING = 0x8004,
    MAILTYPE_BULK_PORN = 0x8104,
    MAILTYPE_DANGEROUS_VIRUS = 0x0105,
    MAILTYPE_DANGEROUS_ATTACHMENT = 0x0205,
    MAILTYPE_DANGEROUS_CODE = 0x0305,
    MAILTYPE_DANGEROUS_IFRAME = 0x0405,
    MAILTYPE_DANGEROUS_VIRUS_OUTBREAK = 0x0505,
};

MailType toSvproto(const base::MailType& type);
base::MailType fromSvproto(const MailType& code);
std::string toString(MailType code);
// Exact, case-sensitive comparison with the texts of the table.
MailType toMailType(const std::string& text);

} // namespace svproto
} // namespace tamrix
