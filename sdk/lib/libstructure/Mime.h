// The MIME structure parser, the top of a mail's structure tree: each
// entity of a mail parsed by the MIME library as an ENTITY node (its content
// type, "/" as "."), below it a HEADERS node with one HEADER node per field
// of a few known names (lower case, in the header's order, repeats kept)
// over the plain-text pass's inline nodes of its value (only the e-mail
// address nodes for To, Cc and Bcc, folded), and a BODY node: the plain-text
// structure of a text/plain body, the HTML structure of a text/html body,
// else the ENTITY subtrees of the entity's parts (a message/rfc822 entity's
// one part is its inner mail). Other bodies are never read.
//
// The recursion over parts is as deep as the parsed mail, which the MIME
// library never splits below mime::Entity::MAX_DEPTH levels. Nothing is
// caught here: failures of the MIME library, of the plain-text pass, of the
// HTML parser (html::LimitExceeded) and of the scan budget pass to the
// caller, the nodes made before them left in the tree.
#pragma once

#include "libbase/Tree.h"
#include "libmime/Email.h"
#include "libmime/Entity.h"
#include "libmime/Header.h"
#include "libstructure/tree/Node.h"
#include "libstructure/tree/NodeType.h"

#include <string>
#include <utility>

namespace tamrix {
namespace structure {
namespace parser {
namespace mime {

extern const NodeType ENTITY;
extern const NodeType HEADERS;
extern const NodeType HEADER;
extern const NodeType BODY;

typedef base::Tree<Node> StructureTree;
typedef StructureTree::iterator StructurePosition;

// At the head: the tree gets one more top-level ENTITY.
void scan(StructureTree& tree, const ::tamrix::mime::Email& mail);
void scan(StructureTree& tree, StructurePosition position, const ::tamrix::mime::Email& mail);
void scan(StructureTree& tree, StructurePosition position, const ::tamrix::mime::Entity& entity);
void scan(StructureTree& tree, StructurePosition position, const ::tamrix::mime::Header& header);
void scan(StructureTree& tree, StructurePosition position,
          const std::pair<std::string, std::string>& field);
// Parses the text as a mail first (strict, every nesting level the MIME
// library splits); its parse failures (io::ParseFailed) pass through.
void scan(StructureTree& tree, const std::string& text);
void scan(StructureTree& tree, StructurePosition position, const std::string& text);

} // namespace mime
} // namespace parser
} // namespace structure
} // namespace tamrix
