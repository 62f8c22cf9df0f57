// The first node of a range when its text, read as a NUL-terminated string,
// equals a given one, byte for byte and case-sensitively.
#pragma once

#include "libstructure/tree/Range.h"

#include <cstring>

namespace tamrix {
namespace structure {
namespace tree {

class HasValueC {
public:
    constexpr explicit HasValueC(const char* value) : m_value(value) {}

    Result operator()(const Range& range) const
    {
        Range::node_type* node = range.first();
        return node && std::strcmp(node->value.text().c_str(), m_value) == 0
                   ? Result(range.single(node))
                   : Result();
    }

private:
    const char* m_value;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
