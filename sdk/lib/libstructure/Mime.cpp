/*
 * Turns a parsed mail into structure nodes by recursion: a string is first parsed into a
 * mime::Email, each entity then gets an ENTITY node holding a HEADERS subtree and a BODY node, and
 * the body goes to the plain-text or HTML parser or back into scan once per part. Each ENTITY,
 * HEADERS, HEADER and BODY node is charged to the scan budget through appendMimeNode. Address
 * headers are tokenised like any other field and then pruned to their EMAIL nodes.
 */
#include "libstructure/Mime.h"

#include "libbase/Literal.h"
#include "libbase/SharedPtr.h"
#include "libbase/StringTools.h"
#include "libmime/MemoryStore.h"
#include "libstructure/Html.h"
#include "libstructure/Plain.h"
#include "libstructure/ScanBudget.h"
#include "libstructure/plain/Email.h"
#include "libstructure/plain/Merge.h"
#include "libstructure/tree/Plus.h"
#include "libstructure/tree/Range.h"

#include <algorithm>
#include <set>

namespace tamrix {
namespace structure {
namespace parser {
namespace mime {

const NodeType ENTITY("MIME_ENTITY");
const NodeType HEADERS("MIME_HEADERS");
const NodeType HEADER("MIME_HEADER");
const NodeType BODY("MIME_BODY");

namespace {

typedef base::Literal<std::set<std::string>> NameSet;

// The only headers that get a node.
const NameSet KNOWN_HEADERS =
    NameSet()("from")("to")("cc")("bcc")("subject")("x-mailer")("message-id");
// Their values keep only their e-mail addresses.
const NameSet ADDRESS_HEADERS = NameSet()("to")("cc")("bcc");

StructurePosition appendMimeNode(StructureTree& tree, StructurePosition position,
                                 const NodeType& type, const std::string& text)
{
    // Charged before the append, so when the budget throws the node is never added to the tree.
    ScanBudget::chargeNodes(1);
    return tree.append(position, Node(type, text));
}

// Removes every child but the e-mail addresses, then folds those.
void keepAddresses(StructureTree& tree, StructurePosition header)
{
    // The type is compared by the address of its NodeType object, not by its name.
    StructureTree::node_type* node = header.node();
    for (StructureTree::sibling_iterator child = StructureTree::beginChildren(node);
         child != StructureTree::endChildren(node);) {
        if (&child->type() == &structure::plain::email::EMAIL)
            ++child;
        else
            child = tree.erase(child);
    }
    // Plus<Merge> runs over the header's whole remaining child range; when no address was found
    // that range is empty.
    tree::Plus<structure::plain::Merge>()(tree::Range(tree, StructureTree::beginChildren(node),
                                                      StructureTree::endChildren(node), false));
}

} // namespace

void scan(StructureTree& tree, const ::tamrix::mime::Email& mail)
{
    scan(tree, tree.end(), mail);
}

void scan(StructureTree& tree, StructurePosition position, const ::tamrix::mime::Email& mail)
{
    // The cast selects the Entity overload, so a mail is scanned as its top entity instead of
    // calling this overload again.
    scan(tree, position, static_cast<const ::tamrix::mime::Entity&>(mail));
}

void scan(StructureTree& tree, StructurePosition position, const ::tamrix::mime::Entity& entity)
{
    const std::string contentType = entity.contentType();
    std::string text = contentType;
    // Only the node text is changed: "text/html" becomes "text.html", while contentType keeps the
    // slash for the dispatch below.
    std::replace(text.begin(), text.end(), '/', '.');
    const StructurePosition node = appendMimeNode(tree, position, ENTITY, text);
    // The HEADERS node is appended first, so it always precedes BODY among the ENTITY's children.
    scan(tree, node, entity.header());
    const StructurePosition body = appendMimeNode(tree, node, BODY, "");
    // The type is compared exactly, so only these two strings pick a text parser; every other type
    // falls to the parts loop, which leaves BODY childless for an entity without parts.
    if (contentType == "text/plain") {
        plain::scan(tree, body, entity.read(::tamrix::mime::ENCODING_TOLERANT));
    } else if (contentType == "text/html") {
        html::scan(tree, body, entity.read(::tamrix::mime::ENCODING_TOLERANT));
    } else {
        for (unsigned int index = 0; index < entity.numParts(); ++index)
            scan(tree, body, entity.part(index));
    }
}

void scan(StructureTree& tree, StructurePosition position, const ::tamrix::mime::Header& header)
{
    const StructurePosition headers = appendMimeNode(tree, position, HEADERS, "");
    // Fields are visited in header order, so a repeated name gets one HEADER node per occurrence.
    for (const ::tamrix::mime::Header::Field& field : header) {
        // Names are lower-cased before the lookup, so "From" and "FROM" both pass.
        if (KNOWN_HEADERS.count(base::lowercase(field.first)) != 0)
            scan(tree, headers, field);
    }
}

void scan(StructureTree& tree, StructurePosition position,
          const std::pair<std::string, std::string>& field)
{
    const std::string name = base::lowercase(field.first);
    const StructurePosition header = appendMimeNode(tree, position, HEADER, name);
    // The value goes through the inline pass only, with no lines or paragraphs; that pass charges
    // its own text and nodes.
    plain::scan_inline(tree, header, field.second);
    // The lookup uses the lower-cased name, so only To, Cc and Bcc in any case are pruned.
    if (ADDRESS_HEADERS.count(name) != 0)
        keepAddresses(tree, header);
}

void scan(StructureTree& tree, const std::string& text)
{
    scan(tree, tree.end(), text);
}

void scan(StructureTree& tree, StructurePosition position, const std::string& text)
{
    const base::SharedPtr<::tamrix::mime::Store> store =
        base::make_shared<::tamrix::mime::MemoryStore>(text.data(), text.size());
    ::tamrix::mime::Email mail;
    mail.parse(store, ::tamrix::mime::ParserFlagSet(),
               ::tamrix::mime::Entity::UNLIMITED_DEPTH);
    scan(tree, position, mail);
}

} // namespace mime
} // namespace parser
} // namespace structure
} // namespace tamrix
