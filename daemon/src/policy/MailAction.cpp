/*
 * Orders and prints mail actions. Both work by switching on the held kind's tag and reading that
 * kind's fields through get, so each case must name the matching struct. The per-kind helpers here
 * set the field order and the log text, and the freezing-reason names come from a table indexed by
 * the reason's numeric value.
 */
#include "policy/MailAction.h"

#include "libdebug/Assert.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace policy {

namespace {

// Position n names freezing reason value n; there are eleven names, so values 0 to 10 print.
const char* const FREEZING_REASON_NAMES[] = {
    "UNKNOWN",   "SIM-COUNT",  "LINK-COUNT",      "STRUCTURE-COUNT", "SIM-BLOCK", "LINK-BLOCK",
    "STRUCTURE-BLOCK", "SENDER-MISMATCH", "IP-BLOCK", "INVALID-RCPT", "SPAMTRAP",
};

const int NUMBER_OF_FREEZING_REASONS =
    static_cast<int>(sizeof(FREEZING_REASON_NAMES) / sizeof(FREEZING_REASON_NAMES[0]));

// The host, and ": " and the port when one is given.
std::string serverText(const net::HostPort& server)
{
    // Port 0 means no port: host "mx" prints as "mx" with port 0 and as "mx: 25" with port 25.
    if (server.port() == 0)
        return server.host();
    return server.host() + ": " + std::to_string(server.port());
}

// Reason first by numeric value, then the detail text byte-wise, so with equal reasons the detail
// "a" orders before "b".
bool lessFreeze(const Freeze& a, const Freeze& b)
{
    const int32_t reasonA = static_cast<int32_t>(a.reason);
    const int32_t reasonB = static_cast<int32_t>(b.reason);
    if (reasonA != reasonB)
        return reasonA < reasonB;
    return a.detail < b.detail;
}

bool lessAddHeader(const AddHeader& a, const AddHeader& b)
{
    // Lexicographic on (name, value): the value only breaks ties between byte-equal names.
    if (a.name < b.name)
        return true;
    if (a.name == b.name)
        return a.value < b.value;
    return false;
}

// Major type first, then minor, both by numeric value.
bool lessMailType(const base::MailType& a, const base::MailType& b)
{
    const int32_t majorA = static_cast<int32_t>(a.major);
    const int32_t majorB = static_cast<int32_t>(b.major);
    if (majorA != majorB)
        return majorA < majorB;
    return static_cast<int32_t>(a.minor) < static_cast<int32_t>(b.minor);
}

} // namespace

namespace impl {

bool lessMailAction(const MailAction& a, const MailAction& b)
{
    const int tagA = a.type();
    const int tagB = b.type();
    // Different kinds order by tag alone, so any Deliver (0) precedes any Freeze (3) whatever its
    // fields.
    if (tagA != tagB)
        return tagA < tagB;
    switch (tagA) {
    case MAILACTION_DELIVER:
    case MAILACTION_DELETE:
    case MAILACTION_REJECT:
        // These kinds carry no fields, so two of them are equivalent and neither is less.
        return false;
    case MAILACTION_FREEZE:
        return lessFreeze(a.get<Freeze>(), b.get<Freeze>());
    case MAILACTION_SET_SERVER:
        return a.get<SetServer>().server < b.get<SetServer>().server;
    case MAILACTION_FORWARD:
        return a.get<Forward>().address < b.get<Forward>().address;
    case MAILACTION_COPY_TO:
        return a.get<CopyTo>().address < b.get<CopyTo>().address;
    case MAILACTION_ADD_HEADER:
        return lessAddHeader(a.get<AddHeader>(), b.get<AddHeader>());
    case MAILACTION_REMOVE_HEADER:
        return a.get<RemoveHeader>().name < b.get<RemoveHeader>().name;
    case MAILACTION_REWRITE_SUBJECT:
        return a.get<RewriteSubject>().subject < b.get<RewriteSubject>().subject;
    case MAILACTION_SUBSTITUTE_TYPE:
        return lessMailType(a.get<SubstituteType>().type, b.get<SubstituteType>().type);
    case MAILACTION_COPY_MAIL:
        return a.get<CopyMail>().server < b.get<CopyMail>().server;
    }
    // Reached only when the tag is outside 0 to 11, since every valid tag returns inside the
    // switch.
    TAMRIX_FAIL("invalid mailaction type");
}

std::string mailActionText(const MailAction& action)
{
    // Each case hands the held struct to its own overload below.
    switch (action.type()) {
    case MAILACTION_DELIVER:
        return toString(action.get<Deliver>());
    case MAILACTION_DELETE:
        return toString(action.get<Delete>());
    case MAILACTION_REJECT:
        return toString(action.get<Reject>());
    case MAILACTION_FREEZE:
        return toString(action.get<Freeze>());
    case MAILACTION_SET_SERVER:
        return toString(action.get<SetServer>());
    case MAILACTION_FORWARD:
        return toString(action.get<Forward>());
    case MAILACTION_COPY_TO:
        return toString(action.get<CopyTo>());
    case MAILACTION_ADD_HEADER:
        return toString(action.get<AddHeader>());
    case MAILACTION_REMOVE_HEADER:
        return toString(action.get<RemoveHeader>());
    case MAILACTION_REWRITE_SUBJECT:
        return toString(action.get<RewriteSubject>());
    case MAILACTION_SUBSTITUTE_TYPE:
        return toString(action.get<SubstituteType>());
    case MAILACTION_COPY_MAIL:
        return toString(action.get<CopyMail>());
    }
    TAMRIX_FAIL("invalid mailaction type");
}

} // namespace impl

void swap(MailAction& a, MailAction& b) noexcept
{
    a.swap(b);
}

std::string toString(sdkbase::types::FreezingReason reason)
{
    const int32_t value = static_cast<int32_t>(reason);
    // Values outside the table's 0 to 10 range fail instead of indexing past its end.
    if (value < 0 || value >= NUMBER_OF_FREEZING_REASONS)
        TAMRIX_FAIL("unknown freezing reason");
    return FREEZING_REASON_NAMES[value];
}

std::string toString(const Deliver&)
{
    return "DELIVER";
}

std::string toString(const Delete&)
{
    return "DELETE";
}

std::string toString(const Reject&)
{
    return "REJECT";
}

std::string toString(const Freeze& action)
{
    // Reason value 4 with detail "x" gives "FREEZE SIM-BLOCK [x]"; the brackets stay when the
    // detail is empty.
    return "FREEZE " + toString(action.reason) + " [" + action.detail + "]";
}

std::string toString(const SetServer& action)
{
    return "SET-SERVER " + serverText(action.server);
}

std::string toString(const Forward& action)
{
    return "FORWARD " + action.address.toString();
}

std::string toString(const CopyTo& action)
{
    return "COPY-TO " + action.address.toString();
}

std::string toString(const AddHeader& action)
{
    // Printed as one header line; neither part is quoted or escaped.
    return "ADD-HEADER " + action.name + ": " + action.value;
}

std::string toString(const RemoveHeader& action)
{
    return "REMOVE-HEADER " + action.name;
}

std::string toString(const RewriteSubject& action)
{
    return "REWRITE-SUBJECT " + action.subject;
}

std::string toString(const SubstituteType& action)
{
    return "SUBSTITUTE-TYPE " + action.type.toString(base::STYLE_LOWERCASE);
}

std::string toString(const CopyMail& action)
{
    // Shares the host-and-port text with SET-SERVER, so the two texts differ only in their leading
    // word.
    return "COPY-MAIL " + serverText(action.server);
}

} // namespace policy
} // namespace sorvane
} // namespace tamrix
