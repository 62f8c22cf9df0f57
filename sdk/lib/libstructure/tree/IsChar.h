// The first node of a range when its text is exactly one given byte, of
// any node type.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

class IsChar {
public:
    constexpr explicit IsChar(char c) : m_char(c) {}

    Result operator()(const Range& range) const
    {
        Range::node_type* node = range.first();
        if (!node)
            return Result();
        const std::string& text = node->value.text();
        return text.size() == 1 && text[0] == m_char ? Result(range.single(node)) : Result();
    }

private:
    char m_char;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
