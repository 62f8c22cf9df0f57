/*
 * Matches and rebuilds IPv4 and IPv6 addresses token by token. The match_impl classes only measure
 * a prefix of the range and change nothing. Each edit_impl class re-runs its matcher, then retypes
 * or erases the matched tokens in place and puts one V4 or V6 node over the GROUP nodes that are
 * left. Edit tries IPv4 before IPv6, and Bracketed strips a domain literal's brackets before
 * calling Edit.
 */
#include "libstructure/plain/IpAddress.h"

#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/Walk.h"
#include "libstructure/tree/Concatenate.h"
#include "libstructure/tree/Insert.h"

namespace tamrix {
namespace structure {
namespace plain {
namespace ip_address {

const NodeType V4("IP_V4");
const NodeType V6("IP_V6");
const NodeType GROUP("IP_GROUP");

namespace {

using impl::isCharNode;
using impl::isTypeNode;
using impl::WalkNode;

bool isIpv6Token(const WalkNode* node)
{
    return impl::isAlnumNode(node) || isCharNode(node, ':');
}

} // namespace

tree::Result Alnum::operator()(const tree::Range& range) const
{
    WalkNode* const stop = impl::stopOf(range);
    WalkNode* const first = range.first();
    if (!first || !impl::isAlnumNode(first))
        return tree::Result();
    WalkNode* node = first;
    while (node != stop && impl::isAlnumNode(node))
        node = node->next;
    return impl::forwardRange(tree::tree(range), range.parent(), first, node);
}

namespace match_impl {

tree::Result Ipv4::operator()(const tree::Range& range) const
{
    WalkNode* const stop = impl::stopOf(range);
    WalkNode* node = range.first();
    WalkNode* const first = node;
    // Indices 0, 2, 4 and 6 must be DIGIT and 1, 3 and 5 "."; after the loop, node is the token
    // after the seventh. Nothing beyond it is tested, so "1.2.3.4.5" matches its first seven
    // tokens.
    for (int index = 0; index < 7; ++index, node = node->next) {
        if (!node || node == stop)
            return tree::Result();
        if (index % 2 == 0 ? !isTypeNode(node, digit) : !isCharNode(node, '.'))
            return tree::Result();
    }
    return impl::forwardRange(tree::tree(range), range.parent(), first, node);
}

tree::Result Ipv6::operator()(const tree::Range& range) const
{
    WalkNode* const stop = impl::stopOf(range);
    WalkNode* const first = range.first();
    WalkNode* node = first;
    int colons = 0;
    while (node && node != stop && isIpv6Token(node)) {
        if (isCharNode(node, ':'))
            ++colons;
        node = node->next;
    }
    // Colons are counted over the whole run: "a:b" has one and fails, while "::1" has two and
    // matches.
    if (node == first || colons < 2)
        return tree::Result();
    return impl::forwardRange(tree::tree(range), range.parent(), first, node);
}

} // namespace match_impl

namespace edit_impl {

tree::Result Ipv4::operator()(const tree::Range& range) const
{
    const tree::Result matched = matchIpv4(range);
    if (!matched.isSet())
        return matched;
    tree::NodeTree& nodes = tree::tree(range);
    tree::Range::node_base_type* parent = range.parent();
    WalkNode* const stop = impl::stopOf(matched.value());
    WalkNode* const first = matched.value().first();
    // Each DIGIT is retyped to GROUP in its own node, so first stays valid. Each "." is erased,
    // with next read before the erase.
    for (WalkNode* node = first; node != stop;) {
        WalkNode* next = node->next;
        if (isTypeNode(node, digit))
            node->value = Node(GROUP, node->value.text());
        else
            nodes.erase(tree::Range::iterator(parent, node));
        node = next;
    }
    return tree::Insert(Node(V4))(impl::forwardRange(nodes, parent, first, stop));
}

tree::Result Ipv6::operator()(const tree::Range& range) const
{
    const tree::Result matched = matchIpv6(range);
    if (!matched.isSet())
        return matched;
    tree::NodeTree& nodes = tree::tree(range);
    tree::Range::node_base_type* parent = range.parent();
    WalkNode* const stop = impl::stopOf(matched.value());
    WalkNode* firstGroup = nullptr;
    WalkNode* node = matched.value().first();
    // Left to right: a run of letters and digits is concatenated into one GROUP, a ":" followed by
    // ":" becomes one empty GROUP, and any other ":" is erased. "::1" gives an empty GROUP and
    // GROUP "1"; ":::" pairs its first two colons and drops the third.
    while (node != stop) {
        WalkNode* group = nullptr;
        if (impl::isAlnumNode(node)) {
            WalkNode* end = node;
            while (end != stop && impl::isAlnumNode(end))
                end = end->next;
            group = tree::Concatenate(&GROUP)(impl::forwardRange(nodes, parent, node, end))
                        .value()
                        .first();
            node = end;
        } else if (node->next != stop && isCharNode(node->next, ':')) {
            WalkNode* after = node->next->next;
            // after is read before the erases; the empty GROUP goes in before it, where the colons
            // stood.
            nodes.erase(tree::Range::iterator(parent, node->next));
            nodes.erase(tree::Range::iterator(parent, node));
            group = nodes.insert(tree::Range::iterator(parent, after), Node(GROUP)).node();
            node = after;
        } else {
            WalkNode* after = node->next;
            nodes.erase(tree::Range::iterator(parent, node));
            node = after;
        }
        if (group && !firstGroup)
            firstGroup = group;
    }
    // The V6 starts at firstGroup because the first matched node may have been erased.
    return tree::Insert(Node(V6))(
        impl::forwardRange(nodes, parent, firstGroup ? firstGroup : stop, stop));
}

tree::Result Edit::operator()(const tree::Range& range) const
{
    // Ipv4 changes nothing when it fails, so Ipv6 sees the range as given.
    const tree::Result v4 = Ipv4()(range);
    return v4.isSet() ? v4 : Ipv6()(range);
}

tree::Result Bracketed::operator()(const tree::Range& range) const
{
    WalkNode* const first = range.first();
    if (!first || !isCharNode(first, '['))
        return tree::Result();
    tree::NodeTree& nodes = tree::tree(range);
    tree::Range::node_base_type* parent = range.parent();
    WalkNode* const stop = impl::stopOf(range);
    WalkNode* const rest = first->next;
    nodes.erase(tree::Range::iterator(parent, first));
    // The final "]" is the range's last node, or the parent's last child when the range runs to
    // the end of its parent. It is erased only when something follows "["; when it was that one
    // node, the remainder is empty.
    WalkNode* const last = stop ? stop->prev : parent->lastChild;
    WalkNode* begin = rest;
    if (rest != stop && last && isCharNode(last, ']')) {
        if (begin == last)
            begin = stop;
        nodes.erase(tree::Range::iterator(parent, last));
    }
    // Whatever Edit answers is passed on; the erased brackets are not put back.
    return Edit()(impl::forwardRange(nodes, parent, begin, stop));
}

} // namespace edit_impl
} // namespace ip_address
} // namespace plain
} // namespace structure
} // namespace tamrix
