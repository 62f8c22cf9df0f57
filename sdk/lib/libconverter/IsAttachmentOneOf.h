// Predicate of the result-tree walk over MIME part nodes: as IsAttachment,
// with any suffix of a set.
#pragma once

#include "libconverter/ConverterResult.h"

#include <set>
#include <string>

namespace tamrix {
namespace converter {

class IsAttachmentOneOf {
public:
    IsAttachmentOneOf(ConverterType kind, const std::set<std::string>& suffixes)
        : m_kind(kind), m_suffixes(suffixes)
    {
    }

    bool operator()(const ResultNode& node) const;

private:
    ConverterType m_kind;
    std::set<std::string> m_suffixes;
};

} // namespace converter
} // namespace tamrix
