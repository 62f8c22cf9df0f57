// The lookups that the policy stores share: store a value under each flag of
// a domain pattern, and walk a recipient's scopes (exact address, local
// part, its domain, its parent domains up to the root) until one of them
// holds a client network or a sender pattern that matches. Given the scopes
// and the question; produces a pointer to the first matching value, or null.
// A flag outside the two domain flags is the scope's assertion failure
// "invalid domain name pattern", raised when the loop reaches it. Only reads
// while looking up, so many threads may look up at once.
#pragma once

#include "libbase/BitFlags.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/EmailAddressScope.h"
#include "libnet/IpAddress.h"
#include "libnet/IpAddressScope.h"
#include "libnet/ScopeFlags.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

// Calls apply(value) with the value held for (domain, flag), created empty
// when missing, for each flag in ascending order.
template <class Scope, class Apply>
void forEachPattern(Scope& scope, const net::DomainName& domain, base::BitFlags<net::DomainScopeFlags> flags,
                    Apply apply)
{
    for (net::DomainScopeFlags flag : flags)
        apply(scope.get(domain, flag));
}

// The value of the longest network that holds the client, taken from the
// first recipient scope that has one; null when none has.
template <class T>
const T* matchClient(const net::EmailAddressScope<net::IpAddressScope<T>>& scopes,
                     const net::EmailAddress& recipient, const net::IpAddress& client)
{
    auto search = scopes.search(recipient, net::MATCH_ALL);
    const net::IpAddressScope<T>* networks = nullptr;
    while (search.next(networks)) {
        typename net::IpAddressScope<T>::Search lookup(*networks, client);
        const T* value = nullptr;
        if (lookup.next(value))
            return value;
    }
    return nullptr;
}

// The value of the sender's most specific pattern, taken from the first
// recipient scope in which the sender matches; null when none does.
template <class T>
const T* matchSender(const net::EmailAddressScope<net::EmailAddressScope<T>>& scopes,
                     const net::EmailAddress& recipient, const net::EmailAddress& sender)
{
    auto search = scopes.search(recipient, net::MATCH_ALL);
    const net::EmailAddressScope<T>* senders = nullptr;
    while (search.next(senders)) {
        auto lookup = senders->search(sender, net::MATCH_ALL);
        const T* value = nullptr;
        if (lookup.next(value))
            return value;
    }
    return nullptr;
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
