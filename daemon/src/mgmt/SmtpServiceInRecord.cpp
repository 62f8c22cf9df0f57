/*
 * Implements the inbound SMTP service record. Its constructor creates a mail-type row for each
 * listed classification. It hands out locked mail-type and error entries keyed by the service
 * address. Error text first passes through smtpErrorText, which maps it onto a fixed verb set, so
 * the error table can only grow by service, reason and known verb.
 */
#include "mgmt/SmtpServiceInRecord.h"

#include "libbase/StringTools.h"
#include "mgmt/MailTypeKey.h"
#include "mgmt/SmtpErrorKey.h"
#include "mgmt/Variables.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

namespace {

using namespace base::mailtypes;

// One classification to create up front; the pair becomes a base::MailType in the constructor.
struct InitialType {
    MajorType major;
    MinorType minor;
};

// The classifications whose rows exist before the first mail.
const InitialType INITIAL_MAIL_TYPES[] = {
    {MAJOR_CLEAN, MINOR_NORMAL},         {MAJOR_CLEAN, MINOR_EMPTY},
    {MAJOR_CLEAN, MINOR_ALMOST_EMPTY},   {MAJOR_CLEAN, MINOR_EMPTY_BODY},
    {MAJOR_CLEAN, MINOR_BOUNCE},         {MAJOR_SPAM, MINOR_NORMAL},
    {MAJOR_BULK, MINOR_NORMAL},          {MAJOR_BULK, MINOR_ADVERTISEMENT},
    {MAJOR_BULK, MINOR_PORNOGRAPHY},     {MAJOR_DANGEROUS, MINOR_VIRUS},
    {MAJOR_DANGEROUS, MINOR_ATTACHMENT}, {MAJOR_DANGEROUS, MINOR_CODE},
    {MAJOR_DANGEROUS, MINOR_IFRAME},     {MAJOR_DANGEROUS, MINOR_VIRUS_OUTBREAK},
};

// Matched after upper-casing the input, so these entries must stay upper case.
const char* const SMTP_VERBS[] = {"HELO", "EHLO", "MAIL", "RCPT",     "DATA",    "RSET",    "QUIT",
                                  "NOOP", "VRFY", "HELP", "AUTH", "STARTTLS", "XCLIENT", "XFORWARD"};

} // namespace

std::string smtpErrorText(const std::string& text)
{
    // Example: "rcpt" becomes "RCPT" and is returned; "rcpt to" matches no verb and yields the
    // empty string.
    const std::string verb = base::uppercase(text);
    for (const char* known : SMTP_VERBS)
        if (verb == known)
            return verb;
    return std::string();
}

SmtpServiceInRecord::SmtpServiceInRecord(tamrix::mgmt::Monitor& monitor,
                                         const net::SocketAddress& address)
    : SmtpServiceRecord(monitor, address, DIRECTION_IN)
{
    // Each mailType call creates the row if it is missing and drops its lock at once; rows left by
    // an earlier record of the same address are kept as they are.
    for (const InitialType& type : INITIAL_MAIL_TYPES)
        mailType(base::MailType(type.major, type.minor));
}

SmtpServiceInRecord::~SmtpServiceInRecord() = default;

base::SharedPtr<MailTypeInfo> SmtpServiceInRecord::mailType(const base::MailType& type) const
{
    // The key pairs this service's address with the type, so each service keeps its own rows.
    return entry(VAR_MAILTYPE_IN, MailTypeKey(address(), type));
}

base::SharedPtr<SmtpErrorInfo> SmtpServiceInRecord::error(SmtpErrorReason reason,
                                                          const std::string& text) const
{
    // Example: REASON_SYNTAX with text "helo" counts under (address, "HELO", REASON_SYNTAX); with
    // "hello" it counts under (address, "", REASON_SYNTAX).
    return entry(VAR_SMTP_ERROR_IN, SmtpErrorKey(address(), smtpErrorText(text), reason));
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
