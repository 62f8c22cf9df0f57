/*
 * Recognises e-mail addresses among plain-text tokens and rebuilds each one as a small subtree.
 * Find scans a forward range for an "@" whose next token starts a domain part (a bracketed IPv4 or
 * IPv6 literal, else a dotted name), then walks back over local-part tokens, changing nothing.
 * Edit is given exactly the span Find answered. It puts the local tokens, after the leaf step,
 * under LOCALPART, erases the "@", hands the rest to the IP-address or domain editor and puts an
 * EMAIL node over both.
 */
#include "libstructure/plain/Email.h"

#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/Domain.h"
#include "libstructure/plain/IpAddress.h"
#include "libstructure/plain/Leaves.h"
#include "libstructure/plain/Walk.h"
#include "libstructure/tree/Insert.h"

#include <cstring>

namespace tamrix {
namespace structure {
namespace plain {
namespace email {

const NodeType EMAIL("EMAIL_EMAIL");
const NodeType LOCALPART("EMAIL_LOCALPART");

namespace {

using impl::isCharNode;
using impl::isTypeNode;
using impl::WalkNode;

// The punctuation a local part may hold.
const char LOCAL_PUNCTUATION[] = ".-=_'+/?*|#~%!$`&";

// True for ALPHA and DIGIT tokens and for a one-character token from LOCAL_PUNCTUATION. The NUL
// test is needed because strchr also finds the array's terminating NUL, so a token holding one NUL
// byte would otherwise count.
bool isLocalToken(const WalkNode* node)
{
    if (isTypeNode(node, alpha) || isTypeNode(node, digit))
        return true;
    const std::string& text = node->value.text();
    return text.size() == 1 && text[0] != '\0' && std::strchr(LOCAL_PUNCTUATION, text[0]);
}

// "[" at once followed by the shape M and "]"; end is the node after the
// "]".
template <class M>
bool bracketedShape(const M& shape, const tree::Range& range, WalkNode*& end)
{
    WalkNode* const first = range.first();
    if (!first || !isCharNode(first, '['))
        return false;
    tree::Range inside = range;
    inside.consume();
    // The shape may take only a prefix of what follows "[", so the "]" has to be the very node
    // where its match stops.
    const tree::Result address = shape(inside);
    if (!address.isSet())
        return false;
    WalkNode* const close = impl::stopOf(address.value());
    if (!close || close == impl::stopOf(range) || !isCharNode(close, ']'))
        return false;
    end = close->next;
    return true;
}

// Whether a domain part starts the range; end is the node after it.
bool domainPartAt(const tree::Range& range, WalkNode*& end)
{
    if (bracketedShape(ip_address::matchIpv4, range, end) ||
        bracketedShape(ip_address::matchIpv6, range, end))
        return true;
    const tree::Result name = domain::match(range);
    if (!name.isSet())
        return false;
    end = impl::stopOf(name.value());
    return true;
}

} // namespace

namespace find_impl {

tree::Result Find::operator()(const tree::Range& range) const
{
    WalkNode* const start = range.first();
    WalkNode* const stop = impl::stopOf(range);
    tree::NodeTree& nodes = tree::tree(range);
    tree::Range::node_base_type* parent = range.parent();
    WalkNode* node = start;
    while (node && node != stop) {
        // An "@" needs a next node inside the range to hold a domain part.
        if (!isCharNode(node, '@') || node->next == stop || !node->next) {
            node = node->next;
            continue;
        }
        WalkNode* domainEnd = nullptr;
        if (!domainPartAt(impl::forwardRange(nodes, parent, node->next, stop), domainEnd)) {
            node = node->next;
            continue;
        }
        WalkNode* local = node;
        while (local != start && isLocalToken(local->prev))
            local = local->prev;
        if (local != node)
            return impl::forwardRange(nodes, parent, local, domainEnd);
        // No local part: this "@" is passed over together with its domain part.
        node = domainEnd;
    }
    return tree::Result();
}

} // namespace find_impl

namespace edit_impl {

tree::Result Edit::operator()(const tree::Range& range) const
{
    tree::NodeTree& nodes = tree::tree(range);
    tree::Range::node_base_type* parent = range.parent();
    WalkNode* const stop = impl::stopOf(range);
    WalkNode* at = range.first();
    // There is no stop test here, because the range is one Find answered and so holds an "@". The
    // first one is the address's, since local tokens never include "@".
    while (!isCharNode(at, '@'))
        at = at->next;
    const tree::Range leaves =
        impl::Leaves()(impl::forwardRange(nodes, parent, range.first(), at)).value();
    WalkNode* const local = tree::Insert(Node(LOCALPART))(leaves).value().first();
    WalkNode* const domainStart = at->next;
    nodes.erase(tree::Range::iterator(parent, at));
    const tree::Range domainPart = impl::forwardRange(nodes, parent, domainStart, stop);
    // Bracketed answers no match, changing nothing, unless the domain part starts with "[".
    tree::Result domainNode = ip_address::edit_impl::Bracketed()(domainPart);
    if (!domainNode.isSet())
        domainNode = domain::edit(domainPart);
    return tree::Insert(Node(EMAIL))(
        impl::forwardRange(nodes, parent, local, domainNode.value().first()->next));
}

} // namespace edit_impl
} // namespace email
} // namespace plain
} // namespace structure
} // namespace tamrix
