/*
 * Finds URLs in runs of sibling token nodes and rewrites each one into a single URL node over,
 * where present, SCHEME, USER, the host, PORT, PATH of SEGMENT nodes, QUERY of VARIABLE nodes and
 * FRAGMENT. Filter walks one run: it asks prefixedAt for a URL at the first prefix ahead, else
 * bareName, runs itself on the children of the nodes it passes, edits the match and goes on after
 * the new node. Edit works left to right, and each step answers the node where the next one
 * starts. Find answers the same matches through plainFinder, the combinator form.
 */
#include "libstructure/plain/Url.h"

#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/Domain.h"
#include "libstructure/plain/IpAddress.h"
#include "libstructure/plain/Leaves.h"
#include "libstructure/plain/Symbols.h"
#include "libstructure/plain/Walk.h"
#include "libstructure/tree/Anchor.h"
#include "libstructure/tree/Before.h"
#include "libstructure/tree/Choice.h"
#include "libstructure/tree/Compose.h"
#include "libstructure/tree/Concatenate.h"
#include "libstructure/tree/HasType.h"
#include "libstructure/tree/HasValueC.h"
#include "libstructure/tree/Insert.h"
#include "libstructure/tree/Lookback.h"
#include "libstructure/tree/Not.h"
#include "libstructure/tree/Plus.h"
#include "libstructure/tree/Push.h"
#include "libstructure/tree/Search.h"
#include "libstructure/tree/Sequence.h"
#include "libstructure/tree/Transform.h"

#include <cstring>

