// The CSS structure parser: the shape of a style sheet (the text of a
// STYLE element) or of a declaration list (a "style" attribute) as nodes
// below a position of a mail's structure tree. A sheet gives a STYLESHEET
// node, below it one ELEMENT node per distinct selector in byte order (the
// grammar's last simple selector, cut before its first ":" and then before
// its first "["), and below each, or directly below the position for a
// declaration list, one PROPERTY node per distinct name in byte order (the
// later declaration of a name wins), over what the plain-text pass makes of
// its value. Bad CSS never fails: the rules and declarations read before
// the grammar stopped are kept. Each node, and each declaration list's
// text before it is read, is charged to the thread's scan budget
// (LimitExceeded when it is spent); tree failures pass through.
#pragma once

#include "libbase/Tree.h"
#include "libstructure/tree/Node.h"
#include "libstructure/tree/NodeType.h"

#include <string>

namespace tamrix {
namespace structure {
namespace parser {
namespace css {

extern const NodeType STYLESHEET;
extern const NodeType ELEMENT;
extern const NodeType PROPERTY;

void scan(base::Tree<Node>& tree, base::Tree<Node>::iterator parent, const std::string& text);
void scanRule(base::Tree<Node>& tree, base::Tree<Node>::iterator parent,
              const std::string& selector, const std::string& declarations);
void scanProperties(base::Tree<Node>& tree, base::Tree<Node>::iterator parent,
                    const std::string& text);

} // namespace css
} // namespace parser
} // namespace structure
} // namespace tamrix
