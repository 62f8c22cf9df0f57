// Predicate of the result-tree walk over MIME part nodes: the node has the
// given kind and its entity's file name ends with the suffix, ignoring
// case. A node without an entity fails the assertion "m_entity != 0".
#pragma once

#include "libconverter/ConverterResult.h"

#include <string>

namespace tamrix {
namespace converter {

class IsAttachment {
public:
    IsAttachment(ConverterType kind, const std::string& suffix) : m_kind(kind), m_suffix(suffix) {}

    bool operator()(const ResultNode& node) const;

private:
    ConverterType m_kind;
    std::string m_suffix;
};

} // namespace converter
} // namespace tamrix