namespace tamrix {
namespace structure {
namespace plain {
namespace url {

const NodeType URL("URL_URL");
const NodeType SCHEME("URL_SCHEME");
const NodeType USER("URL_USER");
const NodeType PORT("URL_PORT");
const NodeType PATH("URL_PATH");
const NodeType SEGMENT("URL_SEGMENT");
const NodeType QUERY("URL_QUERY");
const NodeType VARIABLE("URL_VARIABLE");
const NodeType FRAGMENT("URL_FRAGMENT");

namespace {

using impl::forwardRange;
using impl::isCharNode;
using impl::isTypeNode;
using impl::WalkNode;

// In these helpers, line breaks and blanks are the only nodes that end a blank-free run.
bool isSpaceNode(const WalkNode* node)
{
    return isTypeNode(node, linebreak) || isTypeNode(node, blank);
}

// Compares the whole text byte for byte, so "WWW", "Com" or "wwwx" never match.
bool textIs(const WalkNode* node, const char* text)
{
    return std::strcmp(node->value.text().c_str(), text) == 0;
}

bool isTopLevelWord(const WalkNode* node)
{
    return textIs(node, "com") || textIs(node, "net") || textIs(node, "org");
}

// The node after the run of non-space nodes that starts at node.
WalkNode* afterNospace(WalkNode* node, WalkNode* stop)
{
    while (node != stop && !isSpaceNode(node))
        node = node->next;
    return node;
}

// Whether a prefix starts at node; if so, after is the node that follows it.
bool prefixAt(WalkNode* node, WalkNode* stop, WalkNode*& after)
{
    // n1 to n3 are the next three nodes inside the range, or null once it ends, so the tests below
    // never read past stop. Example: "http" ":" "/" "/" "a" sets after to "a", and "www" "." "a"
    // sets it to "a".
    WalkNode* const n1 = node->next != stop ? node->next : nullptr;
    WalkNode* const n2 = n1 && n1->next != stop ? n1->next : nullptr;
    WalkNode* const n3 = n2 && n2->next != stop ? n2->next : nullptr;
    if (isTypeNode(node, alpha) && n3 && isCharNode(n1, ':') && isCharNode(n2, '/') &&
        isCharNode(n3, '/')) {
        after = n3->next;
        return true;
    }
    // In the ternary, "www" asks for a "." next; any other text must be "mailto" followed by ":".
    if (n1 && (textIs(node, "www") ? isCharNode(n1, '.')
                                   : textIs(node, "mailto") && isCharNode(n1, ':'))) {
        after = n1->next;
        return true;
    }
    return false;
}

// The first node of a range where a prefix starts; stop when none does.
WalkNode* firstPrefix(WalkNode* node, WalkNode* stop)
{
    WalkNode* after = nullptr;
    while (node != stop && !prefixAt(node, stop, after))
        node = node->next;
    return node;
}

// Form one at its first prefix: the prefix and the non-space nodes right
// after it, at least one.
tree::Result prefixedAt(const tree::Range& rest, WalkNode* prefix)
{
    WalkNode* const stop = impl::stopOf(rest);
    WalkNode* after = nullptr;
    prefixAt(prefix, stop, after);
    // A prefix at the range's end or before a blank gives no URL here, and the prefix node stays
    // as it is.
    if (after == stop || isSpaceNode(after))
        return tree::Result();
    return forwardRange(tree::tree(rest), rest.parent(), prefix, afterNospace(after, stop));
}

// Form two in one reading of the range: a "com", "net" or "org" token after
// a "." and at least one more node of its blank-free run, whose run up to
// the token holds no "@"; the match is that run, the token and the
// non-space nodes after it.
tree::Result bareName(const tree::Range& rest)
{
    WalkNode* const start = rest.begin().node();
    WalkNode* const stop = impl::stopOf(rest);
    WalkNode* runStart = start;
    bool atInRun = false;
    for (WalkNode* node = start; node != stop; node = node->next) {
        if (isSpaceNode(node)) {
            runStart = node->next;
            atInRun = false;
            continue;
        }
        // node != start keeps node->prev inside the range, and node->prev != runStart asks for at
        // least one node before the ".".
        if (node != start && isTopLevelWord(node) && isCharNode(node->prev, '.') &&
            node->prev != runStart && !atInRun)
            return forwardRange(tree::tree(rest), rest.parent(), runStart,
                                afterNospace(node->next, stop));
        if (isCharNode(node, '@'))
            atInRun = true;
    }
    return tree::Result();
}

// The plain finder, written as the combinators read.
using tree::Before;
using tree::Choice;
using tree::Compose;
using tree::HasType;
using tree::HasValueC;
using tree::IsChar;
using tree::Lookback;
using tree::Not;
using tree::Plus;
using tree::Search;
using tree::Sequence;

typedef Sequence<Sequence<Sequence<HasType, IsChar>, IsChar>, IsChar> SchemePrefix;
typedef Sequence<HasValueC, IsChar> WordPrefix;
// PrefixedForm searches for the first prefix, then asks for one or more non-space nodes after it.
typedef Sequence<Search<Choice<Choice<SchemePrefix, WordPrefix>, WordPrefix>>,
                 Plus<find_impl::Nospace>>
    PrefixedForm;
// Lookback reads BackwardRun backwards from just before the top-level token: a "." and then one or
// more non-space nodes. Compose then runs Not<Search<at>> on that run and rejects it when it holds
// an "@"; bareName keeps the same rules in one pass.
typedef Compose<Sequence<IsChar, Plus<find_impl::Nospace>>, Not<Search<IsChar>>> BackwardRun;
typedef Search<Choice<Choice<HasValueC, HasValueC>, HasValueC>> TopLevelToken;
// After the token, the match takes the non-space nodes that follow, or none by way of Before.
typedef Sequence<Lookback<BackwardRun, TopLevelToken>, Choice<Plus<find_impl::Nospace>, Before>>
    BareForm;

// The prefixed form is tried first over the whole range, so a prefix anywhere ahead is answered
// before an earlier bare name; Filter keeps that order.
const Choice<PrefixedForm, BareForm> plainFinder(
    PrefixedForm(Search<Choice<Choice<SchemePrefix, WordPrefix>, WordPrefix>>(
                     {{SchemePrefix({{HasType(alpha), colon}, slash}, slash),
                       WordPrefix(HasValueC("www"), period)},
                      WordPrefix(HasValueC("mailto"), colon)}),
                 {}),
    BareForm(Lookback<BackwardRun, TopLevelToken>(
                 BackwardRun({period, {}}, Not<Search<IsChar>>(Search<IsChar>(at))),
                 TopLevelToken({{HasValueC("com"), HasValueC("net")}, HasValueC("org")})),
             {}));

// The scheme at the start of the match; answers the SCHEME node, or null
// (and no change) when there is none.
WalkNode* editScheme(tree::NodeTree& nodes, tree::Range::node_base_type* parent, WalkNode* first,
                     WalkNode* stop)
{
    if (first == stop)
        return nullptr;
    WalkNode* end = nullptr;
    int separators = 0;
    // A "mailto" token followed by ":" forms the scheme with one separator; the general form is
    // tried only otherwise.
    if (textIs(first, "mailto") && first->next != stop && isCharNode(first->next, ':')) {
        end = first->next;
        separators = 1;
    } else {
        WalkNode* node = first;
        while (node != stop && impl::isAlnumNode(node))
            node = node->next;
        if (node == first)
            return nullptr;
        // After the first alnum run, a "+", "." or "-" counts only when an alnum token follows it.
        // So "svn" "+" "ssh" is read whole, while a trailing "-" stops the scan and then fails the
        // ":" test.
        while (node != stop &&
               (isCharNode(node, '+') || isCharNode(node, '.') || isCharNode(node, '-')) &&
               node->next != stop && impl::isAlnumNode(node->next)) {
            node = node->next;
            while (node != stop && impl::isAlnumNode(node))
                node = node->next;
        }
        WalkNode* const n1 = node != stop ? node->next : nullptr;
        WalkNode* const n2 = n1 && n1 != stop ? n1->next : nullptr;
        // Nothing has been changed before this test, so a start with no scheme, such as "www" "."
        // "x" "." "com", is left as it was.
        if (node == stop || !isCharNode(node, ':') || !n1 || n1 == stop || !isCharNode(n1, '/') ||
            !n2 || n2 == stop || !isCharNode(n2, '/'))
            return nullptr;
        end = node;
        separators = 3;
    }
    // The separators are erased from end onwards: one ":" for mailto, ":" "/" "/" otherwise. This
    // leaves end at the first node after them.
    for (int i = 0; i < separators; ++i) {
        WalkNode* next = end->next;
        nodes.erase(tree::Range::iterator(parent, end));
        end = next;
    }
    // Concatenate joins the scheme tokens into one SCHEME node; "svn" "+" "ssh" gives the text
    // "svn+ssh".
    return tree::Concatenate(&SCHEME)(forwardRange(nodes, parent, first, end)).value().first();
}

// The host shape at the start of a range: an IPv4 or IPv6 address or a
// dotted name.
tree::Result hostShape(const tree::Range& range)
{
    // IPv4 is tried before IPv6, and both before the domain grammar; the first shape that matches
    // is answered.
    tree::Result shape = ip_address::matchIpv4(range);
    if (!shape.isSet())
        shape = ip_address::matchIpv6(range);
    if (!shape.isSet())
        shape = domain::match(range);
    return shape;
}

bool isPortAt(WalkNode* node, WalkNode* stop)
{
    // A digit run is one DIGIT token, so a port is exactly two nodes: ":" and that token.
    return node != stop && isCharNode(node, ':') && node->next != stop &&
           isTypeNode(node->next, digit);
}

// The path up to the first "?" or "#"; answers the node after the PATH
// node, or first when there is no path.
WalkNode* editPath(tree::NodeTree& nodes, tree::Range::node_base_type* parent, WalkNode* first,
                   WalkNode* stop)
{
    WalkNode* end = first;
    while (end != stop && !isCharNode(end, '?') && !isCharNode(end, '#'))
        end = end->next;
    // An empty path, where the authority is followed by "?", "#" or the end, adds no PATH node.
    if (end == first)
        return first;
    WalkNode* firstSegment = nullptr;
    WalkNode* segment = first;
    // Each "/" ends a segment and is erased. The nodes between two slashes are wrapped in one
    // SEGMENT, and an empty segment, as in "//" or a leading "/", makes none. Example: "/" "a" "/"
    // "b" "c" gives SEGMENT("a") SEGMENT("b" "c").
    for (WalkNode* node = first;;) {
        if (node == end || isCharNode(node, '/')) {
            if (segment != node) {
                WalkNode* made =
                    tree::Insert(Node(SEGMENT))(forwardRange(nodes, parent, segment, node))
                        .value()
                        .first();
                if (!firstSegment)
                    firstSegment = made;
            }
            if (node == end)
                break;
            // next is taken before the erase, because node is gone after it.
            WalkNode* next = node->next;
            nodes.erase(tree::Range::iterator(parent, node));
            node = segment = next;
            continue;
        }
        node = node->next;
    }
    // When no segment was made, this is the empty range at end.
    const tree::Range segments =
        forwardRange(nodes, parent, firstSegment ? firstSegment : end, end);
    // Transform enters the nodes it passes over, so it reaches the Atoms runs inside each SEGMENT
    // and applies Leaves to them.
    if (firstSegment)
        tree::Transform<tree::Search<tree::Plus<Atoms>>, impl::Leaves>()(segments);
    // Answers the node after PATH: the "?" or "#" that ended the path, or stop.
    return tree::Insert(Node(PATH))(segments).value().first()->next;
}

// The query from its "?" to the first "#"; answers the node after the
// QUERY node.
WalkNode* editQuery(tree::NodeTree& nodes, tree::Range::node_base_type* parent, WalkNode* mark,
                    WalkNode* stop)
{
    WalkNode* end = mark->next;
    while (end != stop && !isCharNode(end, '#'))
        end = end->next;
    // slot is taken before the "?" is erased. Each pass of the loop handles one "&"-separated
    // variable, starting from slot.
    WalkNode* slot = mark->next;
    nodes.erase(tree::Range::iterator(parent, mark));
    WalkNode* firstVariable = nullptr;
    for (;;) {
        WalkNode* nameEnd = slot;
        while (nameEnd != end && !isCharNode(nameEnd, '=') && !isCharNode(nameEnd, '&'))
            nameEnd = nameEnd->next;
        // The name, meaning the nodes up to "=" or "&", is joined into one VARIABLE node.
        WalkNode* const variable =
            tree::Concatenate(&VARIABLE)(forwardRange(nodes, parent, slot, nameEnd))
                .value()
                .first();
        const bool first = !firstVariable;
        WalkNode* slotEnd = nameEnd;
        // A value runs from after the "=", which is erased, up to the next "&" or end. Leaves is
        // applied to it, and when anything is left, Push moves it under the VARIABLE.
        if (nameEnd != end && isCharNode(nameEnd, '=')) {
            WalkNode* const value = nameEnd->next;
            nodes.erase(tree::Range::iterator(parent, nameEnd));
            slotEnd = value;
            while (slotEnd != end && !isCharNode(slotEnd, '&'))
                slotEnd = slotEnd->next;
            const tree::Range leaves =
                impl::Leaves()(forwardRange(nodes, parent, value, slotEnd)).value();
            // Push puts a copy of the VARIABLE node in place of the one made
            // above, as the last node before the slot's end.
            if (!leaves.empty())
                tree::Push()(forwardRange(nodes, parent, variable, slotEnd));
        }
        // The first VARIABLE is found from slotEnd and not from variable, because Push leaves a
        // copy in its place. A null slotEnd means the slot ran to the end of the children, so the
        // VARIABLE is then the last child.
        if (first)
            firstVariable = slotEnd ? slotEnd->prev : parent->lastChild;
        // A "&" ends the slot: it is erased and the next slot starts after it. Reaching end stops
        // the loop.
        if (slotEnd == end)
            break;
        slot = slotEnd->next;
        nodes.erase(tree::Range::iterator(parent, slotEnd));
    }
    // Example: "?" "a" "=" "1" "&" "b" gives QUERY over VARIABLE "a", which holds the leaves of
    // "1", and VARIABLE "b". The answer is the node after QUERY, the "#" or stop.
    return tree::Insert(Node(QUERY))(forwardRange(nodes, parent, firstVariable, end))
        .value()
        .first()
        ->next;
}

} // namespace

namespace find_impl {

tree::Result Nospace::operator()(const tree::Range& range) const
{
    // Only the first node is tested; an empty range answers no match.
    WalkNode* const node = range.first();
    return node && !isSpaceNode(node) ? tree::Result(range.single(node)) : tree::Result();
}

tree::Result Find::operator()(const tree::Range& range) const
{
    return plainFinder(range);
}

} // namespace find_impl

namespace match_impl {

tree::Result Authority::operator()(const tree::Range& range) const
{
    WalkNode* const first = range.begin().node();
    WalkNode* const stop = impl::stopOf(range);
    WalkNode* at = first;
    // The "@" is sought over the whole range given, not only up to the host.
    while (at != stop && !isCharNode(at, '@'))
        at = at->next;
    // With no "@", the host starts where the range does.
    WalkNode* const hostStart = at != stop ? at->next : first;
    const tree::Result host =
        hostShape(forwardRange(tree::tree(range), range.parent(), hostStart, stop));
    // With no host shape there is no authority, and nothing is answered.
    if (!host.isSet())
        return host;
    WalkNode* end = impl::stopOf(host.value());
    // A port adds two nodes. Example: if the host shape covers "h" "." "com", then "u" "@" "h" "."
    // "com" ":" "80" "/" "x" answers "u" through "80".
    if (isPortAt(end, stop))
        end = end->next->next;
    return forwardRange(tree::tree(range), range.parent(), first, end);
}

} // namespace match_impl

namespace edit_impl {

tree::Result Authority::operator()(const tree::Range& range) const
{
    // The match is done first, so nothing changes when there is no authority.
    const tree::Result matched = match_impl::Authority()(range);
    if (!matched.isSet())
        return matched;
    tree::NodeTree& nodes = tree::tree(range);
    tree::Range::node_base_type* parent = range.parent();
    WalkNode* const first = matched.value().begin().node();
    WalkNode* const stop = impl::stopOf(matched.value());
    WalkNode* at = first;
    // The "@" is sought again, now only within the match.
    while (at != stop && !isCharNode(at, '@'))
        at = at->next;
    WalkNode* firstNew = nullptr;
    WalkNode* hostStart = first;
    if (at != stop) {
        // The user nodes become leaves wrapped in one USER node, and the "@" is erased.
        const tree::Range leaves = impl::Leaves()(forwardRange(nodes, parent, first, at)).value();
        firstNew = tree::Insert(Node(USER))(leaves).value().first();
        hostStart = at->next;
        nodes.erase(tree::Range::iterator(parent, at));
    }
    const tree::Range hostRange = forwardRange(nodes, parent, hostStart, stop);
    // The host is matched again over the range as it stands after those edits.
    const tree::Result candidate = hostShape(hostRange);
    // The IPv4 and IPv6 edits are tried on that match in hostShape's order, and the domain edit is
    // applied to the host range when neither one applies.
    tree::Result host = ip_address::edit_impl::Ipv4()(candidate.value());
    if (!host.isSet())
        host = ip_address::edit_impl::Ipv6()(candidate.value());
    if (!host.isSet())
        host = domain::edit(hostRange);
    // last is the first node of the host's answer. firstNew is USER when there is one, and that
    // node otherwise.
    WalkNode* last = host.value().first();
    if (!firstNew)
        firstNew = last;
    WalkNode* const colon = last->next;
    // A port loses its ":", and its DIGIT token becomes one PORT node, which then ends the span.
    if (isPortAt(colon, stop)) {
        WalkNode* const digits = colon->next;
        nodes.erase(tree::Range::iterator(parent, colon));
        last = tree::Concatenate(&PORT)(forwardRange(nodes, parent, digits, digits->next))
                   .value()
                   .first();
    }
    // The span runs from USER, or the host, through the host or PORT.
    return forwardRange(nodes, parent, firstNew, last->next);
}

tree::Result Edit::operator()(const tree::Range& range) const
{
    // The anchor keeps the range's ends while the steps below replace nodes at its start, so
    // whole() later covers everything they made.
    const tree::impl::Anchor anchor(range);
    tree::NodeTree& nodes = tree::tree(range);
    tree::Range::node_base_type* parent = range.parent();
    WalkNode* const stop = impl::stopOf(range);
    WalkNode* node = range.begin().node();
    // Each step answers where the next one begins: after SCHEME, after the authority, then the
    // answers of editPath and editQuery.
    if (WalkNode* scheme = editScheme(nodes, parent, node, stop))
        node = scheme->next;
    // Without an authority, node is unchanged and the path starts there.
    const tree::Result authority = Authority()(forwardRange(nodes, parent, node, stop));
    if (authority.isSet())
        node = impl::stopOf(authority.value());
    node = editPath(nodes, parent, node, stop);
    if (node != stop && isCharNode(node, '?'))
        node = editQuery(nodes, parent, node, stop);
    // A fragment runs from after its "#", which is erased, to the end of the range, and becomes
    // leaves under one FRAGMENT node.
    if (node != stop && isCharNode(node, '#')) {
        WalkNode* const after = node->next;
        nodes.erase(tree::Range::iterator(parent, node));
        const tree::Range leaves = impl::Leaves()(forwardRange(nodes, parent, after, stop)).value();
        tree::Insert(Node(FRAGMENT))(leaves);
    }
    // The URL node wraps the whole range as it now stands, with the nodes made above as its
    // children.
    return tree::Insert(Node(URL))(anchor.whole());
}

} // namespace edit_impl

tree::Result Filter::operator()(const tree::Range& range) const
{
    // all keeps the whole range, so the answer covers the URL nodes made inside it.
    const tree::impl::Anchor all(range);
    tree::Range rest = range;
    // prefixKnown says whether prefix still holds the first prefix at or after the start of rest,
    // with null meaning none. The search for it is repeated only after the walk has passed it.
    bool prefixKnown = false;
    WalkNode* prefix = nullptr;
    for (;;) {
        WalkNode* const stop = impl::stopOf(rest);
        if (!prefixKnown) {
            prefix = firstPrefix(rest.begin().node(), stop);
            if (prefix == stop)
                prefix = nullptr;
            prefixKnown = true;
        }
        // When the known prefix gives no URL, the bare-name form is tried over the rest.
        tree::Result found = prefix ? prefixedAt(rest, prefix) : tree::Result();
        if (!found.isSet())
            found = bareName(rest);
        WalkNode* const gapEnd = found.isSet() ? found.value().begin().node() : stop;
        // The nodes before the match, or all of rest when there is none, belong to no URL. The
        // pass runs on each one's children, and passing the known prefix marks it to be sought
        // again.
        for (WalkNode* node = rest.begin().node(); node != gapEnd; node = node->next) {
            if (node == prefix)
                prefixKnown = false;
            (*this)(rest.single(node).down());
        }
        if (!found.isSet())
            return all.whole();
        // The prefix still stands first ahead only while the URLs edited
        // lie wholly before it.
        for (WalkNode* node = gapEnd; prefix && node != impl::stopOf(found.value());
             node = node->next)
            if (node == prefix)
                prefixKnown = false;
        // here keeps the end of rest across the edit. rest becomes what follows the new URL node,
        // so matched nodes are never read twice.
        const tree::impl::Anchor here(rest);
        rest = here.after(edit(found.value()).value());
    }
}

} // namespace url
} // namespace plain
} // namespace structure
} // namespace tamrix
