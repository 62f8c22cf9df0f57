// The compact text of a structure tree that the tests of the grammars
// compare: each node as its type name, then its text in quotes (when there
// is a text, or no type name), then its children in parentheses, siblings
// separated by one blank:
//   alpha(repeat"2") punct"!"(repeat"2") break
// Bytes outside printable ASCII, quotes and backslashes are escaped (\r, \n,
// \t, \xHH). build() reads the same text back into a tree, so that a table
// row gives its input and its expected result alike.
#pragma once

#include "libstructure/tree/Node.h"
#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace structure {
namespace test {

// Node types of the tests' own, for nodes that are not tokens.
extern const NodeType WRAP;
extern const NodeType MARK;

// The whole tree, or the nodes of a range (in document order) with their
// subtrees.
std::string dump(const base::Tree<Node>& tree);
std::string dump(const tree::Range& range);
// The type names known to build(): the token types, repeat, alnum, wrap,
// mark and the empty name.
const NodeType& typeNamed(const std::string& name);
// Appends the nodes of the text as top-level nodes; a text that is not of
// that form throws std::invalid_argument.
void build(base::Tree<Node>& tree, const std::string& text);
// The top-level nodes from index first (0 for the first node), count of
// them, in the given direction.
tree::Range topLevel(base::Tree<Node>& tree, std::size_t first, std::size_t count,
                     bool reversed = false);

} // namespace test
} // namespace structure
} // namespace tamrix
