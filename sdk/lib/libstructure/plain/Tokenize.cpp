/*
 * Cuts a string into tokens. tokenEnd finds where the token at a position ends and takes its type
 * from TokenClass; tokenizeString appends one node per token with its bytes; countTokens steps
 * through the same ends without making nodes, so the two agree. The device form reads through
 * tree_shim instead.
 */
#include "libstructure/plain/Tokenize.h"

#include "libio/InputStream.h"
#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/TokenClass.h"
#include "libstructure/plain/TreeShim.h"

#include <cstddef>

namespace tamrix {
namespace structure {
namespace plain {

void tokenize(base::Tree<Node>& tree, const std::string& text)
{
    tokenizeString(tree, text);
}

namespace {

// The end of the token that begins at position, and its type.
std::size_t tokenEnd(const std::string& text, std::size_t position, const NodeType*& type)
{
    const std::size_t size = text.size();
    // Read through unsigned char, so bytes 128 to 255 reach tokenType as 128 to 255 and not as
    // negative values.
    const int first = static_cast<unsigned char>(text[position]);
    type = &impl::tokenType(first);
    std::size_t end = position + 1;
    if (type == &BREAK) {
        // Only "\r\n" joins into one two-byte BREAK, and "\n\r" makes two. Example: "a\r\nb" gives
        // "a", "\r\n", "b".
        if (first == '\r' && end < size && text[end] == '\n')
            ++end;
    } else {
        while (end < size && impl::continuesToken(*type, static_cast<unsigned char>(text[end])))
            ++end;
    }
    return end;
}

} // namespace

std::size_t countTokens(const std::string& text)
{
    std::size_t count = 0;
    const NodeType* type = nullptr;
    // tokenEnd moves at least one byte each time, so the loop ends, and count grows once per
    // token.
    for (std::size_t position = 0; position < text.size(); ++count)
        position = tokenEnd(text, position, type);
    return count;
}

void tokenizeString(base::Tree<Node>& tree, const std::string& text)
{
    std::size_t position = 0;
    while (position < text.size()) {
        const NodeType* type = nullptr;
        const std::size_t end = tokenEnd(text, position, type);
        Node& token = *tree.append(tree.end(), Node(*type));
        token.appendText(text.data() + position, end - position);
        position = end;
    }
}

void tokenize(base::Tree<Node>& tree, base::SharedPtr<io::Device> device)
{
    io::InputStream stream(device);
    stream >> tree_shim(tree);
}

} // namespace plain
} // namespace structure
} // namespace tamrix
