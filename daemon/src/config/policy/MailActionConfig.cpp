/*
 * Holds the mail-action rules in four scopes keyed by recipient and answers lookups from them
 * without changing them. The short add overloads fill in ANY_DOMAIN and MATCH_BOTH and hand on to
 * the overload that takes every argument, which stores the action under each flagged recipient
 * pattern through forEachPattern. Overloads given one recipient address write into its exact entry
 * instead. getMailActions tries client, sender and mail-type rules in turn and keeps the first
 * non-empty list; getMailActionsAfterFreezing reworks that list with the reject alternatives.
 */
#include "config/policy/MailActionConfig.h"

#include "config/policy/ScopeLookup.h"
#include "policy/HasMailActionType.h"

#include <algorithm>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

using sorvane::policy::HasMailActionType;
using sorvane::policy::MAILACTION_REJECT;

// The ANY_DOMAIN recipient pattern with both flags is what lets a rule given without a recipient
// reach every recipient.
void MailActionConfig::addClient(const Action& action, const net::Netmask& client)
{
    addClient(action, client, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void MailActionConfig::addClient(const Action& action, const net::Netmask& client,
                                 const net::DomainName& recipientDomain)
{
    addClient(action, client, recipientDomain, net::MATCH_BOTH);
}

void MailActionConfig::addClient(const Action& action, const net::Netmask& client,
                                 const net::DomainName& recipientDomain, DomainFlags flags)
{
    // forEachPattern creates the network map for each flagged recipient pattern when it is
    // missing, and push_back appends to the netmask's list, so the same rule added twice is held,
    // and later returned, twice.
    forEachPattern(m_clients, recipientDomain, flags, [&](net::IpAddressScope<Actions>& networks) {
        networks.get(client).push_back(action);
    });
}

void MailActionConfig::addClient(const Action& action, const net::Netmask& client,
                                 const net::EmailAddress& recipient)
{
    // A single recipient address goes to its exact entry, with no domain flags involved.
    m_clients.get(recipient).get(client).push_back(action);
}

void MailActionConfig::addMailfrom(const Action& action, const net::EmailAddress& sender)
{
    addMailfrom(action, sender, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void MailActionConfig::addMailfrom(const Action& action, const net::EmailAddress& sender,
                                   const net::DomainName& recipientDomain)
{
    addMailfrom(action, sender, recipientDomain, net::MATCH_BOTH);
}

void MailActionConfig::addMailfrom(const Action& action, const net::EmailAddress& sender,
                                   const net::DomainName& recipientDomain, DomainFlags flags)
{
    forEachPattern(m_senders, recipientDomain, flags, [&](net::EmailAddressScope<Actions>& senders) {
        senders.get(sender).push_back(action);
    });
}

void MailActionConfig::addMailfrom(const Action& action, const net::EmailAddress& sender,
                                   const net::EmailAddress& recipient)
{
    m_senders.get(recipient).get(sender).push_back(action);
}

void MailActionConfig::addMailfrom(const Action& action, const net::DomainName& senderDomain)
{
    addMailfrom(action, senderDomain, net::MATCH_BOTH, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void MailActionConfig::addMailfrom(const Action& action, const net::DomainName& senderDomain,
                                   DomainFlags senderFlags)
{
    addMailfrom(action, senderDomain, senderFlags, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void MailActionConfig::addMailfrom(const Action& action, const net::DomainName& senderDomain,
                                   const net::DomainName& recipientDomain)
{
    addMailfrom(action, senderDomain, net::MATCH_BOTH, recipientDomain, net::MATCH_BOTH);
}

void MailActionConfig::addMailfrom(const Action& action, const net::DomainName& senderDomain,
                                   DomainFlags senderFlags, const net::DomainName& recipientDomain)
{
    addMailfrom(action, senderDomain, senderFlags, recipientDomain, net::MATCH_BOTH);
}

void MailActionConfig::addMailfrom(const Action& action, const net::DomainName& senderDomain,
                                   const net::DomainName& recipientDomain, DomainFlags recipientFlags)
{
    addMailfrom(action, senderDomain, net::MATCH_BOTH, recipientDomain, recipientFlags);
}

void MailActionConfig::addMailfrom(const Action& action, const net::DomainName& senderDomain,
                                   DomainFlags senderFlags, const net::DomainName& recipientDomain,
                                   DomainFlags recipientFlags)
{
    // The outer loop picks each recipient pattern and the inner one each sender pattern within it,
    // so with MATCH_BOTH on both sides the action is appended to two times two, that is four,
    // lists.
    forEachPattern(m_senders, recipientDomain, recipientFlags, [&](net::EmailAddressScope<Actions>& senders) {
        forEachPattern(senders, senderDomain, senderFlags, [&](Actions& actions) { actions.push_back(action); });
    });
}

void MailActionConfig::addMailfrom(const Action& action, const net::DomainName& senderDomain,
                                   DomainFlags senderFlags, const net::EmailAddress& recipient)
{
    forEachPattern(m_senders.get(recipient), senderDomain, senderFlags,
                   [&](Actions& actions) { actions.push_back(action); });
}

void MailActionConfig::addMailtype(const Action& action, const base::MailType& type)
{
    addMailtype(action, type, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void MailActionConfig::addMailtype(const Action& action, const base::MailType& type,
                                   const net::DomainName& recipientDomain)
{
    addMailtype(action, type, recipientDomain, net::MATCH_BOTH);
}

void MailActionConfig::addMailtype(const Action& action, const base::MailType& type,
                                   const net::DomainName& recipientDomain, DomainFlags flags)
{
    // std::map::operator[] creates an empty list for a new type. matchMailtype falls back to the
    // type's major with MINOR_NORMAL, so an entry of that form catches the other minors of its
    // major unless their exact type is stored in the same scope.
    forEachPattern(m_mailTypes, recipientDomain, flags, [&](TypeMap& types) { types[type].push_back(action); });
}

void MailActionConfig::addMailtype(const Action& action, const base::MailType& type,
                                   const net::EmailAddress& recipient)
{
    m_mailTypes.get(recipient)[type].push_back(action);
}

void MailActionConfig::addRejectAlternative(const Action& action)
{
    addRejectAlternative(action, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void MailActionConfig::addRejectAlternative(const Action& action, const net::DomainName& recipientDomain)
{
    addRejectAlternative(action, recipientDomain, net::MATCH_BOTH);
}

void MailActionConfig::addRejectAlternative(const Action& action, const net::DomainName& recipientDomain,
                                            DomainFlags flags)
{
    // Alternatives pile up in the order they are added, and the whole list later takes the
    // Reject's place.
    forEachPattern(m_rejectAlternatives, recipientDomain, flags,
                   [&](Actions& actions) { actions.push_back(action); });
}

void MailActionConfig::addRejectAlternative(const Action& action, const net::EmailAddress& recipient)
{
    m_rejectAlternatives.get(recipient).push_back(action);
}

MailActionConfig::Actions MailActionConfig::getMailActions(const net::IpAddress& client,
                                                           const net::EmailAddress& sender,
                                                           const net::EmailAddress& recipient,
                                                           const base::MailType& type) const
{
    Actions actions;
    // A client equal to IpAddress::ANY skips the client rules. A found client list ends the
    // search, so sender and mail-type rules are never consulted for that mail.
    if (!(client == net::IpAddress::ANY)) {
        actions = matchClient(client, recipient);
        if (!actions.empty())
            return actions;
    }
    // An empty sender skips the sender rules; actions is then still empty, so the mail-type rules
    // decide.
    if (!sender.empty())
        actions = matchMailfrom(sender, recipient);
    // Example: the client matches nothing and the sender matches a rule, so that rule's list is
    // returned and the mail type is never looked at.
    if (actions.empty())
        actions = matchMailtype(type, recipient);
    return actions;
}

MailActionConfig::Actions MailActionConfig::getMailActionsAfterFreezing(const net::IpAddress& client,
                                                                        const net::EmailAddress& sender,
                                                                        const net::EmailAddress& recipient,
                                                                        const base::MailType& type) const
{
    Actions actions = getMailActions(client, sender, recipient, type);
    // Only the first action of type Reject is looked for; any later Reject in the list stays where
    // it is.
    const auto reject = std::find_if(actions.begin(), actions.end(), HasMailActionType(MAILACTION_REJECT));
    if (reject == actions.end())
        return actions;
    const Actions alternatives = matchAlternatives(recipient);
    if (alternatives.empty())
        return actions;
    // erase returns the position after the removed Reject, and inserting there puts the
    // alternatives exactly in its place: [A, Reject, B] with alternatives [X, Y] becomes [A, X, Y,
    // B].
    const auto position = actions.erase(reject);
    actions.insert(position, alternatives.begin(), alternatives.end());
    return actions;
}

MailActionConfig::Actions MailActionConfig::matchClient(const net::IpAddress& client,
                                                        const net::EmailAddress& recipient) const
{
    // The policy:: prefix is needed because the member named matchClient would otherwise hide the
    // free template. A null pointer means no rule and becomes an empty list; a hit is copied out.
    const Actions* actions = policy::matchClient(m_clients, recipient, client);
    return actions ? *actions : Actions();
}

MailActionConfig::Actions MailActionConfig::matchMailfrom(const net::EmailAddress& sender,
                                                          const net::EmailAddress& recipient) const
{
    const Actions* actions = policy::matchSender(m_senders, recipient, sender);
    return actions ? *actions : Actions();
}

MailActionConfig::Actions MailActionConfig::matchMailtype(const base::MailType& type,
                                                          const net::EmailAddress& recipient) const
{
    const base::MailType majorOnly(type.major, base::mailtypes::MINOR_NORMAL);
    auto search = m_mailTypes.search(recipient, net::MATCH_ALL);
    const TypeMap* types = nullptr;
    // Each recipient scope is tried for the exact type and then the major-only key before the walk
    // moves on. So a recipient's own major-only rule beats an exact-type rule stored for every
    // recipient.
    while (search.next(types)) {
        auto hit = types->find(type);
        if (hit == types->end())
            hit = types->find(majorOnly);
        if (hit != types->end())
            return hit->second;
    }
    return Actions();
}

MailActionConfig::Actions MailActionConfig::matchAlternatives(const net::EmailAddress& recipient) const
{
    // The Maybe is unset when no recipient scope holds alternatives; that gives an empty list,
    // which leaves the Reject in place.
    const base::Maybe<Actions> alternatives = m_rejectAlternatives.match(recipient, net::MATCH_ALL);
    return alternatives.isSet() ? alternatives.value() : Actions();
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
