// Predicate of the result-tree walk: the node was made by a converter of the
// given kind.
#pragma once

#include "libconverter/ConverterResult.h"

namespace tamrix {
namespace converter {

class HasConverter {
public:
    explicit HasConverter(ConverterType kind) : m_kind(kind) {}

    bool operator()(const ResultNode& node) const;

private:
    ConverterType m_kind;
};

} // namespace converter
} // namespace tamrix
