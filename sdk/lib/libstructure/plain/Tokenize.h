// The plain-text tokeniser: cuts a text into one token node per run of
// bytes of one class (Atoms.h: blanks, a line break, letters, digits, one
// punctuation byte, one other byte) and appends them, in order, as the last
// top-level nodes of a structure tree, which is not cleared first. A token
// keeps the exact bytes of its run, without a length limit: the leaf step
// empties the long ones. The string and the device give the same tokens.
// Only device errors and memory can fail; tokens made before an error stay.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Tree.h"
#include "libio/Device.h"
#include "libstructure/tree/Node.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace structure {
namespace plain {

void tokenize(base::Tree<Node>& tree, const std::string& text);
void tokenizeString(base::Tree<Node>& tree, const std::string& text);
// The number of tokens tokenize makes of the text, without making them.
std::size_t countTokens(const std::string& text);
// Reads the device, open for reading, to its end (tree_shim).
void tokenize(base::Tree<Node>& tree, base::SharedPtr<io::Device> device);

} // namespace plain
} // namespace structure
} // namespace tamrix
