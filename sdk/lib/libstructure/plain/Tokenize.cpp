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

void tokenizeString(base::Tree<Node>& tree, const std::string& text)
{
    const std::size_t size = text.size();
    std::size_t position = 0;
    while (position < size) {
        const int first = static_cast<unsigned char>(text[position]);
        const NodeType& type = impl::tokenType(first);
        std::size_t end = position + 1;
        if (&type == &BREAK) {
            if (first == '\r' && end < size && text[end] == '\n')
                ++end;
        } else {
            while (end < size && impl::continuesToken(type, static_cast<unsigned char>(text[end])))
                ++end;
        }
        Node& token = *tree.append(tree.end(), Node(type));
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
