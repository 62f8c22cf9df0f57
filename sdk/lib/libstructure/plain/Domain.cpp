/*
 * Recognises dotted host names among plain-text tokens and rebuilds them as DOMAIN subtrees.
 * DottedName only measures a run of name tokens joined by single periods. Edit calls the match,
 * then domainNodes walks that run label by label: it puts each label's tokens under a LABEL node,
 * erases the periods, and makes the last piece a TOPLEVEL, a LOCAL or a final LABEL. A DOMAIN node
 * is then inserted over everything from the first node made to the last. All edits go through the
 * WalkNode links in place, and only nodes before the stop node are erased.
 */
#include "libstructure/plain/Domain.h"

#include "libbase/StringTools.h"
#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/Leaves.h"
#include "libstructure/plain/Walk.h"
#include "libstructure/tree/Insert.h"

namespace tamrix {
namespace structure {
namespace plain {
namespace domain {

const NodeType DOMAIN("DOMAIN_DOMAIN");
const NodeType LABEL("DOMAIN_LABEL");
const NodeType TOPLEVEL("DOMAIN_TOPLEVEL");
const NodeType LOCAL("DOMAIN_LOCAL");

namespace top_level_domain {

// Names are stored in upper case and looked up with base::uppercase, so the case used in the mail
// does not matter.
const std::set<std::string> domains = {
    "AC", "AD", "AE", "AERO", "AF", "AG", "AI", "AL", "AM", "AN", "AO", "AQ", "AR", "ARPA", "AS",
    "ASIA", "AT", "AU", "AW", "AX", "AZ", "BA", "BB", "BD", "BE", "BF", "BG", "BH", "BI", "BIZ",
    "BJ", "BM", "BN", "BO", "BR", "BS", "BT", "BV", "BW", "BY", "BZ", "CA", "CAT", "CC", "CD",
    "CF", "CG", "CH", "CI", "CK", "CL", "CM", "CN", "CO", "COM", "COOP", "CR", "CU", "CV", "CW",
    "CX", "CY", "CZ", "DE", "DJ", "DK", "DM", "DO", "DZ", "EC", "EDU", "EE", "EG", "ER", "ES",
    "ET", "EU", "FI", "FJ", "FK", "FM", "FO", "FR", "GA", "GB", "GD", "GE", "GF", "GG", "GH",
    "GI", "GL", "GM", "GN", "GOV", "GP", "GQ", "GR", "GS", "GT", "GU", "GW", "GY", "HK", "HM",
    "HN", "HR", "HT", "HU", "ID", "IE", "IL", "IM", "IN", "INFO", "INT", "IO", "IQ", "IR", "IS",
    "IT", "JE", "JM", "JO", "JOBS", "JP", "KE", "KG", "KH", "KI", "KM", "KN", "KP", "KR", "KW",
    "KY", "KZ", "LA", "LB", "LC", "LI", "LK", "LR", "LS", "LT", "LU", "LV", "LY", "MA", "MC",
    "MD", "ME", "MG", "MH", "MIL", "MK", "ML", "MM", "MN", "MO", "MOBI", "MP", "MQ", "MR", "MS",
    "MT", "MU", "MUSEUM", "MV", "MW", "MX", "MY", "MZ", "NA", "NAME", "NC", "NE", "NET", "NF",
    "NG", "NI", "NL", "NO", "NP", "NR", "NU", "NZ", "OM", "ORG", "PA", "PE", "PF", "PG", "PH",
    "PK", "PL", "PM", "PN", "PR", "PRO", "PS", "PT", "PW", "PY", "QA", "RE", "RO", "RS", "RU",
    "RW", "SA", "SB", "SC", "SD", "SE", "SG", "SH", "SI", "SJ", "SK", "SL", "SM", "SN", "SO",
    "SR", "ST", "SU", "SV", "SX", "SY", "SZ", "TC", "TD", "TEL", "TF", "TG", "TH", "TJ", "TK",
    "TL", "TM", "TN", "TO", "TP", "TR", "TRAVEL", "TT", "TV", "TW", "TZ", "UA", "UG", "UK", "US",
    "UY", "UZ", "VA", "VC", "VE", "VG", "VI", "VN", "VU", "WF", "WS", "XN--0ZWM56D",
    "XN--11B5BS3A9AJ6G", "XN--3E0B707E", "XN--45BRJ9C", "XN--80AKHBYKNJ4F", "XN--90A3AC",
    "XN--9T4B11YI5A", "XN--CLCHC0EA0B2G2A9GCD", "XN--DEBA0AD", "XN--FIQS8S", "XN--FIQZ9S",
    "XN--FPCRJ9C3D", "XN--FZC2C9E2C", "XN--G6W251D", "XN--GECRJ9C", "XN--H2BRJ9C",
    "XN--HGBK6AJ7F53BBA", "XN--HLCJ6AYA9ESC7A", "XN--J6W193G", "XN--JXALPDLP", "XN--KGBECHTV",
    "XN--KPRW13D", "XN--KPRY57D", "XN--LGBBAT1AD8J", "XN--MGBAAM7A8H", "XN--MGBAYH7GPA",
    "XN--MGBBH1A71E", "XN--MGBC0A9AZCG", "XN--MGBERP4A5D4AR", "XN--O3CW4H", "XN--OGBPF8FL",
    "XN--P1AI", "XN--PGBS0DH", "XN--S9BRJ9C", "XN--WGBH1C", "XN--WGBL6A", "XN--XKC2AL3HYE2A",
    "XN--XKC2DL3A5EE0H", "XN--YFRO4I67O", "XN--YGBI2AMMX", "XN--ZCKZAH", "XXX", "YE", "YT", "ZA",
    "ZM", "ZW"
};

} // namespace top_level_domain

namespace {

using impl::isCharNode;
using impl::isTypeNode;
using impl::WalkNode;

bool isNameToken(const WalkNode* node)
{
    // The tokens that may appear inside a label; a label is a run of them.
    return isTypeNode(node, alpha) || isTypeNode(node, digit) || isCharNode(node, '-') ||
           isCharNode(node, '_');
}

// The label's tokens through the leaf step, under a new LABEL node.
WalkNode* labelOver(tree::NodeTree& nodes, tree::Range::node_base_type* parent, WalkNode* first,
                    WalkNode* stop)
{
    // The leaf step runs on this label's tokens alone before they are wrapped; the first node of
    // Insert's result is the new LABEL.
    const tree::Range leaves =
        impl::Leaves()(impl::forwardRange(nodes, parent, first, stop)).value();
    return tree::Insert(Node(LABEL))(leaves).value().first();
}

bool isLocalName(const std::string& text)
{
    return text == "localhost" || text == "local" || text == "localdomain";
}

// The domain match on exactly the tokens of a dotted name; answers the
// first and last node it made.
std::pair<WalkNode*, WalkNode*> domainNodes(tree::NodeTree& nodes,
                                            tree::Range::node_base_type* parent, WalkNode* first,
                                            WalkNode* stop)
{
    // Stays null until a period has been handled, so after the loop null means the name has a
    // single label.
    WalkNode* firstNode = nullptr;
    WalkNode* node = first;
    for (;;) {
        WalkNode* period = node;
        while (period != stop && !isCharNode(period, '.'))
            period = period->next;
        if (period == stop)
            break;
        // Saved before labelOver and erase change the nodes between node and period.
        WalkNode* after = period->next;
        WalkNode* label = labelOver(nodes, parent, node, period);
        // The period gets no node of its own: it is erased once the label before it has been
        // wrapped.
        nodes.erase(tree::Range::iterator(parent, period));
        if (!firstNode)
            firstNode = label;
        node = after;
    }
    // The text of the first token after the last period, or of the first token of the name when it
    // has no period.
    const std::string& lead = node->value.text();
    WalkNode* last = nullptr;
    if (firstNode && top_level_domain::domains.count(base::uppercase(lead)) != 0) {
        // The token is retyped in place and keeps the spelling used in the mail.
        node->value = Node(TOPLEVEL, lead);
        last = node;
    } else if (firstNode ? isLocalName(lead) : lead == "localhost") {
        // next is saved before erase; the LOCAL node, which has no text, is inserted where the
        // token stood.
        WalkNode* after = node->next;
        nodes.erase(tree::Range::iterator(parent, node));
        last = nodes.insert(tree::Range::iterator(parent, after), Node(LOCAL)).node();
    } else {
        last = labelOver(nodes, parent, node, stop);
    }
    // With no period, the first and last nodes returned are the same node.
    return std::make_pair(firstNode ? firstNode : last, last);
}

} // namespace

tree::Result DottedName::operator()(const tree::Range& range) const
{
    WalkNode* const stop = impl::stopOf(range);
    WalkNode* const first = range.first();
    // A range that starts with a period, a blank or any other non-name token is no match.
    if (!first || !isNameToken(first))
        return tree::Result();
    WalkNode* end = first;
    while (end != stop && isNameToken(end))
        end = end->next;
    // A period is taken only when a name token follows it, so the final period of "example.com."
    // stays outside the match, and ".." ends it.
    while (end != stop && isCharNode(end, '.') && end->next != stop && isNameToken(end->next)) {
        end = end->next;
        while (end != stop && isNameToken(end))
            end = end->next;
    }
    // The match runs from first up to end, not over the whole range it was given.
    return impl::forwardRange(tree::tree(range), range.parent(), first, end);
}

tree::Result Edit::operator()(const tree::Range& range) const
{
    const tree::Result name = match(range);
    // An unset result goes back unchanged, and nothing is edited.
    if (!name.isSet())
        return name;
    tree::NodeTree& nodes = tree::tree(range);
    tree::Range::node_base_type* parent = range.parent();
    const std::pair<WalkNode*, WalkNode*> made =
        domainNodes(nodes, parent, name.value().first(), impl::stopOf(name.value()));
    // made.second->next is the node just after the last node made, so DOMAIN covers exactly the
    // labels and the final node.
    return tree::Insert(Node(DOMAIN))(
        impl::forwardRange(nodes, parent, made.first, made.second->next));
}

} // namespace domain
} // namespace plain
} // namespace structure
} // namespace tamrix
