// Mail actions: one thing to be done with a mail for one recipient (deliver,
// delete, refuse, freeze, route through another server, forward or copy it,
// change its header or subject, handle it as another mail type). Given the
// fields of one of the twelve kinds; produces a MailAction that owns a deep
// copy of it, a strict weak order over actions (by kind, then by the kind's
// fields) and one-line log texts. A union without a value, another kind than
// the one asked for, a kind number outside 0 to 11 and a freezing reason
// outside its enumeration are programming errors (assertion failures).
#pragma once

#include "libbase/MailType.h"
#include "libbase/TaggedUnion.h"
#include "libnet/EmailAddress.h"
#include "libnet/HostPort.h"
#include "libsdkbase/Types.h"

#include <string>
#include <type_traits>

namespace tamrix {
namespace sorvane {
namespace policy {

struct Deliver {};

struct Delete {};

struct Reject {};

struct Freeze {
    Freeze(sdkbase::types::FreezingReason reason, const std::string& detail)
        : reason(reason), detail(detail)
    {
    }

    sdkbase::types::FreezingReason reason;
    std::string detail;
};

struct SetServer {
    explicit SetServer(const net::HostPort& server) : server(server) {}

    net::HostPort server;
};

struct Forward {
    explicit Forward(const net::EmailAddress& address) : address(address) {}

    net::EmailAddress address;
};

struct CopyTo {
    explicit CopyTo(const net::EmailAddress& address) : address(address) {}

    net::EmailAddress address;
};

struct AddHeader {
    AddHeader(const std::string& name, const std::string& value) : name(name), value(value) {}

    std::string name;
    // Stored as configured; placeholders are expanded by the user.
    std::string value;
};

struct RemoveHeader {
    explicit RemoveHeader(const std::string& name) : name(name) {}

    std::string name;
};

struct RewriteSubject {
    explicit RewriteSubject(const std::string& subject) : subject(subject) {}

    std::string subject;
};

struct SubstituteType {
    explicit SubstituteType(const base::MailType& type) : type(type) {}

    base::MailType type;
};

struct CopyMail {
    explicit CopyMail(const net::HostPort& server) : server(server) {}

    net::HostPort server;
};

// The kinds' tag numbers; the tag decides the order between kinds.
enum MailActionTag {
    MAILACTION_DELIVER = 0,
    MAILACTION_DELETE = 1,
    MAILACTION_REJECT = 2,
    MAILACTION_FREEZE = 3,
    MAILACTION_SET_SERVER = 4,
    MAILACTION_FORWARD = 5,
    MAILACTION_COPY_TO = 6,
    MAILACTION_ADD_HEADER = 7,
    MAILACTION_REMOVE_HEADER = 8,
    MAILACTION_REWRITE_SUBJECT = 9,
    MAILACTION_SUBSTITUTE_TYPE = 10,
    MAILACTION_COPY_MAIL = 11,
};

struct MailActionUnionTraits
    : base::TaggedUnionTraits<base::TaggedAlternative<Deliver, MAILACTION_DELIVER>,
                              base::TaggedAlternative<Delete, MAILACTION_DELETE>,
                              base::TaggedAlternative<Reject, MAILACTION_REJECT>,
                              base::TaggedAlternative<Freeze, MAILACTION_FREEZE>,
                              base::TaggedAlternative<SetServer, MAILACTION_SET_SERVER>,
                              base::TaggedAlternative<Forward, MAILACTION_FORWARD>,
                              base::TaggedAlternative<CopyTo, MAILACTION_COPY_TO>,
                              base::TaggedAlternative<AddHeader, MAILACTION_ADD_HEADER>,
                              base::TaggedAlternative<RemoveHeader, MAILACTION_REMOVE_HEADER>,
                              base::TaggedAlternative<RewriteSubject, MAILACTION_REWRITE_SUBJECT>,
                              base::TaggedAlternative<SubstituteType, MAILACTION_SUBSTITUTE_TYPE>,
                              base::TaggedAlternative<CopyMail, MAILACTION_COPY_MAIL>> {};

using MailAction = base::TaggedUnion<MailActionUnionTraits>;

namespace impl {
bool lessMailAction(const MailAction& a, const MailAction& b);
std::string mailActionText(const MailAction& action);
} // namespace impl

// By tag, then by the kind's fields: freezing reason and detail; server
// (host, then port); address (local part, then domain, case-sensitive);
// header name, then value only for byte-equal names; subject; mail type
// (major, then minor). Deliver, Delete and Reject are equal within their kind.
// A template deduced for MailAction alone: the union converts from each kind,
// so a plain function would be tried (and fail to compile) for every pair of
// values compared in reach of this namespace.
template <class T, std::enable_if_t<std::is_same<T, MailAction>::value, int> = 0>
bool operator<(const T& a, const T& b)
{
    return impl::lessMailAction(a, b);
}

// Exchanges the held values without copying them.
void swap(MailAction& a, MailAction& b) noexcept;

std::string toString(const Deliver& action);
std::string toString(const Delete& action);
std::string toString(const Reject& action);
std::string toString(const Freeze& action);
std::string toString(const SetServer& action);
std::string toString(const Forward& action);
std::string toString(const CopyTo& action);
std::string toString(const AddHeader& action);
std::string toString(const RemoveHeader& action);
std::string toString(const RewriteSubject& action);
std::string toString(const SubstituteType& action);
std::string toString(const CopyMail& action);
// The text of the held kind: "REJECT", "FREEZE UNKNOWN []",
// "SET-SERVER Quarantine", "COPY-MAIL relay.example: 2525",
// "ADD-HEADER X-Name: value", "SUBSTITUTE-TYPE clean.empty", ... Deduced for
// MailAction alone, as operator< is.
template <class T, std::enable_if_t<std::is_same<T, MailAction>::value, int> = 0>
std::string toString(const T& action)
{
    return impl::mailActionText(action);
}

// The freezing reason's word: "UNKNOWN", "SIM-COUNT", ... "SPAMTRAP".
std::string toString(sdkbase::types::FreezingReason reason);

} // namespace policy
} // namespace sorvane
} // namespace tamrix
