/*
 * Gives each request kind a less-than, used as the key order of the query cache. Each overload
 * compares only the fields it names, so two requests equal in those fields are one key and share a
 * cached answer. A field left out of its overload would let different questions share one answer.
 */
#include "velocitor/RequestOrder.h"

#include <tuple>

namespace tamrix {
namespace sorvane {
namespace velocitor {

// std::tuple compares with each field's operator< alone, first field first.
bool RequestOrder::operator()(const LocalDomainRequest& a, const LocalDomainRequest& b) const
{
    return a.domain < b.domain;
}

bool RequestOrder::operator()(const RecipientRequest& a, const RecipientRequest& b) const
{
    return a.recipient < b.recipient;
}

bool RequestOrder::operator()(const BlacklistRequest& a, const BlacklistRequest& b) const
{
    // The blacklist, BATV and TLS questions all key on client, then sender, then recipient.
    return std::tie(a.client, a.sender, a.recipient) < std::tie(b.client, b.sender, b.recipient);
}

bool RequestOrder::operator()(const BatvPolicyRequest& a, const BatvPolicyRequest& b) const
{
    return std::tie(a.client, a.sender, a.recipient) < std::tie(b.client, b.sender, b.recipient);
}

bool RequestOrder::operator()(const TlsPolicyRequest& a, const TlsPolicyRequest& b) const
{
    return std::tie(a.client, a.sender, a.recipient) < std::tie(b.client, b.sender, b.recipient);
}

bool RequestOrder::operator()(const CertificateRequest& a, const CertificateRequest& b) const
{
    return a.name < b.name;
}

bool RequestOrder::operator()(const FeatureRequest& a, const FeatureRequest& b) const
{
    return a.recipient < b.recipient;
}

bool RequestOrder::operator()(const MailActionRequest& a, const MailActionRequest& b) const
{
    // Every member of the mail-action question takes part, with the mail type compared by major
    // and then minor. For example, the same recipient asked before and after freezing gets two
    // entries.
    return std::tie(a.client, a.sender, a.recipient, a.mailType.major, a.mailType.minor, a.afterFreezing) <
           std::tie(b.client, b.sender, b.recipient, b.mailType.major, b.mailType.minor, b.afterFreezing);
}

bool RequestOrder::operator()(const IpBlockRequest& a, const IpBlockRequest& b) const
{
    return a.address < b.address;
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
