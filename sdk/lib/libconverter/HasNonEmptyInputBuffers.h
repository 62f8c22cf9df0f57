// Predicate of the result-tree walk: the node has the given kind and at
// least one buffer with content.
#pragma once

#include "libconverter/ConverterResult.h"

namespace tamrix {
namespace converter {

class HasNonEmptyInputBuffers {
public:
    explicit HasNonEmptyInputBuffers(ConverterType kind) : m_kind(kind) {}

    bool operator()(const ResultNode& node) const;

private:
    ConverterType m_kind;
};

} // namespace converter
} // namespace tamrix
